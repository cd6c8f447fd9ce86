#pragma once

// The server search threads of the explorer's search: one thread runs one server-side search
// (or, on a server that searches one type at a time, one search per type), builds a list row
// of every object found and posts progress, rows in batches of 100 and its end to a window
// as the messages of SDBSearchExMessages. A thread that reports progress posts the rows once
// the server has searched; one that does not posts them as the server finds them. The
// manager keeps the search form's threads and which server each one searches.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManagerHomo.h"
#include "base/utilities/VThreadStopper.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class CKezDbI;
struct VDBFD;

namespace kez::search {

// What a search thread asks of a server's features. The default asks the session.
class ISearchServerFeatures
{
public:
    virtual ~ISearchServerFeatures() = default;
    virtual bool Supports(const CKezDbI& session, CVDBConstants::EFeature feature) = 0;
};
// Null restores the default; returns the one replaced.
ISearchServerFeatures* SetSearchServerFeatures(ISearchServerFeatures* features);
ISearchServerFeatures& GetSearchServerFeatures();

// The library's text of the last search start that failed on the server (the status code
// of m_stcuiFinished carries only the error's number), kept until taken; empty without one.
void KeepSearchStartError(std::uint16_t serverId, const std::string& text);
std::string TakeSearchStartError(std::uint16_t serverId);

} // namespace kez::search

struct CVThreadDataDBSearchEx
{
    std::uint16_t usServerId = 0;
    // Owned by the server list; may be null.
    const std::wstring* pServerDisplayName = nullptr;
};

class CVThreadDBSearchEx : public CVThread<CVThreadDataDBSearchEx, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // Exit codes of DoProcessing.
    static constexpr DWORD kExitNormal = 0;
    static constexpr DWORD kExitStopped = 1;
    static constexpr DWORD kExitNoSession = 2;
    static constexpr DWORD kExitNoSessionGiven = 3;
    // RunSearch's answer for a search stopped while it ran.
    static constexpr DWORD kSearchStopped = 0xFFFFFFFF;

    static constexpr int kMaxStartAttempts = 6;
    static constexpr DWORD kStartRetryMs = 500;
    static constexpr DWORD kPollMs = 200;
    static constexpr DWORD kDonePollMs = 10;
    static constexpr unsigned kRecordsPerYield = 256;

    // The filter and the start folder are copied. Without a given session the thread borrows
    // one from the execute pool for its run, with sessionHolder as the borrower. A null start
    // folder searches the whole server.
    CVThreadDBSearchEx(CVThreadManager* manager, HWND target, std::uint16_t serverId,
                       const std::wstring* serverDisplayName, std::int32_t rowColour, std::uint32_t requestFlags,
                       bool keywordCountWanted, bool keywordNamesWanted, bool parentFolderWanted,
                       const CVDBSearchEx::FILTER& filter, const CUUID& startFolder, bool recursive,
                       IVExecuteSessionThread* sessionHolder, const CKezDbI* givenSession, bool reportProgress);
    // A running thread without manager is stopped and waited for first.
    ~CVThreadDBSearchEx() override;

    DWORD GetStopTimeoutMs() override { return 3000; }
    DWORD DoProcessing() override;

    // From then on the thread posts to the window (null: to none, and deletes what it would post).
    void SetTargetWindow(HWND target);
    HWND GetTargetWindow();

    std::uint16_t GetServerId() const { return m_data.usServerId; }
    const std::set<std::uint16_t>& GetExcludedTypes() const { return m_setExcludedTypes; }

protected:
    IVExecuteSessionThread* m_pSessionHolder;

private:
    DWORD RunSearch(CVDBSearchEx& search, std::int32_t& running);
    static bool OnFoundObject(const char* folderPath, const VDBFD* record, void* userData);
    // The row callback's false: the search hands over nothing more, as when its one
    // enumeration ends there.
    bool EndHandOver()
    {
        m_bHandOverEnded = true;
        return false;
    }
    bool AddFoundObject(const VDBFD& record);
    CRowFilesForVListCtrlIIS* MakeRow(const VDBFD& record) const;
    // Posts the pending rows; deletes them instead when stopped or when the post fails.
    void PostPendingRows(bool stopped);
    // Posts with the server id as wParam; false (the caller still owns lParam) without a
    // window or when the post fails.
    bool Post(UINT message, LPARAM lParam);
    void PostProgressInfo(UINT message, std::int32_t value);
    void PostFinished(std::uint32_t code);
    void HonourPause();
    bool IsStopSet() const { return m_stopper.IsSet(); }

    std::set<std::uint16_t> m_setExcludedTypes;
    const CKezDbI* m_pGivenSession;
    HWND m_hTarget;
    CVLightLock m_targetLock;
    std::int32_t m_iRowColour;
    std::uint32_t m_uiRequestFlags;
    bool m_bKeywordCountWanted;
    bool m_bKeywordNamesWanted;
    bool m_bParentFolderWanted;
    CVDBSearchEx::FILTER m_filter;
    CUUID m_uuidStartFolder;
    bool m_bRecursive;
    bool m_bReportProgress;
    CVMessageDBSearchExRowFiles* m_pPendingRows = nullptr;
    unsigned m_nFoundSinceYield = 0;
    bool m_bHandOverEnded = false;
};

// The variant of the search form: owned by its manager, which waits for it; stops faster; and
// may be asked by the session pool to end before its session must be given back. Under a
// CVThreadManagerServerSearches the pool's borrower is the manager's holder of the server,
// which outlives the thread (the manager deletes the thread as soon as it ended).
class CVThreadDBSearchIntegratedSearch : public CVThreadDBSearchEx, public IVExecuteSessionThread
{
public:
    // Without a session holder the borrower is the manager's holder of the server, or the
    // thread itself without such a manager.
    CVThreadDBSearchIntegratedSearch(CVThreadManager* manager, HWND target, std::uint16_t serverId,
                                     const std::wstring* serverDisplayName, std::int32_t rowColour,
                                     std::uint32_t requestFlags, bool keywordCountWanted, bool keywordNamesWanted,
                                     bool parentFolderWanted, const CVDBSearchEx::FILTER& filter,
                                     const CUUID& startFolder, bool recursive, IVExecuteSessionThread* sessionHolder,
                                     const CKezDbI* givenSession, bool reportProgress);

    DWORD GetStopTimeoutMs() override { return 100; }

    bool CanStopThread() override { return true; }
    void DoStopThread() override { Stop(nullptr, 1); }
    void WaitForThreadEnd() override;
};

// The search form's threads, one per searched server, and the map from server id to the id
// of the thread searching it.
class CVThreadManagerServerSearches : public CVThreadManagerHomo<CVThreadDBSearchIntegratedSearch>
{
public:
    CVThreadManagerServerSearches() = default;
    // Stops its threads; none calls into it afterwards.
    ~CVThreadManagerServerSearches() override;

    void OnThreadStarted(CVThreadBase* pThread) override;
    void OnThreadFinished(CVThreadBase* pThread) override;

    // True and the thread id when the server has a running search.
    bool GetThreadIdForServer(std::uint16_t serverId, DWORD* threadId);
    // True when the server has no running search.
    bool StopSearchOnServer(std::uint16_t serverId, bool wait);
    // No thread posts anything from then on; the threads are stopped and waited for up to
    // their stop time-out.
    void DetachWindowAndStopAll();
    // The borrower of the sessions of the server's searches: stopping it stops the server's
    // search, waiting for it waits for that search's end. Lives as long as the manager.
    IVExecuteSessionThread* GetSessionHolder(std::uint16_t serverId);

private:
    class CServerSessionHolder : public IVExecuteSessionThread
    {
    public:
        CServerSessionHolder(CVThreadManagerServerSearches& manager, std::uint16_t serverId)
            : m_manager(manager), m_usServerId(serverId)
        {
        }
        bool CanStopThread() override { return true; }
        void DoStopThread() override { m_manager.StopSearchOnServer(m_usServerId, false); }
        void WaitForThreadEnd() override;

    private:
        CVThreadManagerServerSearches& m_manager;
        std::uint16_t m_usServerId;
    };

    std::map<std::uint16_t, DWORD> m_mapServerThreads;
    std::map<std::uint16_t, std::unique_ptr<CServerSessionHolder>> m_mapHolders;
    CVLightLock m_mapLock;
};
