#pragma once

// The "Add-ons" pane of the add-ons window: type and stage filters, the two create buttons and
// a tree of one server's add-on template groups (level 1), templates (level 2) and template
// entries (level 3), mirrored from the server's add-on caches and kept current by their change
// notifications. Every edit starts here and is written to the server only through the library's
// add-on calls; the tree itself changes when the notifications of that write come back. The
// kind of a tree item is its image index: 0 to 2 templates (by type), 3 entries, 4 groups.
// The first top-level item is the local group "<ungrouped>" (null id), which holds the
// templates of no known group and is never written. UI thread only.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateEntry.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiverWin.h"
#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiverWin.h"
#include "gui/addons/AddOnDlgMode.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CKezDbI;
class CMenu;
class CRow;
struct SUserTableDescription;

// What the tree tells the rest of the add-ons window. The window implements it; every call
// comes on the UI thread and its pointers are valid only during the call.
class IAddOnsInfoViewHost
{
public:
    virtual ~IAddOnsInfoViewHost() = default;

    // The "Properties" pane (CVAddOnsViewProperties::Update): a new template list of templ and a
    // new entry list of entry, each null for none; keepEntry and keepTemplate leave the list
    // shown so far in place instead. Null, null, false, false empties the pane.
    virtual void UpdateProperties(const CVQZTemplate* templ, const CVQZTemplateEntry* entry, bool keepEntry,
                                  bool keepTemplate) = 0;
    // The "XML" pane: whether "Show more human readable version" is checked (true when the
    // pane or its box is missing), and the text to show (empty for none).
    virtual bool IsXMLReadable() = 0;
    virtual void ShowXML(const std::wstring& xml) = 0;
    // The window's central view (CVAddOnsView::Build); null for no template.
    virtual void BuildMainView(const CVQZTemplate* templ, std::uint16_t serverId) = 0;
};

class CVAddOnsViewInfo : public CResizableFormView,
                         public CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin,
                         public CVQZServerDataAddOnTemplatesUpdateReceiverWin,
                         public ClipboardUtility::CKezDropable
{
public:
    using GroupKey = CVRowSysAddOnTemplateGroupPrimaryKey;
    using TemplateKey = CVRowSysAddOnTemplatePrimaryKey;

    static constexpr UINT IDD = 666;
    static constexpr int IDC_ST_FILTER_TYPE = 2843;
    static constexpr int IDC_CB_FILTER_TYPE = 2844;
    static constexpr int IDC_TC_ADDONS = 2845;
    static constexpr int IDC_ST_FILTER_STAGE = 2846;
    static constexpr int IDC_CB_FILTER_STAGE = 2847;
    static constexpr int IDC_PB_CREATE_ADDON = 3140;
    static constexpr int IDC_PB_CREATE_ADDON_GROUP = 3141;
    static constexpr int kFormWidth = 260;
    static constexpr int kFormHeight = 360;

    // Context menu (menu 635, first submenu) and its commands.
    static constexpr UINT IDR_MENU_ADDONS_VIEW_INFO = 635;
    static constexpr UINT ID_CREATE_ADDON = 33530;
    static constexpr UINT ID_CREATE_ADDON_GROUP = 33531;
    static constexpr UINT ID_ADD_ENTRY = 33532;
    static constexpr UINT ID_INSERT_ENTRY = 33533;
    static constexpr UINT ID_MOVE_ENTRY_DOWN = 33534;
    static constexpr UINT ID_MOVE_ENTRY_UP = 33535;
    static constexpr UINT ID_MOVE_ENTRY_TO_BOTTOM = 33536;
    static constexpr UINT ID_MOVE_ENTRY_TO_TOP = 33537;
    static constexpr UINT ID_RENAME = 33538;
    static constexpr UINT ID_REMOVE = 33539;
    static constexpr UINT ID_PUBLISH = 33540;
    static constexpr UINT ID_PROPERTIES = 33541;

    // Tree images; overlays 1 (published) and 2 (retired, imported, copied, from archive).
    enum EImage : int
    {
        eImageSystem = 0,
        eImageKez = 1,
        eImageUserDefined = 2,
        eImageEntry = 3,
        eImageGroup = 4,
        eImagePublished = 5,
        eImageOtherStage = 6,
    };
    enum EKind : std::uint32_t
    {
        eKindNone = 0,
        eKindGroup = 1,
        eKindTemplate = 2,
        eKindEntry = 3,
    };
    // The filter value of "ALL".
    static constexpr std::uint32_t kFilterAll = 9999;
    static const wchar_t* const kUngroupedName;

    // The code texts ("Unknown!" for any other value).
    static std::wstring GetTypeText(std::int32_t type);
    static std::wstring GetStageText(std::int32_t stage);
    static std::wstring GetDataTypeText(std::int32_t dataType);
    // The image of a template's type and the overlay (0 for none) of its stage.
    static int GetImageOfType(std::int32_t type);
    static UINT GetOverlayOfStage(std::int32_t stage);
    // Draft 0 gives mode 0; -1, 1, 2 and 3 mode 1; any other stage mode 2.
    static EAddOnDlgMode GetEditModeForStage(std::int32_t stage);

    CVAddOnsViewInfo();
    ~CVAddOnsViewInfo() override;
    CVAddOnsViewInfo(const CVAddOnsViewInfo&) = delete;
    CVAddOnsViewInfo& operator=(const CVAddOnsViewInfo&) = delete;

    // The window the tree reports to; not owned, null for none.
    void SetHost(IAddOnsInfoViewHost* host) { m_pHost = host; }
    IAddOnsInfoViewHost* GetHost() const { return m_pHost; }

    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shows the templates of a server (0 for none): moves the receivers, reloads both sets from
    // the server's caches and rebuilds the tree.
    void SetServer(std::uint16_t serverId);
    std::uint16_t GetServerId() const { return m_usServerId; }
    // Rebuilds the whole tree from the two sets.
    void Fill();
    // Resolves a tree item; every out argument may be null. False when the item is no item of
    // this view or a wanted value cannot be resolved.
    bool GetItemInfo(HTREEITEM item, std::uint32_t* kind, const CVQZTemplate** templ, const CVQZTemplateEntry** entry,
                     const CVQZTemplateGroup** group, HTREEITEM* groupItem, HTREEITEM* templateItem) const;
    // The next (or, with next false, the previous) sibling of an item; true only when it is a
    // group item, whose group is then given.
    bool GetSiblingGroup(HTREEITEM item, HTREEITEM* sibling, const CVQZTemplateGroup** group, bool next) const;
    // Refills the XML pane from the selected template.
    void ShowTemplateXML();

    // Type and stage filters as the combos choose them (no change for another value).
    void SetTypeFilter(std::uint32_t type);
    void SetStageFilter(std::uint32_t stage);
    std::uint32_t GetTypeFilter() const { return m_uiTypeFilter; }
    std::uint32_t GetStageFilter() const { return m_uiStageFilter; }
    static bool PassesFilters(const CVQZTemplate& templ, std::uint32_t typeFilter, std::uint32_t stageFilter);

    // ---- Editing ----

    // The context record: the object of the next command. False when the item does not resolve
    // (the record is then empty).
    bool FillContext(HTREEITEM item);
    void ClearContext();
    // Forgets what of the context record goes with a deleted item or its data.
    void ForgetContextData(HTREEITEM item, const void* data);
    std::uint32_t GetContextKind() const { return m_context.kind; }
    // Fills an empty popup with the context menu's items for the context record.
    void PrepareContextMenu(CMenu& popup);
    // The commands 33530 to 33541 on the context record.
    void OnCommandRange(UINT id);
    void OnBnClickedPbCreateAddOn();
    void OnBnClickedPbCreateAddOnGroup();
    // The removal rule of the Delete key and the remove command.
    bool MayRemoveContext() const;
    // Starts the label edit of an item (the tree asks the view first).
    bool EditLabel(HTREEITEM item);

    // Server operations; each borrows an execute session for its call and reports its own
    // failures. False (nothing written) without a server.
    bool AddTemplate(CVQZTemplate& templ);
    bool AddTemplateGroup(CVQZTemplateGroup& group);
    bool UpdateTemplate(const CVQZTemplate& templ);
    bool UpdateTemplateGroup(const std::vector<CVQZTemplateGroup>& groups);
    bool UpdateTemplateGroup(const CVQZTemplateGroup& group);
    void RemoveTemplate(const CUUID& templateId);
    void RemoveTemplateGroup(const CUUID& groupId);
    bool GetAssignedObjects(const CUUID& templateId, std::uint32_t& count);

    // ---- What the drop target uses ----

    CVTreeCtrl& GetTree() { return m_tree; }
    HTREEITEM FindTemplateItem(const CUUID& templateId) const;
    HTREEITEM FindGroupItem(const CUUID& groupId) const;
    const std::set<CVQZTemplateGroup>& GetAllGroups() const { return m_setAllGroups; }
    const std::set<CVQZTemplate>& GetAllTemplates() const { return m_setAllTemplates; }
    // The drag of an item: the row as the tree puts it on a drag (false, nothing made, when
    // the item cannot be dragged) and the drag itself.
    bool BuildDragRow(HTREEITEM item, std::unique_ptr<CRow>& row) const;
    bool StartDrag(HTREEITEM item);

    // The selection record's kind and objects (null for none).
    std::uint32_t GetSelectedKind() const { return m_selection.kind; }
    const CVQZTemplate* GetSelectedTemplate() const { return m_selection.templ; }
    const CVQZTemplateEntry* GetSelectedEntry() const { return m_selection.entry; }

    // Names as the tree shows them and as the library keeps them.
    static std::wstring ToTreeText(const std::string& name);
    static std::string ToLibraryText(const std::wstring& text);

protected:
    struct SSelection
    {
        std::uint32_t kind = eKindNone;
        const CVQZTemplateGroup* group = nullptr;
        const CVQZTemplate* templ = nullptr;
        const CVQZTemplateEntry* entry = nullptr;
        HTREEITEM groupItem = nullptr;
        HTREEITEM templateItem = nullptr;
        HTREEITEM entryItem = nullptr;
        std::string reselectEntryName;
    };
    struct SContext
    {
        HTREEITEM item = nullptr;
        HTREEITEM caretItem = nullptr;
        std::uint32_t kind = eKindNone;
        const CVQZTemplateGroup* group = nullptr;
        const CVQZTemplate* templ = nullptr;
        const CVQZTemplateEntry* entry = nullptr;
    };

    // The dialogs; each answers whether the user confirmed and then gives the edited object.
    // Tests replace them.
    virtual bool RunTemplateDialog(const CVQZTemplate& given, const std::set<std::wstring>& takenNames,
                                   CVQZTemplate& edited);
    virtual bool RunEntryDialog(EAddOnDlgMode mode, const std::wstring& templateName, const CVQZTemplateEntry& given,
                                const std::set<std::wstring>& takenNames, CVQZTemplateEntry& edited);
    virtual bool RunGroupDialog(const CVQZTemplateGroup& given, const std::set<std::wstring>& takenNames,
                                CVQZTemplateGroup& edited);
    // The message box of the view: the application's, answering the button.
    virtual int ShowMessage(const std::wstring& text, UINT type);
    // Shows the popup at the screen point; the chosen command (0 for none). Tests replace it.
    virtual UINT TrackContextMenu(CMenu& popup, CPoint screenPoint);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCbnSelchangeCbFilterType();
    void OnCbnSelchangeCbFilterStage();
    void OnTvnSelchanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTvnDeleteitem(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMDblclk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTvnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTvnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTvnBegindrag(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditLabel(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddOnTemplatesChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddOnTemplateGroupsChanged(WPARAM wParam, LPARAM lParam);

    // The receivers' tests: every kind of the shown server but two.
    bool IsVisible() override;
    bool WantsNameChange(const std::uint16_t& serverId, const GroupKey& key) override;
    bool WantsSortIDChange(const std::uint16_t& serverId, const GroupKey& key) override;
    bool WantsParentIDChange(const std::uint16_t& serverId, const GroupKey& key) override;
    bool WantsDeleted(const std::uint16_t& serverId, const GroupKey& key) override;
    bool WantsAdded(const std::uint16_t& serverId) override;
    bool WantsNameChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsSortIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsStageIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsTypeIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsModifiedByChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsModifiedAtChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsDataChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsGroupIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsAdvancedInfoChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsDeleted(const std::uint16_t& serverId, const Stage& stage, const TemplateKey& key) override;
    bool WantsAdded(const std::uint16_t& serverId, const Stage& stage) override;

    // The sets and the tree as they are; for tests and the bench of a view without a server.
    void ReplaceSets(std::uint16_t serverId, std::set<CVQZTemplateGroup> groups, std::set<CVQZTemplate> templates);

    DECLARE_MESSAGE_MAP()

private:
    bool IsShownServer(std::uint16_t serverId) const;
    void RegisterReceivers(std::uint16_t serverId);
    void UnregisterReceivers(std::uint16_t serverId);
    void ClearPanes();
    void TellSelectionToPanes(bool templateChanged);
    void ApplyFilterChange(bool typeFilter, std::uint32_t value);
    void FillFilterCombos();
    static void SelectComboValue(CComboBox& combo, std::uint32_t value);

    // Items; each answers the new item or null.
    HTREEITEM GetUngroupedItem() const;
    HTREEITEM InsertGroupItem(const CVQZTemplateGroup& group, bool sorted);
    HTREEITEM InsertTemplateItem(const CVQZTemplate& templ, bool sorted);
    bool InsertEntryItems(HTREEITEM templateItem, const CVQZTemplate& templ, const std::string* reselectName);
    HTREEITEM ParentItemOfTemplate(const CVQZTemplate& templ) const;
    // Where a template belongs among its parent's template children (TVI_FIRST or the item
    // it follows; TVI_LAST when unknown).
    HTREEITEM SortedPlaceOfTemplate(HTREEITEM parent, const CVQZTemplate& templ) const;
    HTREEITEM SortedPlaceOfGroup(const CUUID& groupId) const;
    void SetTemplateItemLook(HTREEITEM item, const CVQZTemplate& templ);
    // Moves an item with its subtree after insertAfter under parent; the new item.
    HTREEITEM MoveItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter);
    void RecordSubtree(HTREEITEM item);
    void ForgetSubtree(HTREEITEM item);
    void ReselectAfterMove(HTREEITEM newItem, bool onTemplate, const std::string* entryName, HTREEITEM fallback);
    void NarrowInPlace(bool typeFilter, std::uint32_t value);

    void HandleTemplateChange(const CVQZServerDataAddOnTemplatesUpdateReceiverWin::SMessageBase& message);
    void HandleTemplateAdded(const CVQZServerDataAddOnTemplatesUpdateReceiverWin::SMessageAdded& message);
    void HandleGroupChange(const CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::SMessageBase& message);
    void RepositionTemplateItem(HTREEITEM item, const CVQZTemplate& templ);
    void RepositionGroupItem(HTREEITEM item, const CVQZTemplateGroup& group);

    // Editing helpers.
    std::set<std::wstring> TemplateNames(const CUUID* skip) const;
    std::set<std::wstring> GroupNames(const CUUID* skip) const;
    static std::set<std::wstring> EntryNames(const CVQZTemplate& templ, const CUUID* skip);
    std::int32_t NextTemplateSortId(const CUUID& groupId) const;
    std::int32_t NextGroupSortId() const;
    // The name check of the add operations: true when no row of that name exists (or the
    // check cannot be made); else shows the message.
    bool CheckNameOnServer(const CKezDbI& session, const SUserTableDescription& table, std::uint32_t column,
                           const std::string& name, const std::wstring& takenText);
    // One library call on a session of the view's server: false, after telling the user, when no
    // session could be had (noSessionText) or the call failed (failureText and the call's error).
    using ServerCall = std::function<NVQZAddons::EVErrorCode(const CKezDbI*, CVDBConstants::DBERROR&)>;
    bool CallOnServer(const std::wstring& purpose, const std::wstring& noSessionText, const std::wstring& failureText,
                      const ServerCall& call);
    bool UpdateGroupsOnServer(const std::set<CVQZTemplateGroup>& groups, const std::wstring& purpose,
                              const std::wstring& noSessionText, const std::wstring& failureText);
    void DoCreateAddOn();
    void DoCreateAddOnGroup();
    void DoAddOrInsertEntry(bool insert);
    void DoMoveEntry(UINT id);
    void DoRemove();
    void DoPublish();
    void DoProperties();
    void FocusTree();
    void RestartLabelEdit(HTREEITEM item);
    bool EndLabelEdit(HTREEITEM item, const std::wstring* text);

    IAddOnsInfoViewHost* m_pHost = nullptr;
    std::uint16_t m_usServerId = 0;
    std::uint32_t m_uiTypeFilter = kFilterAll;
    std::uint32_t m_uiStageFilter = kFilterAll;
    std::set<CVQZTemplateGroup> m_setAllGroups;
    std::set<CVQZTemplate> m_setAllTemplates;
    std::map<CUUID, HTREEITEM> m_mapGroupItems;
    std::map<CUUID, HTREEITEM> m_mapTemplateItems;
    SSelection m_selection;
    SContext m_context;
    std::optional<std::wstring> m_pendingLabelText;
    bool m_bLabelEditOpen = false;
    bool m_bLabelEditConfirmed = false;
    bool m_bDeletingAll = false;
    bool m_bMoving = false;
    bool m_bClosing = false;

    CImageList m_images;
    std::map<UINT, std::unique_ptr<CBitmap>> m_mapCommandBitmaps;
    CStatic m_stFilterType;
    CComboBox m_cbFilterType;
    CStatic m_stFilterStage;
    CComboBox m_cbFilterStage;
    CButton m_pbCreateAddOn;
    CButton m_pbCreateAddOnGroup;
    CVTreeCtrl m_tree;
};
