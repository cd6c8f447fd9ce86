#pragma once

// The journal search: the SELECT over a server's "sys_Journal" built from the filter's
// criteria, and the worker thread that borrows a session, enumerates the result, builds the
// journal rows and posts them to the journal view in batches.

#include "base/journal/JournalRow.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CVDBEngine;

namespace kez::journalwin {

// One alert chosen in the filter: the application and the alert level.
struct SJournalSearchAlertKey
{
    CUUID m_uuidApplication;
    std::uint16_t m_usLevel = 0;
};

// What a journal search selects; empty texts, 0 times and no keys set no condition.
struct SJournalSearchCriteria
{
    std::vector<SJournalSearchAlertKey> m_vecAlertKeys;
    // The UUID typed as the SystemID, without braces.
    std::wstring m_strSystemId;
    // Seconds since 1970.
    std::int64_t m_llFrom = 0;
    std::int64_t m_llUntil = 0;
    // RQLLIKE patterns on "Data", used as they are.
    std::wstring m_strLike;
    std::wstring m_strUnlike;
    // The UUID text of the application chosen in the filter; empty or kAnyApplicationText
    // for none.
    std::wstring m_strApplicationId;
};

// The application text that names no application.
inline constexpr const wchar_t* kAnyApplicationText = L"any";

// True for a non-empty text of hexadecimal digits and dashes only.
bool IsUuidText(const std::wstring& text);

// The condition after " WHERE ": one disjunct per alert key (one without a level term when
// there are none), each with every other criterion, joined by " OR "; empty for no criteria.
// False (condition empty) when the SystemID or the application text is not a UUID text or a
// pattern holds a NUL: no statement is to be sent then.
bool BuildJournalSearchCondition(const SJournalSearchCriteria& criteria, std::string& condition);

// "SELECT [sys_Journal].[Date], ... FROM [sys_Journal]" with "[sys_Journal].[Data]" when
// withData is set and " WHERE " + the condition when there is one. False (statement empty)
// as BuildJournalSearchCondition.
bool BuildJournalSearchStatement(const SJournalSearchCriteria& criteria, bool withData, std::string& statement);

} // namespace kez::journalwin

class CVThreadFillListForJournalView : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>,
                                       public IVExecuteSessionThread
{
public:
    // A batch goes out when it holds this many rows (the first one sooner, so that the first
    // page shows early), or once kBatchInterval has passed since the last one went.
    static constexpr std::size_t kFirstBatchRows = 64;
    static constexpr std::size_t kBatchRows = 1024;
    static constexpr std::chrono::milliseconds kBatchInterval{50};

    // Rows for the view, in the order of the result. The receiver takes them out of the
    // deque; rows still in it when the message is deleted are deleted with it.
    class CVMessageAddEntriesToList : public CDynamicCastEnabler
    {
    public:
        CVMessageAddEntriesToList() = default;
        CVMessageAddEntriesToList(const CVMessageAddEntriesToList&) = delete;
        CVMessageAddEntriesToList& operator=(const CVMessageAddEntriesToList&) = delete;
        ~CVMessageAddEntriesToList() override;

        std::deque<CJournalRow*> m_deqEntries;
    };

    // The row callback's data: the thread and the engine that runs the statement.
    struct SVThreadFillListForJournalViewCallbackData
    {
        CVThreadFillListForJournalView* m_pThread = nullptr;
        CVDBEngine* m_pEngine = nullptr;
    };

    // wParam the number of rows of the result; posted with the first row.
    static const UINT m_stcuiStartFillList;
    // wParam a CVMessageAddEntriesToList the receiver owns; lParam 0 from the thread, 1 from
    // the live feed.
    static const UINT m_stcuiAddEntriesToList;
    // The thread's last message, also after a stop or a failure.
    static const UINT m_stcuiEndFillList;

    static constexpr LPARAM kFromSearch = 0;
    static constexpr LPARAM kFromFeed = 1;

    // The purpose the session is borrowed for.
    static constexpr const wchar_t* kSessionPurpose = L"Read in journal entries";

    // serverName is the registry's text, not copied; readData (the view's optimize-for-export
    // button) or detailsShown (the list shows "Details") selects "Data" too.
    CVThreadFillListForJournalView(HWND view, std::uint16_t serverId, const std::wstring* serverName, bool readData,
                                   bool detailsShown, kez::journalwin::SJournalSearchCriteria criteria);
    ~CVThreadFillListForJournalView() override;

    // Whether the rows carry "Data": the view's Data-read flag for this search.
    bool IsReadingData() const { return m_bReadData; }
    // Empty when the criteria hold a SystemID or application text that is no UUID.
    const std::string& GetStatement() const { return m_strStatement; }
    std::uint16_t GetServerId() const { return m_usServerId; }

    // 0 after a run (also one without a statement), 1 when no session could be had. The end
    // message is posted in every case.
    DWORD DoProcessing() override;
    // The enumeration's callback; data is SVThreadFillListForJournalViewCallbackData. False
    // ends the enumeration.
    static bool OnRowRead(const CVDBRow* row, void* data);

    // IVExecuteSessionThread: the session pool may stop a search whose server goes.
    bool CanStopThread() override { return IsRunning(); }
    void DoStopThread() override { RequestStop(); }
    void WaitForThreadEnd() override;

protected:
    // Posts to the view; false when the view is gone or, for all but the end message, the
    // thread was stopped while the view's queue was full. Overridden by tests to watch the
    // stream.
    virtual bool PostToView(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool RowRead(const CVDBRow& row, CVDBEngine& engine);
    bool PostBatch();
    void PostEnd();

    HWND m_hView;
    std::uint16_t m_usServerId;
    const std::wstring* m_pServerName;
    bool m_bReadData;
    bool m_bStartPosted = false;
    std::string m_strStatement;
    const SVThreadFillListForJournalViewCallbackData* m_pCallbackData = nullptr;
    CVDBResultInfo m_ResultInfo;
    // The names every row refers to, looked up once per search.
    CJournalRowNames m_Names;
    std::unique_ptr<CVMessageAddEntriesToList> m_pBatch;
    std::size_t m_uiBatchesPosted = 0;
    std::chrono::steady_clock::time_point m_tLastPost;
};
