#pragma once

// The frame of the files comparison: both sides' files meet in the match map by UUID, a pair
// is compared as soon as its second file arrives and leaves the map at once, and the compare
// thread turns what is left (files only one side has) into rows. A server side is read through
// the client library's search, an archive side through an archive content job whose messages
// reach this frame.

#include "base/abstractdata/VJobUserData.h"
#include "base/utilities/LightLock.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/files/SearchThreadManager.h"
#include "gui/serverdiff/files/ServerDiffFilesComparer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRowFiles;
class CVListCtrl;
struct VDBFD;

class CServerDiffFilesFrame : public CServerDiffTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffFilesFrame)

public:
    // The user data of an archive content job of the files comparison (nested: the folders
    // comparison has a job data class of that name of its own).
    class CServerDiffJobData : public CVJobUserData
    {
    public:
        explicit CServerDiffJobData(CSearchThreadManager* manager) : CVJobUserData(true), m_pManager(manager) {}

        std::uint8_t m_ucFlag = 1;
        CSearchThreadManager* m_pManager;
    };

    CServerDiffFilesFrame();
    ~CServerDiffFilesFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void StartRetrieveThreads() override;
    void StartCompareThread() override;
    bool PrepareRetrieveManagers() override;
    void OnRunFinished() override;
    CRetrieveDataThreadManager* CreateRetrieveManager() override;

    // The thread bodies; their record's parameter is the side's or the compare manager.
    static unsigned SearchStatusThreadProc(void* record);
    static unsigned SearchResultsThreadProc(void* record);
    static unsigned CompareThreadProc(void* record);

    // One found file of a side; false stops that side's enumeration.
    static bool OnSearchResultEntry(const char* path, const VDBFD* record, void* userData);
    bool MatchEntry(const VDBFD& record, CSearchThreadManager& manager);
    void CompareUnmatched(CCompareDataThreadManager& manager);

    void StartArchiveContentJob(CSearchThreadManager& manager);
    // Deletes the rows still waiting and the result rows not handed to the list.
    void ClearMatchMap();
    // Names the ids of the list's type, user and keyword columns by the side's server.
    static void SetColumnServer(std::uint16_t handle, CVListCtrl& list);

    // The files waiting in the match map, and the runs ended since the frame was made.
    std::size_t GetWaitingCount();
    std::uint32_t GetFinishedRunCount() const { return m_nFinishedRuns; }
    const kez::serverdiff::SFilesCompareOptions& GetRunOptions() const { return m_options; }

    // The record of an archive's file row: everything but the holds, the expiration and the
    // original-file checksum, which an archive does not keep (they compare as empty).
    static VDBFD RecordFromArchiveRow(const CRowFiles& row);

    // Texts of the progress channels.
    static std::wstring CountText(std::uint64_t done, std::uint64_t total);

protected:
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    void OnArchiveContent(class CVJobMessageArchiveGotContent& message, CSearchThreadManager& manager);

    DECLARE_MESSAGE_MAP()

private:
    CSearchThreadManager* GetSideManager(bool left) const;
    void ReportSideCount(CSearchThreadManager& manager);
    // The counts the framework shows when the side's threads have ended.
    static void SetSideCounts(CSearchThreadManager& manager);

    kez::serverdiff::CServerDiffFilesMatchMap m_matchMap;
    CVLightLock m_matchLock;
    // Pairs that are shown, in the order they were compared; the compare thread hands them to
    // the left list before the files that only one side has.
    std::vector<std::unique_ptr<CRowColorableImageableSmall>> m_pairRows;
    kez::serverdiff::SFilesCompareOptions m_options;
    std::uint16_t m_nType = 0;
    std::uint32_t m_nFinishedRuns = 0;
};
