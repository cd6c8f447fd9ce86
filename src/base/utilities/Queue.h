#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <utility>

namespace KezUtilities {

// A first-in first-out queue with a count. Reading an empty queue throws ReadEmptyQueue;
// callers test Count first.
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

    std::size_t Count() const noexcept { return m_items.size(); }
    bool IsEmpty() const noexcept { return m_items.empty(); }
    void Clear() noexcept { m_items.clear(); }

private:
    std::deque<T> m_items;
};

} // namespace KezUtilities
