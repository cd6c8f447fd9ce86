#pragma once

// The folders kind of the server diff: both sides' folders and projects, read from the root at
// every depth (a server by its tree enumeration, an archive level by level through listing
// jobs), paired by UUID and compared by path and by the properties whose columns the left list
// shows. Every path lives in the frame's path tree, which the rows refer to and which lives as
// long as the frame.

#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"

#include <cstdint>
#include <memory>
#include <string>

class CFileManager;
class CRetrieveFoldersThreadManager;
struct VDBFD;

class CServerDiffFoldersFrame : public CServerDiffTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffFoldersFrame)

public:
    CServerDiffFoldersFrame();
    ~CServerDiffFoldersFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void StartRetrieveThreads() override;
    void StartCompareThread() override;
    bool PrepareRetrieveManagers() override;
    void ShowRetrieveResultLeft() override;
    void ShowRetrieveResultRight() override;
    void OnRunFinished() override;
    CRetrieveDataThreadManager* CreateRetrieveManager() override;

    // The run's two sides and "Show only missing", from the options pane; false without one.
    virtual bool GetRunSides(SServerDiffSide& left, SServerDiffSide& right);
    virtual bool GetShowOnlyMissing();

    CFileManager* GetPathTree() const { return m_pTree.get(); }
    kez::serverdiff::CFoldersMatcher& GetMatcher() { return *m_pMatcher; }

    static unsigned RetrieveFoldersThreadProc(void* record);
    static unsigned CompareFoldersThreadProc(void* record);

    // One object of a side under its full path; false ends the side's reading (stop, or no row).
    bool ProcessFolder(const VDBFD& record, const CUUID* parent, const std::wstring& path,
                       CRetrieveFoldersThreadManager* manager);
    void CompareData(CCompareDataThreadManager* manager);
    void ClearData();
    void SetColumnServerHandle(CRetrieveDataThreadManager* manager, CVListCtrl* list);

    // Handler of "CVArchivesInterface::m_stcuiMessage"; deletes the message.
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);

protected:
    bool RetrieveServerSide(CRetrieveFoldersThreadManager* manager);
    bool RetrieveArchiveSide(CRetrieveFoldersThreadManager* manager);
    // Queues the listing of one level below the folders for an archive side.
    bool QueueContentJob(CRetrieveFoldersThreadManager* manager, const std::vector<CUUID>& folders);
    void EndArchiveJob(CRetrieveFoldersThreadManager* manager);
    void FailArchiveSide(CRetrieveFoldersThreadManager* manager, const std::wstring& reason);
    bool HasFailedSide() const;
    void ShowRetrieveResult(CRetrieveDataThreadManager* manager, CServerDiffTypeBaseView* view);
    void AddDifferenceRow(CRowForVListCtrl* row);

    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CFileManager> m_pTree;
    std::unique_ptr<kez::serverdiff::CFoldersMatcher> m_pMatcher;
    std::uint32_t m_uiRun = 0;
};
