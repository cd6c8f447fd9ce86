#pragma once

// The program's unbounded queue of values: append at the back, read and remove at the front.
// Not thread-safe; its owners guard it.

#include <cstddef>
#include <deque>
#include <exception>
#include <utility>

namespace KezUtilities {

template <class T> class Queue
{
public:
    class ReadEmptyQueue : public std::exception
    {
    public:
        const char* what() const noexcept override { return "read empty queue"; }
    };

    void Append(const T& item) { m_items.push_back(item); }
    void Append(T&& item) { m_items.push_back(std::move(item)); }

    // Both throw ReadEmptyQueue on an empty queue.
    T& Front()
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        return m_items.front();
    }
    const T& Front() const
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        return m_items.front();
    }
    void Pop()
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        m_items.pop_front();
    }

    std::size_t Size() const noexcept { return m_items.size(); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    void Clear() noexcept { m_items.clear(); }
    // Exchanges the contents, so a whole batch changes hands without copies.
    void Swap(Queue& other) noexcept { m_items.swap(other.m_items); }

private:
    std::deque<T> m_items;
};

} // namespace KezUtilities
