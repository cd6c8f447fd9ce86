/*
 * Reads a listing's pages on several threads and hands them out in key order. A reader claims the
 * next index together with the key where that page begins, and puts the key for the following page
 * back as soon as it knows its own page's end. Finished pages wait in m_done under their index
 * until Next takes them in turn. m_mutex guards this shared state, and a change that a waiting
 * thread may depend on is followed by a notify on m_changed.
 */
#include "base/platform/engine/core/ListingPages.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/win/ThreadNames.h"

#include <new>
#include <utility>

namespace kez::engine {

ListingPages::ListingPages(std::size_t readers, std::string after, StartReader start)
    : m_start(std::move(start)), m_ahead(readers + 1), m_after(std::move(after))
{
    for (std::size_t i = 0; i < readers; ++i)
        m_threads.emplace_back([this] { Run(); });
    std::unique_lock lock(m_mutex);
    // Readers that fail to start are counted too, so this wait also ends when none could start.
    m_changed.wait(lock, [&] { return m_started == readers; });
}

ListingPages::~ListingPages()
{
    Stop();
}

void ListingPages::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a reader cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

void ListingPages::Run()
{
    kez::win::SetCurrentThreadName("kez-engine-list");
    DBERROR error;
    ReadPage read;
    try {
        read = m_start(error);
    } catch (const std::bad_alloc&) {
        EngineError::Fail(error, EngineError::errDatabaseError, "no memory for a reader of the listing");
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_started;
        if (!read && !m_startFailed) {
            m_startFailed = true;
            m_startError = error;
            m_last = true;
        }
    }
    m_changed.notify_all();
    if (!read)
        return;
    for (;;) {
        std::size_t index = 0;
        std::string after;
        {
            std::unique_lock lock(m_mutex);
            // Limits how far reading runs ahead: with 3 readers m_ahead is 4, so pages 0 to 3 can
            // be claimed at first and page 4 waits until Next has taken page 0.
            m_changed.wait(lock,
                           [&] { return m_stopping || m_last || (m_afterKnown && m_claimed < m_taken + m_ahead); });
            if (m_stopping || m_last)
                return;
            index = m_claimed++;
            // Taking the key away holds back the other readers until this page's end is found, so
            // no two pages begin at the same key.
            after = std::move(m_after);
            m_afterKnown = false;
        }
        Read(read, index, after);
    }
}

void ListingPages::Read(const ReadPage& read, std::size_t index, const std::string& after)
{
    SPage page;
    bool endKnown = false;
    const EndFound ended = [&](const std::optional<std::string>& end) {
        {
            std::lock_guard lock(m_mutex);
            endKnown = true;
            if (end) {
                m_after = *end;
                m_afterKnown = true;
            } else {
                m_last = true;
            }
        }
        m_changed.notify_all();
    };
    bool done = false;
    try {
        done = read(after, ended, page.rows, page.error);
    } catch (const std::bad_alloc&) {
        // No exception leaves the thread; the listing fails at this page instead.
        EngineError::Fail(page.error, EngineError::errDatabaseError, "no memory for a page of the listing");
    }
    {
        std::lock_guard lock(m_mutex);
        // Without its end no page can follow this one.
        if (!done || !endKnown) {
            // A page read without reporting an end still delivers its rows; the listing just stops
            // after it.
            page.failed = !done;
            m_last = true;
        }
        m_done.emplace(index, std::move(page));
    }
    m_changed.notify_all();
}

bool ListingPages::Next(std::vector<ObjectRecord>& rows, bool& failed, DBERROR& error)
{
    failed = false;
    std::unique_lock lock(m_mutex);
    // The second condition means that every claimed page has been taken and no other will be
    // claimed.
    m_changed.wait(lock, [&] { return m_done.contains(m_taken) || (m_last && m_taken == m_claimed); });
    const auto found = m_done.find(m_taken);
    if (found == m_done.end()) {
        failed = m_startFailed;
        if (failed)
            error = m_startError;
        return false;
    }
    SPage page = std::move(found->second);
    m_done.erase(found);
    if (page.failed) {
        failed = true;
        error = page.error;
        m_last = true;
        m_stopping = true;
        lock.unlock();
        m_changed.notify_all();
        return false;
    }
    ++m_taken;
    rows = std::move(page.rows);
    lock.unlock();
    m_changed.notify_all();
    return true;
}

} // namespace kez::engine
