#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VListCtrlRowSync.h"
#include "gui/explore/list/ExploreListRows.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CKezDbI;
class CVAcquireExecuteSession;

// What a loader enumerates and where it tells that rows wait.
struct SExploreListLoad
{
    std::uint16_t serverId = 0;
    CUUID folder;
    std::uint32_t request = 0;
    // The file selector of the enumeration: 4 every file type, a type id that type.
    int typeFilter = 4;
    bool containers = true;
    bool files = true;
    // GetFileCount first; its count 0 skips the enumeration except at the top level.
    bool count = true;
    bool colourEmptyFiles = true;
    // The rows stay with the loader until the enumeration has ended and then go out at
    // once with their key texts, ordered by the sort keys when these order them without
    // the list's help.
    bool keepRows = false;
    std::vector<SVListCtrlResolvedSortKey> sortKeys;
    HWND target = nullptr;
    UINT message = 0;
    WPARAM loadNumber = 0;
};

// One load of a container's objects on a thread of its own, with a session borrowed from
// the execute pool and given back as soon as the enumeration ends. Rows are built on the
// loader thread and queued; the target window hears of them through a posted message
// (one while the queue is not taken) and takes them on its thread. The loader never waits
// for the target, so the target may wait for the loader.
class CExploreListLoader : public IVExecuteSessionThread
{
public:
    // The count result while GetFileCount has not answered or was not asked.
    static constexpr int kCountNotKnown = -1000;

    explicit CExploreListLoader(const SExploreListLoad& load);
    // Cancels, waits for the thread and deletes the rows not taken.
    ~CExploreListLoader() override;
    CExploreListLoader(const CExploreListLoader&) = delete;
    CExploreListLoader& operator=(const CExploreListLoader&) = delete;

    // Takes the borrowed session and starts the thread; false without session or thread.
    bool Start(std::unique_ptr<CVAcquireExecuteSession> session);
    // The enumeration stops at its next object.
    void Cancel();
    // Waits for the thread; nothing when none runs.
    void Join();
    bool IsCancelled() const { return m_bCancel.load(); }

    // The rows queued so far (the caller owns them) and the counts of their kinds; true
    // once the thread has ended and everything is taken. With keywords asked for, the
    // keyword ids of each file row, to be named on the caller's thread.
    using KeywordIds = std::vector<std::pair<CRowFilesForVListCtrlIIS*, std::vector<std::uint16_t>>>;
    bool Take(std::vector<CRowFilesForVListCtrlIIS*>& rows, kez::explore::SListRowCounts& counts,
              KeywordIds* keywordIds = nullptr);
    // The kept rows of a complete enumeration, once Take has told the end (empty after a
    // failure or a cancel): one entry per key, and the rows of a key met before; their
    // keyword ids came with Take. True when the entries are in the order of the sort keys.
    bool TakeKept(std::vector<CVListCtrlRowSync::SEntry>& entries, std::vector<CRowFilesForVListCtrlIIS*>& duplicates);
    // GetFileCount's answer, kCountNotKnown before it.
    int GetCountResult() const { return m_iCountResult.load(); }
    // Whether an enumeration ran, and whether one of them failed.
    bool HasEnumerated() const { return m_bEnumerated.load(); }
    bool HasFailed() const { return m_bFailed.load(); }
    // The session's error text of a failed enumeration; read once Take has told the end.
    const std::string& GetFailureText() const { return m_strFailure; }
    const SExploreListLoad& GetLoad() const { return m_load; }
    // Objects reported so far, on the loader thread's count.
    std::uint64_t GetReported() const { return m_ui64Reported.load(); }

    // Called on the loader thread with the session and the count of objects reported so far,
    // after each object; for tests that act at a given point of a load. Empty for none.
    using RecordHook = std::function<void(CKezDbI& db, std::uint64_t reported)>;
    static void SetRecordHook(RecordHook hook);

    // The pool may ask a holder to stop, as at a logout.
    bool CanStopThread() override { return true; }
    void DoStopThread() override { Cancel(); }
    void WaitForThreadEnd() override { Join(); }

private:
    void Run();
    static bool OnRecord(const char* folderPath, const VDBFD* record, void* userData);
    void Flush(bool ended);
    void OrderKeptRows();

    const SExploreListLoad m_load;
    std::unique_ptr<CVAcquireExecuteSession> m_pSession;
    CKezDbI* m_pDb = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_iCountResult{kCountNotKnown};
    std::atomic<bool> m_bEnumerated{false};
    std::atomic<bool> m_bFailed{false};
    std::atomic<std::uint64_t> m_ui64Reported{0};
    std::string m_strFailure;
    RecordHook m_recordHook;

    // Loader thread only.
    std::vector<CRowFilesForVListCtrlIIS*> m_vecBatch;
    KeywordIds m_vecBatchKeywords;
    kez::explore::SListRowCounts m_batchCounts;
    std::uint64_t m_ui64Flushed = 0;
    std::int64_t m_i64LastFlush = 0;
    KeywordIds m_vecKeptKeywords;
    bool m_bKeptOrdered = false;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::vector<CRowFilesForVListCtrlIIS*> m_vecQueued;
    KeywordIds m_vecQueuedKeywords;
    kez::explore::SListRowCounts m_queuedCounts;
    bool m_bEnded = false;
    // Kept rows: filled by the loader thread, taken once it has ended.
    std::vector<CRowFilesForVListCtrlIIS*> m_vecKept;
    std::vector<CVListCtrlRowSync::SEntry> m_vecKeptEntries;
    std::vector<CRowFilesForVListCtrlIIS*> m_vecKeptDuplicates;
    bool m_bKeptSorted = false;
    bool m_bPosted = false;
};
