#include "base/platform/engine/core/ListingPages.h"
#include "base/platform/engineapi/EngineError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// A listing of pages named by where they begin: "" ends at "a", "a" at "b", and so on up to
// the last, which has no end. A page's one row carries its name. Pages named in `held` wait
// until the page after them is done, so that they end out of order; the page named `failing`
// fails, after handing on its end unless `failsFirst`. The first `refusedStarts` readers to
// start cannot; the others note a page read on another thread than the one they started on.
struct SListing
{
    std::string last = "d";
    std::set<std::string> held;
    std::string failing = "-";
    bool failsFirst = false;
    std::size_t refusedStarts = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> done;
    std::atomic<std::size_t> starts{0};
    std::atomic<bool> readOnAnotherThread{false};

    static std::optional<std::string> EndOf(const std::string& after, const std::string& last)
    {
        if (after == last)
            return std::nullopt;
        return std::string(1, after.empty() ? 'a' : static_cast<char>(after[0] + 1));
    }

    bool Read(const std::string& after, const ListingPages::EndFound& ended, std::vector<ObjectRecord>& rows,
              DBERROR& error)
    {
        const std::optional<std::string> end = EndOf(after, last);
        if (after == failing && failsFirst)
            return EngineError::Fail(error, EngineError::errDatabaseError, "failed at " + after);
        ended(end);
        if (held.count(after) != 0 && end) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done.count(*end) != 0; });
        }
        rows.assign(1, ObjectRecord{});
        rows[0].linkName = after;
        {
            std::lock_guard lock(mutex);
            done.insert(after);
        }
        changed.notify_all();
        return after != failing || EngineError::Fail(error, EngineError::errDatabaseError, "failed at " + after);
    }

    ListingPages::ReadPage Start(DBERROR& error)
    {
        if (starts++ < refusedStarts) {
            EngineError::Fail(error, EngineError::errDatabaseError, "cannot start");
            return nullptr;
        }
        const std::thread::id thread = std::this_thread::get_id();
        return [this, thread](const std::string& after, const ListingPages::EndFound& ended,
                              std::vector<ObjectRecord>& rows, DBERROR& error) {
            if (std::this_thread::get_id() != thread)
                readOnAnotherThread = true;
            return Read(after, ended, rows, error);
        };
    }
};

// The names of the pages handed on, then "!" and the error's text when a page failed.
std::vector<std::string> Take(ListingPages& pages, std::size_t most = 100)
{
    std::vector<std::string> taken;
    std::vector<ObjectRecord> rows;
    bool failed = false;
    DBERROR error;
    while (taken.size() < most && pages.Next(rows, failed, error)) {
        EXPECT_EQ(rows.size(), 1u);
        taken.push_back(rows.empty() ? "?" : rows[0].linkName);
    }
    if (failed)
        taken.push_back("!" + error.GetText());
    return taken;
}

TEST(ListingPagesTest, HandsOnPagesInKeyOrderWhateverOrderTheyAreReadIn)
{
    struct SCase
    {
        const char* what;
        std::size_t readers;
        std::set<std::string> held;
        std::string failing;
        bool failsFirst;
        std::size_t refusedStarts;
        std::vector<std::string> taken;
    };
    const std::vector<SCase> cases = {
        {"one reader", 1, {}, "-", false, 0, {"", "a", "b", "c", "d"}},
        {"pages ending out of order", 3, {"a", "c"}, "-", false, 0, {"", "a", "b", "c", "d"}},
        {"a page that fails after its end", 2, {}, "b", false, 0, {"", "a", "!failed at b"}},
        {"a page that fails before its end", 2, {}, "b", true, 0, {"", "a", "!failed at b"}},
        {"a page failing after the next one was read", 3, {"a"}, "a", false, 0, {"", "!failed at a"}},
        {"a reader that cannot start", 1, {}, "-", false, 1, {"!cannot start"}},
        {"readers none of which starts", 3, {}, "-", false, 3, {"!cannot start"}},
    };
    for (const SCase& c : cases) {
        SListing listing;
        listing.held = c.held;
        listing.failing = c.failing;
        listing.failsFirst = c.failsFirst;
        listing.refusedStarts = c.refusedStarts;
        ListingPages pages(c.readers, "", [&](DBERROR& error) { return listing.Start(error); });
        EXPECT_EQ(Take(pages), c.taken) << c.what;
    }
}

// What the readers started from (a transaction whose snapshot they take) may end once the
// listing is made, and what a reader started is used on its thread only.
TEST(ListingPagesTest, StartsEveryReaderBeforeItIsMadeAndReadsOnTheirThreads)
{
    SListing listing;
    listing.last = "j";
    listing.held = {"a", "d"};
    ListingPages pages(3, "", [&](DBERROR& error) {
        // Late, so that a listing that did not wait would be made first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return listing.Start(error);
    });
    EXPECT_EQ(listing.starts.load(), 3u);
    EXPECT_EQ(Take(pages), (std::vector<std::string>{"", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    EXPECT_FALSE(listing.readOnAnotherThread.load());
}

TEST(ListingPagesTest, StopsItsReadersWhenLeftBeforeTheLastPage)
{
    SListing listing;
    listing.last = "z";
    std::atomic<std::size_t> pagesRead{0};
    {
        ListingPages pages(2, "", [&](DBERROR&) -> ListingPages::ReadPage {
            return [&](const std::string& after, const ListingPages::EndFound& ended, std::vector<ObjectRecord>& rows,
                       DBERROR& error) {
                ++pagesRead;
                return listing.Read(after, ended, rows, error);
            };
        });
        EXPECT_EQ(Take(pages, 2), (std::vector<std::string>{"", "a"}));
    }
    // The readers went no further than the pages that may wait to be taken.
    EXPECT_LE(pagesRead.load(), 2u + 3u);
}

} // namespace
