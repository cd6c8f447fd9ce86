#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <utility>

namespace KezUtilities {

// The program's unbounded first-in first-out queue of values: written or appended at the
// back, read, peeked or popped at the front. Reading an empty queue throws ReadEmptyQueue;
// callers test Count first. Not thread-safe; its owners guard it.
template <class T> class Queue
{
public:
    class ReadEmptyQueue : public std::exception
    {
    public:
        const char* what() const noexcept override { return "read empty queue"; }
    };

    void Write(const T& value) { m_items.push_back(value); }
    void Write(T&& value) { m_items.push_back(std::move(value)); }
    void Append(const T& item) { m_items.push_back(item); }
    void Append(T&& item) { m_items.push_back(std::move(item)); }

    // Takes the front item.
    T Read()
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        T value = std::move(m_items.front());
        m_items.pop_front();
        return value;
    }
    // The front item, left in the queue.
    const T& Peek() const
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        return m_items.front();
    }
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
    // Removes the front item.
    void Pop()
    {
        if (m_items.empty())
            throw ReadEmptyQueue();
        m_items.pop_front();
    }

    std::size_t Count() const noexcept { return m_items.size(); }
    std::size_t Size() const noexcept { return m_items.size(); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    void Clear() noexcept { m_items.clear(); }
    // Exchanges the contents, so a whole batch changes hands without copies.
    void Swap(Queue& other) noexcept { m_items.swap(other.m_items); }

private:
    std::deque<T> m_items;
};

} // namespace KezUtilities
