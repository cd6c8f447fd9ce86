#pragma once

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/addons/VAssignedAddOns.h"
#include "gui/addons/VAssignedAddOnsInterface.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/TabCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMenu;
class CVAssignedAddOnsFrame;
class CVAssignedAddOnsDisplayTypeEditView;
class CVAssignedAddOnsDisplayTypeTextView;
class CVAssignedAddOnsDisplayTypeXMLView;
class CVThreadAddObjects;

// The assigned add-ons view (form 642): the objects of one server whose add-ons it reads, in an
// icon list with a status line and fill progress, and the display types (Text, Edit, XML) that
// show those add-ons in tabs. The object list, its fill and removals live in
// VAssignedAddOnsViewObjects.cpp; the display types, the current object and its header in
// VAssignedAddOnsViewDisplay.cpp. UI thread only; the worker threads reach it through their
// messages.
class CVAssignedAddOnsView : public CVViewWithFrameBase<CVAssignedAddOnsFrame>,
                             public ClipboardUtility::CKezDropable,
                             public CVAssignedAddOnsInterface
{
    DECLARE_DYNCREATE(CVAssignedAddOnsView)

public:
    static constexpr UINT kTemplateId = 642;
    static constexpr UINT kMenuResource = 693;

    // Controls of form 642.
    enum : UINT
    {
        IDC_LC_OBJECTS = 2907,
        IDC_ST_FRAME_TOP = 3371,
        IDC_ST_FRAME_BOTTOM = 3372,
        IDC_ST_STATUS = 3368,
        IDC_PB_PROGRESS = 3369,
        IDC_PB_CANCEL = 3370,
        IDC_ST_NAME_LABEL = 2841,
        IDC_ST_TYPE_LABEL = 2842,
        IDC_ST_UUID_LABEL = 2843,
        IDC_ST_NAME = 2844,
        IDC_ST_TYPE = 2845,
        IDC_ED_UUID = 2846,
        IDC_ST_ICON = 2908,
        IDC_TAB_DISPLAY_TYPES = 2823,
    };

    // Context-menu commands of the object list.
    static constexpr UINT kCmdRemoveSelected = 33561;
    static constexpr UINT kCmdRemoveAll = 33562;
    static constexpr UINT kCmdProperties = 33563;

    // Display types, equal to their tab index.
    enum EDisplayType : std::int32_t
    {
        eDisplayTypeNone = -1,
        eDisplayTypeText = 0,
        eDisplayTypeEdit = 1,
        eDisplayTypeXML = 2,
    };

    // The column of the object list: the name with its type.
    static constexpr std::int32_t kColumnFile = 2;
    // Object images of the list.
    static constexpr int kImageObject = 0;
    static constexpr int kImageFolder = 1;
    static constexpr int kImageProject = 2;

    // The list's item count is refreshed at these counts during a fill (and at its end).
    static bool IsItemCountRefreshPoint(std::size_t listed);

    // What the session pool may ask of the view's fill thread.
    class IVExecuteSessionThreadAddObjects : public IVExecuteSessionThread
    {
    public:
        explicit IVExecuteSessionThreadAddObjects(CVAssignedAddOnsView* view);
        bool CanStopThread() override { return true; }
        void DoStopThread() override;
        void WaitForThreadEnd() override;

    private:
        CVAssignedAddOnsView* m_pView;
    };

    // The object list's drop target: objects of a connected server with add-ons.
    class CKezDropTargetLcObjects : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
    {
    public:
        DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        CKezDropTarget* Clone() const override { return new CKezDropTargetLcObjects(*this); }

    private:
        CVAssignedAddOnsView* GetView(CWnd* wnd) const;
    };

    CVAssignedAddOnsView();
    ~CVAssignedAddOnsView() override;

    // ---- Error messages ----

    // The message of a failed add-on call: the prefix (naming the call), "AddOn-Error: " with the
    // code's text and, for a database error, "DB-Error: " with the error's short text, each
    // present only when not empty, separated by an empty line. Empty for success.
    static std::wstring GetAddOnErrorText(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                          const CVDBConstants::DBERROR& error);
    // Shows that message, unless it is empty, in a box that does not block the caller, with the
    // exclamation icon and the application's name as caption. Any thread.
    static void ShowAddOnError(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                               const CVDBConstants::DBERROR& error);

    // ---- Objects ----

    // Adds objects of the first row's server and reads their add-ons on the fill thread. The rows
    // are consumed (deleted or handed on) unless the fill could not be set up; rows left to the
    // caller stay in the vector. caption, when given, gets "Add-ons '<server>'" for a new server.
    void AddObjects(std::vector<CRowFiles*>& rows, CWnd* caption);
    // The server is detached: stops the fill and the assignment and empties the view.
    void ClearServer(std::uint16_t serverId);
    // The object is gone on the server. Held back while an assignment reads the objects.
    void RemoveObject(std::uint16_t serverId, const CUUID& uuid);
    // Asks a running fill to stop (once) and, with wait, waits for its thread's end.
    void StopAddObjectsThread(bool wait);
    // The selected objects, or all.
    void RemoveObjects(bool selectedOnly);
    // Empties objects, add-ons and list; server none.
    void ClearObjects(bool reset);

    // The Edit display type has unapplied changes, an assignment runs or editing is locked.
    bool IsEditBusy();
    bool IsFillRunning() const { return m_pThreadAddObjects != nullptr; }
    // The Edit display type's assignment runs.
    bool IsAssigning() const;
    // Asks a running assignment to stop, without questions and without waiting.
    void StopAssignment();
    // Set by the main frame while the application closes: the end handlers then leave the
    // windows alone.
    void SetClosing(bool closing);
    bool IsClosing() const { return m_bClosing; }

    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::map<CUUID, std::set<CUUID>>& GetObjects() const { return m_mapObjects; }
    const CVAssignedAddOns& GetAssignedAddOns() const { return m_AssignedAddOns; }
    CVListCtrl& GetObjectList() { return m_lcObjects; }
    CVThreadAddObjects* GetAddObjectsThread() const { return m_pThreadAddObjects; }
    std::wstring GetStatusText() const;
    std::wstring GetProgressText() const;
    CProgressCtrl& GetProgress() { return m_pbProgress; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CTabCtrl& GetTabs() { return m_tabDisplayTypes; }
    std::int32_t GetCurrentDisplayType() const { return m_iCurrentDisplayType; }
    CVAssignedAddOnsDisplayTypeEditView* GetEditView() const { return m_pDisplayTypeEditView; }
    const CUUID& GetCurrentObject() const { return m_uuidCurrentObject; }
    const std::set<CVQZAddon>& GetCurrentAddOns() const { return m_setCurrentAddOns; }

    // The status line: "<n> object(s)" and, outside a fill with objects listed, " / <m> selected".
    void UpdateStatusText(bool duringFill = false);
    // After a fill: the count and, by result code, the cause in parentheses or the selection.
    void ShowFinalStatusText(DWORD result);
    // The status line's texts without the window.
    static std::wstring FormatObjectCount(std::uint64_t count);
    static std::wstring FormatFinalStatus(std::uint64_t count, std::uint64_t selected, bool hasServer, DWORD result);

    // ---- CVAssignedAddOnsInterface ----

    std::uint64_t GetNumberOfObjects() const override { return m_mapObjects.size(); }
    std::uint32_t GetTemplateAssignment(const CUUID& templateId,
                                        const std::vector<CVAssignedAddOn*>** addOns) const override;

    // ---- Display types (VAssignedAddOnsViewDisplay.cpp) ----

    // Shows one object (the explorer's single selection, the properties sheet's object): only
    // while the view holds at most one object, is not busy and no fill runs; while the frame
    // may not show now the row is kept pending. caption, when given, gets "Add-ons '<server>'"
    // for a new server.
    void ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption);
    // Shows and forgets the pending object.
    void ShowPendingObject();
    // A ready text in the Text display type, while it is current.
    void ShowText(const std::wstring& text, const std::wstring& search);
    // Reads the current object's add-ons once per object; false when no session could be had.
    bool GetAddonsAssigned();
    // Builds the XML text of the current object's add-ons once per object.
    bool GetAddonsXML();
    // Adds the frame and tab of the display type; false for an unknown type or a failed frame.
    bool AddDisplayType(std::int32_t type);
    // "Text", "Edit", "XML"; "Unknown!" for any other number.
    static std::wstring GetDisplayTypeName(std::int32_t type);

    const CRowFiles* GetPendingObject() const { return m_pPendingObject.get(); }
    const std::wstring& GetXMLText() const { return m_strXML; }
    const std::wstring& GetSearchText() const { return m_strSearchText; }
    CVAssignedAddOnsDisplayTypeTextView* GetTextView() const { return m_pDisplayTypeTextView; }
    CVAssignedAddOnsDisplayTypeXMLView* GetXMLView() const { return m_pDisplayTypeXMLView; }
    CFrameWnd* GetDisplayTypeFrame(std::int32_t type) const;
    std::wstring GetHeaderName() const;
    std::wstring GetHeaderType() const;
    std::wstring GetHeaderUUID() const;
    // The header's picture of the current object; null when it shows none.
    HBITMAP GetHeaderIcon() const;

    // Creates the display types' frames and tabs: Text and, unless text only, Edit and XML.
    void CreateDisplayTypes();
    // Shows the current object's add-ons in the current display type; objectsChanged refills
    // the Edit display type, reset empties the Text and XML display types first.
    void RefreshDisplayTypes(bool objectsChanged, bool reset);
    // Makes the display type of the tab index current and shows its frame.
    void SwitchDisplayType(int index);
    // The header of the current object; none empties it.
    void ShowObjectDetails(const CRowFiles* row);
    // Places the current display type's frame in the tab area.
    void PlaceDisplayTypeFrame();
    // Enables or disables the current display type's frame and the tabs.
    void EnableDisplayTypes(bool enable);
    // Destroys the display types' frames.
    void DestroyDisplayTypes();
    // The window whose text names the view's server (the explore window's pane), or null.
    CWnd* GetCaptionWindow();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Places the form's controls for a client area of cx by cy (the form's own size for none).
    void PlaceControls(int cx, int cy);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LRESULT OnAddEntriesToList(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndFillList(WPARAM wParam, LPARAM lParam);
    void OnBnClickedPbCancel();
    void OnCommandRemoveSelected();
    void OnCommandRemoveAll();
    void OnCommandProperties();
    void OnDeleteKeyLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChangedObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelChangeTabs(NMHDR* pNMHDR, LRESULT* pResult);

    // Seams for tests: the server checks of a drop or a shown object, and the properties sheet.
    virtual bool IsServerUsable(std::uint16_t serverId);
    virtual void ShowPropertiesOfRow(const CRowFiles& row);
    // The server's templates of a stage; the reads of the current object's add-ons, of a shown
    // object's add-ons merged into the view, and of the type name of a row.
    virtual void GetTemplates(std::uint16_t serverId, std::int32_t stage, std::set<CVQZTemplate>& templates);
    virtual bool ReadCurrentAddOns();
    virtual NVQZAddons::EVErrorCode PrepareShownObject(const CUUID& objectId);
    virtual std::wstring GetTypeName(const CRowFiles& row);

    DECLARE_MESSAGE_MAP()

public:
    // Fills the context menu for the list's state.
    void PrepareContextMenu(CMenu& popup);
    bool CanRemoveSelected();
    bool CanRemoveAll();

    // Appends the object to the list; the row stays the caller's.
    void AddObjectRow(const CRowFiles& row, bool updateCount);
    // After removals: resets the current object when the list is empty, selects the first row.
    void OnObjectsRemoved();

private:
    bool HasObjectList();
    // The object leaves the objects map, and its add-ons the merged ones; false when it was
    // not listed.
    bool ForgetObject(const CUUID& uuid);
    bool IsTextOnly();
    void SetDeleteCommand(UINT command) { m_lcObjects.SetNotifyDeleteKey(command); }
    void LayoutStatusLine(bool filling);
    std::uint64_t GetSelectedCount() const;

    // ---- Data (in the order of the view's model) ----

    std::uint16_t m_usServerId = 0;
    CUUID m_uuidCurrentObject;
    std::unique_ptr<CRowFiles> m_pPendingObject;
    std::set<CVQZAddon> m_setCurrentAddOns;
    bool m_bCurrentAddOnsRead = false;
    std::wstring m_strXML;
    bool m_bXMLBuilt = false;
    std::wstring m_strSearchText;
    CVAssignedAddOns m_AssignedAddOns;
    std::map<CUUID, std::set<CUUID>> m_mapObjects;
    // The add-ons each listed object brought into m_AssignedAddOns (not owned), so that an
    // object that leaves takes its add-ons along; emptied whenever m_AssignedAddOns is.
    std::map<CUUID, std::map<CUUID, const CVAssignedAddOn*>> m_mapObjectAddOns;
    std::int32_t m_iCurrentDisplayType = eDisplayTypeNone;
    CVAssignedAddOnsDisplayTypeTextView* m_pDisplayTypeTextView = nullptr;
    CVAssignedAddOnsDisplayTypeEditView* m_pDisplayTypeEditView = nullptr;
    CVAssignedAddOnsDisplayTypeXMLView* m_pDisplayTypeXMLView = nullptr;
    // The display types' frames, by tab index; each deletes itself with its window.
    std::vector<CFrameWnd*> m_vecDisplayTypeFrames;
    CVThreadAddObjects* m_pThreadAddObjects = nullptr;
    IVExecuteSessionThreadAddObjects m_ExecuteSessionThread;
    bool m_bClosing = false;
    bool m_bRemoving = false;
    bool m_bDestroying = false;
    bool m_bStopAsked = false;
    // The id of the running fill's messages; messages of an earlier fill are dropped.
    LPARAM m_lFillId = 0;
    std::uint32_t m_uiObjectsToAdd = 0;
    std::uint32_t m_uiObjectsAdded = 0;
    CBitmap m_bmpIcon;
    CImageList m_ilObjects;
    CImageList m_ilTabs;

    // ---- Controls of form 642 ----

    CVListCtrl m_lcObjects;
    CStatic m_stFrameTop;
    CStatic m_stFrameBottom;
    CStatic m_stStatus;
    CProgressCtrl m_pbProgress;
    CButton m_pbCancel;
    CStatic m_stNameLabel;
    CStatic m_stTypeLabel;
    CStatic m_stUUIDLabel;
    CStatic m_stName;
    CStatic m_stType;
    CEdit m_edUUID;
    CStatic m_stIcon;
    CTabCtrl m_tabDisplayTypes;
};
