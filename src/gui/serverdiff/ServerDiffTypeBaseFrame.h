#pragma once

// The frame of one compared kind: two difference lists side by side in a splitter, the left
// side's and the right side's. A run retrieves both sides at the same time on the threads of
// two retrieve managers, then compares them on the threads of the compare manager; progress
// goes through three records (right view, left view, compare) and "m_stcuiUpdateGUI". The
// compare appends its rows to the left list; at the end the right list shows the same rows.
// Each kind derives from this frame and supplies its threads.

#include "base/platform/win/RuntimeClass.h"
#include "base/utilities/AsyncRendezVous.h"
#include "base/utilities/LightLock.h"
#include "gui/platform/ui/ResizableFrame.h"
#include "gui/platform/ui/SplitterWnd.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CKezDbServerBase;
class CServerDiffOptionsView;
class CServerDiffTabFrame;
class CServerDiffTypeBaseFrame;
class CServerDiffTypeBaseView;
class CRowForVListCtrl;
class CVListCtrl;

// The compare threads of one run. The owner window is the frame, the message
// "CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished", lParam 0.
class CCompareDataThreadManager : public RendezVous::CAsyncRendezVous
{
public:
    CCompareDataThreadManager();
    ~CCompareDataThreadManager() override;

    bool Start(DWORD dwTimeoutMs) { return WaitForAllThreads(dwTimeoutMs); }
    // Removes the threads of an earlier run and binds the manager to the frame.
    virtual bool Init(CServerDiffTypeBaseFrame* frame);

    CServerDiffTypeBaseFrame* GetFrame() const { return m_pFrame; }
    bool IsStopped() const;
    // Sets the stop event when a thread of the manager still runs; true when it did.
    bool Stop();
    // Waits until every thread of the manager has ended (the helper may still post).
    void WaitForThreadsToEnd();

protected:
    CCompareDataThreadManager(UINT message);
    CServerDiffTypeBaseFrame* m_pFrame = nullptr;
};

// The retrieve threads of one side. Its message is "...RetrieveDataLeftFinished" or
// "...RetrieveDataRightFinished" by the left flag, which is also the side's progress channel.
class CRetrieveDataThreadManager : public CCompareDataThreadManager
{
public:
    CRetrieveDataThreadManager();
    ~CRetrieveDataThreadManager() override;

    // Refuses a null frame, handle 0 and a server side without a session.
    virtual bool InitSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle, CKezDbServerBase* session,
                          bool isLeft);

    std::uint16_t GetSideHandle() const { return m_nSideHandle; }
    CKezDbServerBase* GetSession() const { return m_pSession; }
    bool IsLeft() const { return m_bIsLeft; }
    // The progress channel of the side: 1 left, 0 right.
    unsigned GetChannel() const { return m_bIsLeft ? 1U : 0U; }

    // Written by the side's retrieve thread, shown when the retrieval ends.
    std::uint64_t m_nTotal = 0;
    std::uint64_t m_nDone = 0;

protected:
    std::uint16_t m_nSideHandle = 0;
    CKezDbServerBase* m_pSession = nullptr;
    bool m_bIsLeft = true;
};

class CServerDiffTypeBaseFrame : public CResizableFrame, public CObject
{
    DECLARE_DYNAMIC(CServerDiffTypeBaseFrame)

public:
    // Registered at start-up under "CServerDiffTypeBaseFrame::m_stcui...".
    static UINT m_stcuiRetrieveDataLeftFinished;
    static UINT m_stcuiRetrieveDataRightFinished;
    static UINT m_stcuiCompareDataFinished;
    static UINT m_stcuiUpdateGUI;

    // Progress channels and the wParam of m_stcuiUpdateGUI.
    static constexpr unsigned kChannelRight = 0;
    static constexpr unsigned kChannelLeft = 1;
    static constexpr unsigned kChannelCompare = 2;
    static constexpr WPARAM kShowPosition = 1;
    static constexpr WPARAM kShowRange = 2;
    static constexpr WPARAM kShowText = 3;
    // The wait cursor of a cancel stays this long, restored by a timer.
    static constexpr UINT kCancelCursorMs = 1500;
    static constexpr UINT_PTR kCancelCursorTimer = 1;
    static constexpr int kInitialViewWidth = 300;

    struct SProgress
    {
        std::uint32_t range = 0;
        std::uint32_t position = 0;
        std::wstring text;
    };

    explicit CServerDiffTypeBaseFrame(const wchar_t* layoutKey);
    ~CServerDiffTypeBaseFrame() override;

    // The kind's threads: added suspended to the managers with the manager as parameter.
    virtual void StartRetrieveThreads() = 0;
    virtual void StartCompareThread() = 0;
    virtual bool PrepareRetrieveManagers();
    virtual bool PrepareCompareManager();
    virtual void ShowRetrieveResultLeft();
    virtual void ShowRetrieveResultRight();
    // The end of every run, compared or not: the kinds free what they retrieved.
    virtual void OnRunFinished() {}
    virtual CRetrieveDataThreadManager* CreateRetrieveManager();
    virtual CCompareDataThreadManager* CreateCompareManager();
    // "Show differences" of the run options; on without an options pane.
    virtual bool GetShowDifferences();

    // The run, driven by the server diff view. PrepareRun and StartRun may be called on the
    // window's run thread: they do their work on the UI thread and wait for it. PrepareRun
    // refuses while a run has not ended.
    bool PrepareRun();
    void StartRun();
    // UI thread; sets the stop events and returns at once (the wait cursor shows for
    // kCancelCursorMs). The finished messages end the run without a compare.
    void CancelRun();
    // Cancels and waits until every retrieve and compare thread has ended, so that what
    // they read (a side's session, an archive) may go; the finished messages still end
    // the run. UI thread.
    void CancelRunAndWait();
    // A run started and its end not yet reached.
    bool IsRunning() const { return !(m_bLeftRetrieved && m_bRightRetrieved && m_bCompared); }
    // Set once at the end of every run (auto-reset).
    HANDLE GetRunFinishedEvent() const { return m_hRunFinished; }
    // Both views exist, no run is going on and the left list shows two columns or more.
    bool IsListReady() const;
    // Empties both lists (the left one deletes its rows).
    void ResetResults();

    void ShowColumnsLeft(const std::vector<std::uint32_t>& columnIds);
    void ShowColumnsRight(const std::vector<std::uint32_t>& columnIds);
    // The right list's ids of left column ids: each plus 200, except the key column 1.
    static std::vector<std::uint32_t> GetRightColumnIds(const std::vector<std::uint32_t>& columnIds);
    // The new width of column 0 that makes both columns equal; -1 to leave them.
    static int GetEqualColumnWidth(int cx0, int cx1);
    // key: the "\listcontrols" key; the lists use the layout key plus "\left" and "\right".
    void LoadListLayouts(const std::wstring& key);
    void SaveListLayouts(const std::wstring& key);
    const std::wstring& GetLayoutKey() const { return m_strLayoutKey; }

    // Worker threads: write a record under its lock; the Post forms then post
    // m_stcuiUpdateGUI (wParam kShowPosition or kShowRange, lParam the channel).
    void SetProgressPos(unsigned channel, const std::wstring& text, std::uint32_t position);
    void SetProgressRange(unsigned channel, const std::wstring& text, std::uint32_t range);
    void SetProgressText(unsigned channel, const std::wstring& text);
    bool PostProgressPos(unsigned channel, const std::wstring& text, std::uint32_t position);
    bool PostProgressRange(unsigned channel, const std::wstring& text, std::uint32_t range);
    bool PostProgressText(unsigned channel, const std::wstring& text);
    SProgress GetProgress(unsigned channel);

    // The compare threads: appends a result row to the left list without showing it (the
    // list then owns it); false (the caller keeps the row) without a list.
    bool AppendResultRow(CRowForVListCtrl* row);
    // The texts of the end of a run: the count and its suffix.
    static std::wstring GetResultText(std::uint64_t count, bool showDifferences);
    // The text of part 1 of a view's status bar for a side.
    std::wstring GetSideStatusText(std::uint16_t handle);
    // The title of a side and its colour, as a run shows them.
    std::wstring GetSideTitle(const CRetrieveDataThreadManager& side);
    static COLORREF GetTitleColor(CKezDbServerBase* left, std::uint16_t leftHandle, CKezDbServerBase* right,
                                  std::uint16_t rightHandle);
    // The rule itself: green for deploy partners, orange with an archive, a Standard server
    // or two Main servers, red otherwise.
    static COLORREF GetTitleColorFor(bool bothServers, bool partners, int leftType, int rightType);

    // Found through the server diff window on first use; null when there is none.
    CServerDiffOptionsView* GetOptionsView();
    static std::wstring GetServerTitle(CKezDbServerBase* session);
    static std::wstring GetServerTypeText(int serverType);

    // The two views keep their lists together through these.
    void SyncHorzScroll(CServerDiffTypeBaseView* view, CVListCtrl* list) const;
    void SyncVertScroll(CServerDiffTypeBaseView* view, CVListCtrl* list, int index, bool select) const;
    void OnSortStarted(CServerDiffTypeBaseView* view) const;
    void OnSortEnded(CServerDiffTypeBaseView* view, CVListCtrl* list) const;

    CServerDiffTypeBaseView* GetLeftView() const { return m_pLeftView; }
    CServerDiffTypeBaseView* GetRightView() const { return m_pRightView; }
    CServerDiffTypeBaseView* GetOtherView(const CServerDiffTypeBaseView* view) const;
    CRetrieveDataThreadManager* GetLeftRetrieveManager() const { return m_pLeftRetrieve; }
    CRetrieveDataThreadManager* GetRightRetrieveManager() const { return m_pRightRetrieve; }
    CCompareDataThreadManager* GetCompareManager() const { return m_pCompare; }
    CServerDiffTabFrame* GetTabFrame() const { return m_pTabFrame; }
    // 1 while the left view is created, 0 while the right one is.
    int GetCreatingLeftView() const { return m_nCreatingLeftView; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Creates the managers, the splitter and the two views.
    int OnCreate(LPCREATESTRUCT lpcs);

protected:
    // The view class of both lists; each kind's PreCreateWindow sets it after the base.
    void SetViewClass(const CRuntimeClass* viewClass) { m_pViewClass = viewClass; }

    LRESULT OnMsgRetrieveDataLeftFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgRetrieveDataRightFinished(WPARAM wParam, LPARAM lParam);
    // The end of one side's retrieval; the compare starts from the second.
    void OnRetrievalFinished(bool left, WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgCompareDataFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgUpdateGUI(WPARAM wParam, LPARAM lParam);
    void StartCompareIfReady();
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void EndCancelCursor();
    void StartRunHere();
    // Both views with windows; null otherwise.
    CServerDiffTypeBaseView* ViewOfChannel(unsigned channel) const;

    DECLARE_MESSAGE_MAP()

    CServerDiffTypeBaseView* m_pLeftView = nullptr;
    CServerDiffTypeBaseView* m_pRightView = nullptr;
    CRetrieveDataThreadManager* m_pLeftRetrieve = nullptr;
    CRetrieveDataThreadManager* m_pRightRetrieve = nullptr;
    CCompareDataThreadManager* m_pCompare = nullptr;
    std::wstring m_strLayoutKey;
    CResizableSplitterWnd m_wndSplitter;
    int m_nCreatingLeftView = 1;
    CServerDiffOptionsView* m_pOptionsView = nullptr;
    CServerDiffTabFrame* m_pTabFrame = nullptr;
    bool m_bLeftRetrieved = true;
    bool m_bRightRetrieved = true;
    bool m_bCompared = true;
    HANDLE m_hRunFinished = nullptr;
    std::array<SProgress, 3> m_progress;
    std::array<CVLightLock, 3> m_progressLocks;
    const CRuntimeClass* m_pViewClass = nullptr;
    bool m_bCancelCursor = false;
    // Set by CancelRun during a run: no compare starts after it.
    bool m_bCancelRequested = false;
};
