#pragma once

// "Data": the objects a file-based deploy task copies. Either one or more files, or
// exactly one folder or project, all of the task's server. New tasks start with the
// user's selection; an existing task's stored objects are read back from the server on a
// worker thread that hands the rows to the page one by one. Objects are added by
// dragging them from the file views and removed through the context menu or Delete.

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VXMLDeployTaskCommand.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/VThread.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CPropSheetDeploy;
class CPropPageDeployData;
struct VDBFD;

namespace kez::tasks {

// The whole-row background of an object the server no longer has.
constexpr unsigned long kMissingRowColor = 0x009999FF;

// Whether the row's whole-row background (column 0, kind 2) is the missing colour.
bool IsRowMarkedMissing(const CRow& row);
// Marks the row missing; its name becomes "missing! - " and its UUID's text.
void MarkRowMissing(CRowFiles& row);
// The empty (null) file columns a folder or project row gets where it lacks them.
void AddEmptyFileColumns(CRowFiles& row);

// The mix of the rows (NVDragAndDropOptimize::EObjectMix); a row without UUID or no file
// row counts as without UUID.
DWORD ClassifyRowFilesSelection(const std::vector<CRow*>& rows);
// Every row is a file row, and all of one server.
bool AreRowFilesFromOneServer(const std::vector<CRow*>& rows);
// Whether the dragged rows may join the listed ones: empty when they may, else the refusal.
std::wstring CheckDroppedRows(const std::vector<const CRow*>& listed, const std::vector<CRow*>& dragged);

// What the Schedule page decides realtime with.
struct SObjectFacts
{
    // Every row is a folder or project.
    bool onlyFoldersProjects = true;
    // Exactly one row: the project "data" directly under the root.
    bool onlyDataUnderRoot = true;
    bool moreThanOneObject = false;
};
SObjectFacts EvaluateObjectFacts(const std::vector<const CRow*>& rows);

} // namespace kez::tasks

// Reads the stored objects of an existing task from the task's server: folders and
// projects one by one, every other object in one enumeration. Hands the rows to the page
// through CPropPageDeployData::m_stcuiAddObject and m_stcuiAddObjectsFinished.
class CVThreadGetObjectsForPropPageDeployData
    : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // Reads the sheet's server id; posts to the page's window.
    CVThreadGetObjectsForPropPageDeployData(CPropPageDeployData* pPage,
                                            const std::vector<SDeployTaskObject>& storedObjects);
    // Posts to the window (server id 255 is taken as 0).
    CVThreadGetObjectsForPropPageDeployData(HWND hTarget, std::uint16_t usServerId,
                                            const std::vector<SDeployTaskObject>& storedObjects);
    ~CVThreadGetObjectsForPropPageDeployData() override;

    DWORD DoProcessing() override;

    // The objects still to be found by the enumeration, by UUID.
    const std::map<CUUID, std::uint16_t>& GetPendingObjects() const { return m_mapPending; }
    std::size_t GetFolderProjectRowCount() const { return m_vecFoldersProjects.size(); }

    // One object the enumeration reports; false ends the enumeration.
    bool OnObjectEnumerated(const VDBFD& record);
    // A thread whose stop timed out finishes on its own; its posts fail once the page is gone.
    bool CanDeleteItself() override { return true; }

private:
    // One row of server id 0, the null UUID and type 3, with the text as its name.
    void AddExplanatoryRow(const std::wstring& text);
    void DeleteRows();

    std::map<CUUID, std::uint16_t> m_mapPending;
    std::vector<CRowFilesForVListCtrlCo*> m_vecFoldersProjects;
    std::vector<CRowFiles*> m_vecResult;
    CPropPageDeployData* m_pPage;
    HWND m_hTarget;
    std::uint16_t m_usServerId;
};

// The objects list's drop target: accepts "KezFiles" and adds the dropped objects when
// the task's rules allow them.
class CKezDropTargetPropPageDeployDataLcObjects : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
{
public:
    CKezDropTargetPropPageDeployDataLcObjects() = default;
    CKezDropTargetPropPageDeployDataLcObjects(const CKezDropTargetPropPageDeployDataLcObjects&) = default;
    ~CKezDropTargetPropPageDeployDataLcObjects() override;

    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    CKezDropTarget* Clone() const override { return new CKezDropTargetPropPageDeployDataLcObjects(*this); }
};

class CPropPageDeployData : public CVPropPageBaseSpecial<CPropSheetDeploy>, public ClipboardUtility::CKezDropable
{
public:
    enum : UINT
    {
        IDD = 516,
        IDC_GB_OBJECTS = 2425,
        IDC_LC_OBJECTS = 2426,
        IDC_GB_PROCEED = 2281,
        IDC_CB_IS_TO_SEE_ANALYZE = 2427,
    };
    // The page's size in dialog units, with the "Proceed" group (shortened by it outside a wizard).
    static constexpr int kPageWidth = 316;
    static constexpr int kPageHeight = 240;
    // The list's Delete-key notification and the context menu's commands.
    static constexpr UINT ID_DELETE = 33341;
    static constexpr UINT ID_PROPERTIES = 33342;
    static constexpr UINT ID_OPEN_IN_EXPLORER = 33343;
    static constexpr UINT kTreeIcon = 454;

    // wParam: a heap CRowFilesForVListCtrlCoIS* the page takes over; lParam 0.
    static const UINT m_stcuiAddObject;
    // wParam: the initial-load flag; lParam 0.
    static const UINT m_stcuiAddObjectsFinished;

    // A new task with the user's selection (not owned; must not be null).
    CPropPageDeployData(CPropSheetDeploy* pSheet, const std::vector<CRowFiles*>* pInitialSelection);
    // An existing task with its stored objects (not owned; must not be null).
    CPropPageDeployData(CPropSheetDeploy* pSheet, const std::vector<SDeployTaskObject>* pStoredObjects);
    ~CPropPageDeployData() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    bool Validate() override;

    // Facts about the list the Schedule page decides realtime with.
    bool IsOnlyFoldersProjects() const { return m_bOnlyFoldersProjects; }
    bool IsOnlyDataUnderRoot() const { return m_bOnlyDataUnderRoot; }
    bool IsMoreThanOneObject() const { return m_bMoreThanOneObject; }
    // The number of listed objects (0 before the window exists).
    int GetObjectCount() const;
    // The listed rows in their current order.
    std::vector<const CRowFiles*> GetObjectRows() const;
    // The command's object list: type and UUID of every row in list order.
    std::vector<SDeployTaskObject> GetDeployTaskObjects() const;

    // Adds the rows (copies): at once on the UI thread, or posted row by row by the thread.
    void AddObjects(const std::vector<CRowFiles*>& rows, bool bInitialLoad,
                    CVThreadGetObjectsForPropPageDeployData* pThread);
    void DoAddObject(CRowFilesForVListCtrlCoIS* pRow);
    void DoAddObjectsFinished(bool bInitialLoad);
    void ReEvaluateAfterDoAddObjectOrDoDelete();
    // Whether drops and Delete change the list (the Delete-key notification is armed).
    bool IsAcceptingChanges() const;
    // Asks, then deletes the selected rows.
    void OnCommandDelete();
    void DoDelete();
    void DoShowProperties(int nItem);
    void DoOpenInExplorer(int nItem);
    // Builds the context menu's state for the current selection: enabled flags of
    // Delete, Open in explorer and Properties.
    void GetContextMenuState(bool& bDelete, bool& bOpenInExplorer, bool& bProperties) const;

    CVListCtrl& GetObjectsList() { return m_lcObjects; }
    const CVListCtrl& GetObjectsList() const { return m_lcObjects; }
    std::wstring GetObjectsBoxTitle() const;
    CPropSheetDeploy* GetSheet() const { return GetTypedSheet(); }
    CVThreadGetObjectsForPropPageDeployData* GetLoaderThread() const { return m_pThread; }
    bool IsLoading() const { return m_bLoading; }
    // The Schedule page's current realtime flag.
    bool IsScheduledRealtime() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    LRESULT OnAddObject(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddObjectsFinished(WPARAM wParam, LPARAM lParam);
    void OnBnClickedCbIsToSeeAnalyze();
    void OnDblclkLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteFromLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCommandOpenInExplorer();
    void OnCommandShowProperties();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();
    void PostWizardButtons(bool bAnalysis);
    std::vector<std::uint64_t> SelectedIndices() const;
    void StopLoaderThread();

    CVListCtrl m_lcObjects{true};
    const std::vector<CRowFiles*>* m_pInitialSelection = nullptr;
    const std::vector<SDeployTaskObject>* m_pStoredObjects = nullptr;
    CVThreadGetObjectsForPropPageDeployData* m_pThread = nullptr;
    bool m_bOnlyFoldersProjects = true;
    bool m_bOnlyDataUnderRoot = true;
    bool m_bMoreThanOneObject = false;

    bool m_bLoading = true;
    bool m_bAcceptingChanges = false;
    bool m_bDropTargetRegistered = false;
    kez::preferences::CGroupBox m_gbObjects;
    kez::preferences::CGroupBox m_gbProceed;
    CCheckButton m_cbIsToSeeAnalyze;
};
