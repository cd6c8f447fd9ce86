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
// key order. A page runs from the end of the one before it to an end its reader finds first,
// in the page's own read transaction; the reader hands that end on at once, so that the next
// page is read while this one still is. At most a few pages wait to be taken at a time.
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

    ListingPages(std::size_t readers, std::string after, ReadPage read);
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
    void Read(std::size_t index, const std::string& after);
    void Stop();

    const ReadPage m_read;
    // Pages read and not yet taken, at most this many beside those being read.
    const std::size_t m_ahead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Where the next page to claim begins, once a reader found it.
    std::string m_after;
    bool m_afterKnown = true;
    // The last page is claimed (or a page failed): no reader claims another.
    bool m_last = false;
    bool m_stopping = false;
    std::size_t m_claimed = 0;
    std::size_t m_taken = 0;
    std::map<std::size_t, SPage> m_done;
    std::vector<std::thread> m_threads;
};

} // namespace kez::engine
