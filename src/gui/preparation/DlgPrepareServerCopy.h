#pragma once

// "Deploy Direct Copy - Analysis & Options": the modeless, resizable dialog the copy worker
// opens before it adds its entries, for a copy to one other server or a duplicate with
// references on the same server (the parent action-log window's mode 0x20). It shows the
// summary and the options, runs the copy analysis on a thread of its own and lets the user
// skip it, cancel or continue. When its window is gone it posts *finishedMessage to its
// parent (wParam 1: the prepared rows are to be added, 0: discarded) and deletes itself.
//
// The analysis writes the controls through the display interface, from its thread; the
// dialog keeps the newest texts and progress values and queues the tree items and warning
// rows, and the UI thread applies them in slices (kDisplaySliceMs at most per turn).

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/ServerCopyAnalysis.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CRowFiles;
class CWinThread;

// A row of the type filter: a check box, the type's small image and the columns type id (1),
// size value (2) and count (3).
class CRowChkType : public CRowCheckable, public CImageableSmall
{
public:
    static constexpr std::int32_t kColType = 1;
    static constexpr std::int32_t kColSize = 2;
    static constexpr std::int32_t kColCount = 3;

    explicit CRowChkType(bool checked = true) : CImageableSmall(0) { CCheckable::SetCheck(checked); }
    CRowChkType(const CRowChkType& other) = default;
    ~CRowChkType() override = default;

    CRow* CreateNew() const override { return new CRowChkType(true); }
    CRow* Clone() const override { return new CRowChkType(*this); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CDlgPrepareServerCopy : public CResizableDialog
{
public:
    static constexpr UINT IDD = 491;
    static constexpr int IDC_GB_SUMMARY = 2022;
    static constexpr int IDC_ST_PICTURE = 1999;
    static constexpr int IDC_ST_DESTINATION_LABEL = 2007;
    static constexpr int IDC_ST_DESTINATION = 2009;
    static constexpr int IDC_ST_DISK_SPACE_LABEL = 1992;
    static constexpr int IDC_ST_DISK_SPACE = 1993;
    static constexpr int IDC_ST_SELECTED_LABEL = 1995;
    static constexpr int IDC_ST_REFERENCED_LABEL = 1998;
    static constexpr int IDC_ST_ALL_LABEL = 2015;
    static constexpr int IDC_ST_SELECTED_COUNT = 2000;
    static constexpr int IDC_ST_REFERENCED_COUNT = 2013;
    static constexpr int IDC_ST_ALL_COUNT = 2017;
    static constexpr int IDC_ST_SELECTED_SIZE = 1997;
    static constexpr int IDC_ST_REFERENCED_SIZE = 2012;
    static constexpr int IDC_ST_ALL_SIZE = 2016;
    static constexpr int IDC_ST_SELECTED_TRANSFER = 2011;
    static constexpr int IDC_ST_REFERENCED_TRANSFER = 2014;
    static constexpr int IDC_ST_ALL_TRANSFER = 2018;
    static constexpr int IDC_GB_ANALYSIS = 2021;
    static constexpr int IDC_TC_ANALYSIS = 1990;
    static constexpr int IDC_LC_WARNINGS = 2008;
    static constexpr int IDC_ST_STEP = 2002;
    static constexpr int IDC_ST_STEP_COUNT = 2001;
    static constexpr int IDC_PC_STEP = 2005;
    static constexpr int IDC_ST_REFERENCES = 2004;
    static constexpr int IDC_ST_REFERENCE_COUNT = 2003;
    static constexpr int IDC_PC_REFERENCES = 2006;
    static constexpr int IDC_GB_OPTIONS = 2020;
    static constexpr int IDC_CB_STRUCTURE_MODE = 2023;
    static constexpr int IDC_CB_OVERWRITE_OBJECTS = 1991;
    static constexpr int IDC_CB_OVERWRITE_REFERENCES = 2024;
    static constexpr int IDC_CB_OVERWRITE_OWNER = 2010;
    static constexpr int IDC_CB_OVERWRITE_CREATION_DATE = 2035;
    static constexpr int IDC_CB_OVERWRITE_MODIFICATION_DATE = 2034;
    static constexpr int IDC_LC_TYPES = 2031;
    static constexpr int IDC_ST_LAYOUT = 2019;
    static constexpr UINT ID_OPEN_IN_EXPLORER = 32816;
    static constexpr UINT ID_PROPERTIES = 32815;
    // The type list's notification of a changed check count.
    static constexpr UINT kNotifyTypeCheckChanged = static_cast<UINT>(-197);
    static constexpr std::int32_t kColWarning = 1;
    // The UI thread applies the analysis's display changes for at most kDisplaySliceMs per
    // turn, a turn at most every kDisplayIntervalMs while changes keep coming. The tree's view
    // lays out all its top-level items after a turn that added one, so while the analysis runs
    // the turns come further apart as the tree grows: one millisecond more for every
    // kDisplayItemsPerMs items, up to kDisplayLongestIntervalMs.
    static constexpr unsigned kDisplaySliceMs = 40;
    static constexpr UINT kDisplayIntervalMs = 15;
    static constexpr UINT kDisplayItemsPerMs = 2000;
    static constexpr UINT kDisplayLongestIntervalMs = 75;
    static constexpr UINT_PTR kTimerDisplay = 1;

    // One object type of the type filter: the objects of the type counted, the size of the
    // last one, and whether references of the type are duplicated along.
    using STypeInfo = kez::preparation::STypeInfo;

    // The worker keeps the pointed-to values alive until it gets the finished message.
    CDlgPrepareServerCopy(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                          const std::uint16_t* sourceServerId, SServerCopyOptions* options, const CUUID* targetFolder);
    ~CDlgPrepareServerCopy() override;

    bool IsCreated() const { return m_bCreated; }
    static UINT GetMessageIdAnalyzeFinished();
    static UINT AnalyzeThreadProc(LPVOID parameter);

    // False when no analysis thread exists; else sets the stop flag.
    bool RequestStop();
    // Set by Cancel, Close and OK while the analysis runs, or by the analysis itself.
    bool IsStopRequested() const;
    bool IsOkPressed() const { return m_bOkPressed; }
    bool IsAnalysisRunning() const { return m_pThread != nullptr; }
    // The parent action-log window is in the duplicate-with-references mode.
    bool IsDuplicateWithReferences() const;

    // The analysis; runs on the analysis thread.
    void DoAnalyze();

    // ---- Type filter and rebuild (duplicate-with-references mode) ----
    // The analysis counted an object of the type: its row is replaced by a new, checked one
    // at the end of the list; the type's checked flag stays as the user set it.
    void AddToTypeFilter(const STypeInfo& info);
    void RebuildItemsFromTree();
    bool CollectCheckedReferences(HTREEITEM item);
    const std::map<std::uint16_t, STypeInfo>& GetTypeFilter() const { return m_mapTypeFilter; }
    kez::preparation::CServerCopyAnalysis* GetAnalysis() const { return m_pAnalysis.get(); }
    // The display the analysis writes to; any thread.
    kez::preparation::IServerCopyAnalysisDisplay* GetDisplay() const;
    // The tree item a handle of the analysis stands for; null while it is not inserted yet.
    HTREEITEM ResolveTreeItem(HTREEITEM handle) const;

    // ---- Handlers ----
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnAnalyzeFinished(WPARAM wParam, LPARAM lParam);
    void OnClickedCbOverwriteObjects();
    void OnClickedCbOverwriteReferences();
    void OnClickedCbOverwriteOwner();
    void OnClickedCbOverwriteCreationDate();
    void OnClickedCbOverwriteModificationDate();
    void OnSelchangeCbStructureMode();
    void OnTypeCheckChanged(NMHDR* header, LRESULT* result);
    void OnDblclkWarnings(NMHDR* header, LRESULT* result);
    void OnDblclkTree(NMHDR* header, LRESULT* result);
    void OnRclickTree(NMHDR* header, LRESULT* result);
    void OnOpenInExplorer();
    void OnProperties();

    // ---- Controls, for tests ----
    CStatic& GetStatic(int id);
    CButton& GetOkButton() { return m_pbOk; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CComboBox& GetStructureMode() { return m_cbStructureMode; }
    CCheckButton& GetCheck(int id);
    CVTreeCtrlEx& GetTree() { return m_tcAnalysis; }
    CVListCtrl& GetWarnings() { return m_lcWarnings; }
    CVListCtrl& GetTypeList() { return m_lcTypes; }
    CProgressCtrl& GetStepProgress() { return m_pcStep; }
    CProgressCtrl& GetReferenceProgress() { return m_pcReferences; }
    kez::preferences::CGroupBox& GetOptionsGroup() { return m_grpOptions; }

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    DECLARE_MESSAGE_MAP()

private:
    class CDisplay;
    class CSessionHolder;

    LRESULT OnDisplayUpdate(WPARAM wParam, LPARAM lParam);
    void FinishAnalysis();
    // After the thread's end: applies every queued display change at once.
    void FlushDisplay();
    void CreateControls();
    void SetAnchors(bool duplicate);
    void FillSummaryOfTarget(bool duplicate);
    void PrepareTypeList();
    void FillStructureModes();
    void StoreCheck(CCheckButton& check, bool SServerCopyOptions::*flag);
    void MoveToPlaceOf(CWnd& control, CWnd& place);
    const NVServerCopyEtcAnalysis::CTreeEntrySource* EntryOf(HTREEITEM item) const;
    bool IsSourceServerConnected() const;
    void ShowServerGone();

    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    std::vector<CRowFiles*>* m_pPrepared;
    const std::uint16_t* m_pSourceServerId;
    SServerCopyOptions* m_pOptions;
    const CUUID* m_pTargetFolder;
    CWinThread* m_pThread = nullptr;
    std::atomic<bool> m_bStopRequested{false};
    bool m_bOkPressed = false;
    bool m_bCreated = false;
    std::map<std::uint16_t, STypeInfo> m_mapTypeFilter;
    std::set<CUUID> m_setSelectedUUIDs;
    std::set<CUUID> m_setCollectedUUIDs;
    std::unique_ptr<CDisplay> m_pDisplay;
    std::unique_ptr<CSessionHolder> m_pHolder;
    std::unique_ptr<kez::preparation::CServerCopyAnalysis> m_pAnalysis;
    // The finished message came while display updates were still queued.
    bool m_bFinishPending = false;
    bool m_bUnsliced = false;
    // The OK button's newest state, held back while queued display operations wait.
    std::optional<std::wstring> m_heldOkText;
    std::optional<bool> m_heldOkEnabled;

    kez::preferences::CGroupBox m_grpSummary;
    CStatic m_stPicture;
    CStatic m_stDestinationLabel;
    CStatic m_stDestination;
    CStatic m_stDiskSpaceLabel;
    CStatic m_stDiskSpace;
    CStatic m_stSelectedLabel;
    CStatic m_stReferencedLabel;
    CStatic m_stAllLabel;
    CStatic m_stSelectedCount;
    CStatic m_stReferencedCount;
    CStatic m_stAllCount;
    CStatic m_stSelectedSize;
    CStatic m_stReferencedSize;
    CStatic m_stAllSize;
    CStatic m_stSelectedTransfer;
    CStatic m_stReferencedTransfer;
    CStatic m_stAllTransfer;
    kez::preferences::CGroupBox m_grpAnalysis;
    CVTreeCtrlEx m_tcAnalysis;
    CVListCtrl m_lcWarnings{true};
    CStatic m_stStep;
    CStatic m_stStepCount;
    CProgressBar m_pcStep;
    CStatic m_stReferences;
    CStatic m_stReferenceCount;
    CProgressBar m_pcReferences;
    kez::preferences::CGroupBox m_grpOptions;
    CComboBox m_cbStructureMode;
    CCheckButton m_chkOverwriteObjects;
    CCheckButton m_chkOverwriteReferences;
    CCheckButton m_chkOverwriteOwner;
    CCheckButton m_chkOverwriteCreationDate;
    CCheckButton m_chkOverwriteModificationDate;
    CVListCtrl m_lcTypes{true};
    CStatic m_stLayout;
    CButton m_pbOk;
    CButton m_pbCancel;
};
