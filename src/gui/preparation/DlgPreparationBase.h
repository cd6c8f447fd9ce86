#pragma once

// The common frame of the batch preparation dialogs. A dialog collects its operation's
// option, registers the selected rows (the worker's prepared rows) in a first pass on the UI
// thread and, when the walk option is on, walks the selected folders and projects on a
// preparation thread (CVThreadDlgPreparationBase), appending every contained object that
// still needs the change to the prepared rows. It then posts *finishedMessage to its parent
// (wParam 1 go on, 0 cancelled) and destroys and deletes itself.
//
// A member plugs in by deriving from this class and:
// - giving its template in GetLayout() (ids and rectangles of the common controls; an id of
//   0 leaves the exclusive-objects option out), making its own option controls in
//   CreateOptionControls() and naming the thread message in GetThreadMessageId();
// - making its thread in CreatePreparationThread() (a CVThreadDlgPreparationBase with the
//   member's name prefix, acquisition module and enumeration request);
// - giving its caption and failure texts (GetDialogCaption, GetOutOfMemoryText,
//   GetNotLoggedInText, GetNoSessionText, GetFirstPassCaption);
// - overriding the option hooks it needs: FillOptionControls, UpdateStartButton,
//   IsOptionUsable, EnableOptionControls, WriteChosenValue, RegisterReceivers and
//   UnregisterReceivers;
// - overriding the walk hooks it needs: IsWalkedItemSkipped, AddWalkedValueColumns,
//   DoContainersGetRows, RegisterSelectedRow and RegisterWalkedRow.
// The derived constructor ends with CreateModeless(); the opener deletes an object whose
// window was not made (IsCreated() false).

#include "base/platform/dbcommon/UUIDIndex.h"
#include "gui/controls/XPStyleTextProgressCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRowFiles;
class CVThreadDlgPreparationBase;
struct VDBFD;

// One control of a preparation template: its id and rectangle in dialog units.
struct SPreparationControl
{
    int id = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// The common part of a preparation dialog's template.
struct SPreparationLayout
{
    UINT templateId = 0;
    std::wstring caption;
    int width = 196;
    int height = 126;
    // id 0: the member has no "Apply only to objects which aren't in other folders".
    SPreparationControl exclusive;
    SPreparationControl walk;
    std::wstring walkText = L"Apply to all subfolders and objects";
    SPreparationControl progressGroup;
    std::wstring progressGroupText = L"Scan subfolder(s) progress";
    SPreparationControl progressText;
    DWORD progressTextStyle = 0;
    SPreparationControl progressBar;
    SPreparationControl autoContinue;
    SPreparationControl start;
    SPreparationControl cancel;
};

class CDlgPreparationBase : public CDialog
{
public:
    // The folder-link decrement counter of a prepared row (signed 32-bit).
    static constexpr unsigned kColFolderLinkDecrementCtr = 4712;
    // wParam of the thread message.
    static constexpr WPARAM kThreadSetPos = 1;
    static constexpr WPARAM kThreadProgress = 2;
    static constexpr WPARAM kThreadFinished = 3;
    // Thread results.
    static constexpr DWORD kResultDone = 1;
    static constexpr DWORD kResultStopped = 2;
    static constexpr DWORD kResultNoSession = 3;
    static constexpr DWORD kResultFailed = 4;

    ~CDlgPreparationBase() override;

    bool IsCreated() const { return m_bCreated; }

    // Registers the row; false when a row with its UUID was registered already (or for a
    // null row). With exclusive the row gets the counter (column 4712) unless it has one: its
    // folder links minus one, 0 for a folder or project.
    bool AddRegisteredRow(CRowFiles* row, bool exclusive);
    static int GetValueOfColumnFolderLinkDecrementCtr(const CRowFiles* row);
    CRowFiles* FindRegisteredRow(const CUUID& uuid) const;
    // Starts bringing what FindRegisteredRow(uuid) reads into the cache, for a walk that
    // has other work to do first.
    void PrefetchRegisteredRow(const CUUID& uuid) const { m_mapRegistered.Prefetch(uuid); }
    std::size_t GetRegisteredCount() const { return m_mapRegistered.size(); }

    // Stops the walk (Cancel disabled); with wait also waits for the thread's end.
    void DoStopThread(bool wait);

    // Pixels the progress area takes: with noContainers from the top of the walk option to
    // the bottom of the progress group, otherwise the progress group's height.
    int CalculateWindowHeightDifference(bool noContainers);
    // Resizes by difference, moving the buttons; a positive difference shows the progress area.
    virtual void AdaptWindowHeight(int difference);

    // ---- Handlers ----
    void OnClickedCbApplyToSubfoldersAndObjects();
    void OnClickedPbSetOrContinue();
    void OnClickedPbCancel();

    // ---- What the thread uses ----
    std::vector<CRowFiles*>* GetPreparedRows() const { return m_pPrepared; }
    std::uint16_t GetServerId() const { return m_usServerId; }
    bool IsExclusiveObjects() const { return m_bExclusiveObjects; }
    CVThreadDlgPreparationBase* GetThread() const { return m_pThread; }
    virtual UINT GetThreadMessageId() const = 0;
    virtual std::wstring GetOutOfMemoryText() const = 0;
    // Shown when the thread cannot be made or started.
    virtual std::wstring GetNoThreadText() const { return GetOutOfMemoryText(); }
    virtual std::wstring GetNotLoggedInText(const std::wstring& serverName) const = 0;
    virtual std::wstring GetNoSessionText() const = 0;
    // The walk's item hooks, called on the thread.
    virtual bool IsWalkedItemSkipped(const VDBFD&) const { return false; }
    virtual bool AddWalkedValueColumns(CRowFiles&, const VDBFD&) const { return true; }
    // False: a folder or project met by the walk is walked but gets no row itself.
    virtual bool DoContainersGetRows() const { return true; }
    virtual bool RegisterWalkedRow(CRowFiles* row, bool exclusive) { return AddRegisteredRow(row, exclusive); }

    // ---- State, for tests and members ----
    bool IsNoContainers() const { return m_bNoContainers; }
    bool IsAllContainers() const { return m_bAllContainers; }
    bool IsSingleLink() const { return m_bSingleLink; }
    bool IsSuppressed() const { return m_bSuppress; }
    bool IsCloseEnabled() const { return m_bCloseEnabled; }
    // Visible, checked and enabled.
    bool IsWalkOn() const;
    bool IsAutoContinueOn() const;
    CCheckButton& GetExclusiveCheck() { return m_chkExclusive; }
    CCheckButton& GetWalkCheck() { return m_chkWalk; }
    CCheckButton& GetAutoContinueCheck() { return m_chkAutoContinue; }
    CButton& GetStartButton() { return m_pbStart; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CStatic& GetProgressText() { return m_stProgress; }
    CXPStyleTextProgressCtrl& GetProgressBar() { return m_progress; }
    kez::preferences::CGroupBox& GetProgressGroup() { return m_grpProgress; }

    static bool IsFolderOrProject(unsigned short type) { return type == 1 || type == 2; }

protected:
    CDlgPreparationBase(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                        std::vector<CRowFiles*>* prepared, bool suppress);

    // Makes the window from the member's template; the end of the derived constructor.
    bool CreateModeless();

    virtual const SPreparationLayout& GetLayout() const = 0;
    virtual void CreateOptionControls() {}
    virtual std::wstring GetDialogCaption() const = 0;
    virtual std::wstring GetFirstPassCaption() const = 0;
    virtual CVThreadDlgPreparationBase* CreatePreparationThread() = 0;
    virtual void FillOptionControls() {}
    virtual void UpdateStartButton() {}
    virtual bool IsOptionUsable() { return true; }
    virtual void EnableOptionControls(bool) {}
    virtual void WriteChosenValue() {}
    virtual void RegisterReceivers() {}
    virtual void UnregisterReceivers() {}
    // The first pass's registration of selected row; false ends the pass.
    virtual bool RegisterSelectedRow(CRowFiles* row, bool exclusive) { return AddRegisteredRow(row, exclusive); }
    // After the container flags are known: the height, the single-link flag and the
    // exclusive-objects option's state (the progress area hidden until the walk option is on).
    virtual void InitAreaAndOptions();
    // Whether "Set..." walks after the first pass: the walk option visible and checked.
    virtual bool IsWalkChosen() const;
    // Called before a finish with go on, while the rows are still registered.
    virtual void PrepareHandOver() {}

    // Empties the registered rows, posts the finished message (1 go on, 0 cancelled) and
    // destroys the window.
    void Finish(bool goOn);

    const std::wstring& GetSingleItemName() const { return m_strSingleItemName; }
    CWnd* GetParentWindow() const { return m_pParent; }
    void MoveControlBy(CWnd& control, int dy);
    RECT ControlRect(CWnd& control) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    LRESULT OnThreadMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void CreateCommonControls();
    void RunFirstPass(bool exclusive);
    // Also greys or enables the Close entry of the system menu.
    void EnableClose(bool enable);

    std::wstring m_strSingleItemName;
    std::vector<CRowFiles*>* m_pPrepared;
    CVThreadDlgPreparationBase* m_pThread = nullptr;
    std::uint16_t m_usServerId = 0;
    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    bool m_bNoContainers = false;
    bool m_bAllContainers = false;
    bool m_bSingleLink = true;
    bool m_bExclusiveObjects = true;
    bool m_bSuppress;
    bool m_bCloseEnabled = true;
    bool m_bCreated = false;
    bool m_bStopRequested = false;
    // By the row's UUID, kept beside the row so that a look-up reads no column; a walk looks
    // up and adds every object it meets.
    CUUIDIndex<CRowFiles> m_mapRegistered;

    CCheckButton m_chkExclusive;
    CCheckButton m_chkWalk;
    kez::preferences::CGroupBox m_grpProgress;
    CStatic m_stProgress;
    CXPStyleTextProgressCtrl m_progress;
    CCheckButton m_chkAutoContinue;
    CButton m_pbStart;
    CButton m_pbCancel;
};
