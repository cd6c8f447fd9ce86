#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ObjectRecord.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kez::engine {

// The pages of one folder's listing after a key, read on threads of their own and handed on in
// key order. A page runs from the end of the one before it to an end its reader finds first;
// the reader hands that end on at once, so that the next page is read while this one still is.
// Each reader reads its pages in what it started with (its own read transaction). At most a
// few pages wait to be taken at a time.
class ListingPages
{
public:
    using DBERROR = CVDBConstants::DBERROR;
    // Called with the end of the page (nothing for the last page) as soon as it is known.
    using EndFound = std::function<void(const std::optional<std::string>& end)>;
    // Reads the page after `after` into rows: calls ended first, then reads the rows up to the
    // end. False, error telling why, when it failed.
    using ReadPage = std::function<bool(const std::string& after, const EndFound& ended,
                                        std::vector<ObjectRecord>& rows, DBERROR& error)>;
    // Starts a reader, on its thread before its first page (on every reader's thread at once):
    // what it reads its pages with, used and destroyed on that thread only; an empty one, error
    // telling why, when it cannot start.
    using StartReader = std::function<ReadPage(DBERROR& error)>;

    // Returns once every reader has started, so that what they started from (a transaction
    // whose snapshot they take) may end. A reader that cannot start fails the listing after the
    // pages claimed before.
    ListingPages(std::size_t readers, std::string after, StartReader start);
    // Stops the readers, waiting for the pages they are reading.
    ~ListingPages();
    ListingPages(const ListingPages&) = delete;
    ListingPages& operator=(const ListingPages&) = delete;

    // The next page into rows (true); false after the last one, and when a page failed, with
    // failed set and error from its reader.
    bool Next(std::vector<ObjectRecord>& rows, bool& failed, DBERROR& error);

private:
    struct SPage
    {
        bool failed = false;
        DBERROR error;
        std::vector<ObjectRecord> rows;
    };

    void Run();
    void Read(const ReadPage& read, std::size_t index, const std::string& after);
    void Stop();

    const StartReader m_start;
    // Pages read and not yet taken, at most this many beside those being read.
    const std::size_t m_ahead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Where the next page to claim begins, once a reader found it.
    std::string m_after;
    bool m_afterKnown = true;
    // The last page is claimed (or a page failed, or a reader did not start): no reader claims
    // another.
    bool m_last = false;
    bool m_stopping = false;
    std::size_t m_started = 0;
    // The failure of the first reader that did not start.
    bool m_startFailed = false;
    DBERROR m_startError;
    std::size_t m_claimed = 0;
    std::size_t m_taken = 0;
    std::map<std::size_t, SPage> m_done;
    std::vector<std::thread> m_threads;
};

} // namespace kez::engine
