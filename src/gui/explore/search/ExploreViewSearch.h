#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiverWin.h"
#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiverWin.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/CheckComboBox.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/SearchAddOnsSeam.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CCmdUI;
class CKezDbServer;
class CVExploreFrame;
class CVExploreToolBarSearch;
class CVExploreView;
class CVThreadManagerServerSearches;
struct SDeployTaskSearchCriteria;
struct VDBFD;

// The explorer's search form, the view in the search pane below the search toolbar: which
// servers to search, a start folder, object types, advanced properties, keywords,
// references and add-on values. It builds one search filter per server and runs the
// searches. GUI thread only.
class CVExploreViewSearch : public CVViewWithMasterFrameBase<CVExploreFrame, CVExploreView>,
                            public CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin,
                            public CVQZServerDataAddOnTemplatesUpdateReceiverWin,
                            public ClipboardUtility::CKezDropable,
                            public kez::explore::ISearchRunReceiver
{
    DECLARE_DYNCREATE(CVExploreViewSearch)
    friend class CVExploreViewSearchTestAccess;

public:
    static constexpr UINT IDD = 641;
    // The template's size in dialog units.
    static constexpr int kTemplateWidth = 168;
    static constexpr int kTemplateHeight = 852;
    // The narrowest the form lays out to its pane; a narrower pane scrolls it.
    static constexpr int kNarrowestWidth = 150;

    // Control ids of template 641.
    enum EControlId : UINT
    {
        kIdStType = 2915,
        kIdCcbType = 2916,
        kIdStWhere = 2914,
        kIdCbWhere = 2967,
        kIdGbSelectedServersOnly = 2917,
        kIdCbUseSelectedServersOnly = 2918,
        kIdStSelectedServersOnly = 3003,
        kIdPbExpandSelectedServersOnly = 3002,
        kIdLcServers = 2919,
        kIdGbSearchInFolder = 2951,
        kIdCbUseSearchInFolder = 2950,
        kIdStSearchInFolder = 3008,
        kIdPbExpandSearchInFolder = 3004,
        kIdTcFolders = 2952,
        kIdCbSearchInSubfolders = 2953,
        kIdGbMoreProperties = 2920,
        kIdCbUseMoreProperties = 2921,
        kIdStMoreProperties = 3009,
        kIdPbExpandMoreProperties = 3005,
        kIdStSize = 2927,
        kIdCbSize = 2928,
        kIdEdSize1 = 2929,
        kIdSpSize1 = 2930,
        kIdStSizeAnd = 2931,
        kIdEdSize2 = 2932,
        kIdSpSize2 = 2933,
        kIdStCreateDate = 2922,
        kIdCbCreateDate = 2923,
        kIdDpCreateDate1 = 2924,
        kIdStCreateDateAnd = 2925,
        kIdDpCreateDate2 = 2926,
        kIdStModifyDate = 2934,
        kIdCbModifyDate = 2935,
        kIdDpModifyDate1 = 2936,
        kIdStModifyDateAnd = 2937,
        kIdDpModifyDate2 = 2938,
        kIdStExpDate = 3760,
        kIdCbExpDate = 3761,
        kIdDpExpDate1 = 3762,
        kIdStExpDateAnd = 3763,
        kIdDpExpDate2 = 3764,
        kIdCbUseGroups = 2943,
        kIdStOwnedBy = 2944,
        kIdCbOwnedBy = 2945,
        kIdStModifiedBy = 2946,
        kIdCbModifiedBy = 2947,
        kIdStCheckedOutBy = 2948,
        kIdCbCheckedOutBy = 2949,
        kIdCbSearchByAccessRights = 2939,
        kIdCbUserWrite = 2940,
        kIdCbGroupWrite = 2941,
        kIdCbWorldWrite = 2942,
        kIdGbSearchByKeywords = 2955,
        kIdCbUseSearchByKeywords = 2954,
        kIdStSearchByKeywords = 3010,
        kIdPbExpandSearchByKeywords = 3006,
        kIdEdKeywordSearch = 2956,
        kIdLcKeywords = 2957,
        kIdCbSearchByAllKeywords = 2958,
        kIdGbSearchByReferences = 2960,
        kIdCbUseSearchByReferences = 2959,
        kIdStSearchByReferences = 3011,
        kIdPbExpandSearchByReferences = 3007,
        kIdLcReferences = 2961,
        kIdCbSearchByAllReferences = 2962,
        kIdCbSearchByReferenced = 2963,
        kIdPbRemoveAllReferences = 2964,
        kIdGbSearchInAddOns = 2965,
        kIdCbUseSearchInAddOns = 2966,
        kIdStSearchInAddOns = 3013,
        kIdPbExpandSearchInAddOns = 3012,
        kIdAddOnsCtrl = 5013,
    };

    // The servers list's notification of a changed check mark.
    static constexpr int kNotifyServerCheckChanged = -197;
    // Client-library feature of a free-text search.
    static constexpr int kFeatureFreeText = 6;
    // Background of a server row that cannot search free text.
    static constexpr COLORREF kUnsupportedServerBackground = 0x0000FF;
    // Size modes, date modes and reference directions (item data of their combos).
    enum ESizeMode : std::uint32_t
    {
        eSizeAny = 0,
        eSizeAtLeast = 1,
        eSizeAtMost = 2,
        eSizeBetween = 3,
    };
    enum EDateMode : std::uint32_t
    {
        eDateAnytime = 0,
        eDateFrom = 1,
        eDateUntil = 2,
        eDateBetween = 3,
    };
    enum EReferenceDirection : std::uint32_t
    {
        eReferenceUses = 1,
        eReferenceUsedBy = 2,
    };
    // The type id of "Any type".
    static constexpr std::uint32_t kAnyType = 0;

    // The receiver of the servers' file and folder changes, for the folder tree: it wants
    // notification kinds 100 to 103 and 129.
    class CVUpdateReceiver : public IVUpdateInDBEngineReceiverWin
    {
    public:
        CVUpdateReceiver(HWND& ownerWindow, CVExploreViewSearch* form);
        bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;

    private:
        CVExploreViewSearch* m_pForm;
    };

    // The drop target of the references list: files of the form's server.
    class CKezDropTargetLcReferences : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
    {
    public:
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        ClipboardUtility::CKezDropTarget* Clone() const override { return new CKezDropTargetLcReferences(*this); }
    };

    CVExploreViewSearch();
    ~CVExploreViewSearch() override;

    // The search form of the explore frame's search pane; null when a link is missing or the
    // pane has not made it yet (it makes it when it is first shown).
    static CVExploreViewSearch* GetFromExploreFrame(CVExploreFrame* frame);
    // The same, made first when the pane has not made it yet.
    static CVExploreViewSearch* MakeInExploreFrame(CVExploreFrame* frame);
    // The explore frame around the search pane. The form sits in the search frame inside the
    // pane's view, one frame deeper than the pane views the base looks through; a floating
    // pane has a frame of its own, and the main window's explore frame counts then.
    CVExploreFrame* GetMasterFrame();

    // ---- The form: window, groups, enabling, servers, criteria rows, filter ----

    // Adds the server's row; false when it was not appended.
    bool AddServer(CKezDbServer& server);
    // Stops the server's search and removes its row.
    void RemoveServer(std::uint16_t serverId);
    // Recomputes the form's server and the enabling of the groups.
    void UpdateControls();
    void UpdateAdvancedPropertiesControls();
    // The search toolbar's type changed (free text or name).
    void OnSearchTypeChanged();
    void SetSearchTypeControls(bool freeText);

    // The ids of the included and excluded types; answers the number of included ids.
    int GetTypeSelection(std::vector<std::uint32_t>& included, std::vector<std::uint32_t>& excluded) const;
    // The number of servers a search would run on (0, 1, or 2 for two or more; with
    // countAll the full number), with the free-text flag, the one server's id (0 unless
    // exactly one), whether only checked servers count and the number of rows.
    int CountServersToSearch(bool* freeText, std::uint16_t* formServerId, bool* checkedOnly, int* rowCount,
                             bool countAll = false) const;

    // What the filter of one server needs beyond the filter: the start folder, and the
    // budget questions asked while it was filled.
    struct SServerFilterInput
    {
        // The search toolbar's text, already limited to its length.
        std::wstring text;
        bool freeText = false;
        int serverCount = 0;
        // The add-on attribute text when the add-ons group is used.
        std::string attribute;
    };
    struct SServerFilterOutcome
    {
        bool hasStartFolder = false;
        CUUID startFolder;
        bool recursive = false;
        // The selected folder item has no row: no filter for this or any further server.
        bool stopAll = false;
        // A keyword or reference did not fit and the user answered No.
        bool abandoned = false;
        // The questions asked because a keyword or a reference did not fit.
        bool keywordQuestionAsked = false;
        bool referenceQuestionAsked = false;
    };
    // Fills the filter of one server from the form's criteria; asks the budget questions.
    // False when the start must end (stopAll or abandoned).
    bool BuildServerFilter(const SServerFilterInput& input, CVDBSearchEx::FILTER& filter,
                           SServerFilterOutcome& outcome);
    // The text limit: a text of 245 characters or more asks whether to go on with the
    // first 245. False when the user answered No (text unchanged); Yes cuts the text.
    static bool LimitSearchText(std::wstring& text, CWnd* parent);
    // The criteria record of a search-based deploy task; may warn about the types.
    void GetDeployTaskSearchCriteria(SDeployTaskSearchCriteria& criteria);

    // The search toolbar of the search frame; null without one.
    CVExploreToolBarSearch* GetSearchToolBar() const;
    bool IsFreeTextSearch() const;
    std::wstring GetSearchText() const;

    // The group queries: a group is used when its use box is enabled and checked.
    bool IsSelectedServersOnlyUsed() const { return IsUsed(m_CbUseSelectedServersOnly); }
    bool IsSearchInFolderUsed() const { return IsUsed(m_CbUseSearchInFolder); }
    bool IsMorePropertiesUsed() const { return IsUsed(m_CbUseMoreProperties); }
    bool IsSearchByKeywordsUsed() const { return IsUsed(m_CbUseSearchByKeywords); }
    bool IsSearchByReferencesUsed() const { return IsUsed(m_CbUseSearchByReferences); }
    bool IsSearchInAddOnsUsed() const { return IsUsed(m_CbUseSearchInAddOns); }
    bool IsSearchByAllKeywords() const { return m_CbSearchByAllKeywords.GetCheck() == BST_CHECKED; }
    bool IsSearchByAllReferences() const { return m_CbSearchByAllReferences.GetCheck() == BST_CHECKED; }
    bool IsSearchInSubfolders() const { return m_CbSearchInSubfolders.GetCheck() == BST_CHECKED; }
    bool IsUseGroups() const { return m_CbUseGroups.GetCheck() == BST_CHECKED; }
    bool IsSearchByAccessRights() const { return m_CbSearchByAccessRights.GetCheck() == BST_CHECKED; }
    bool IsReferenceDirectionUses() const;
    std::uint16_t GetFormServerId() const { return m_usServerId; }
    std::uint16_t GetPreviousFormServerId() const { return m_usPreviousServerId; }
    const std::map<std::wstring, std::uint32_t>& GetTypeMap() const { return m_mapTypes; }

    // The postponement flags of updates during logins and logouts, for the search pane.
    bool IsUpdatePostponedByLogin() const { return m_bUpdatePostponedByLogin; }
    bool IsUpdatePostponedByLogout() const { return m_bUpdatePostponedByLogout; }
    void ClearUpdatePostponedByLogin() { m_bUpdatePostponedByLogin = false; }
    void ClearUpdatePostponedByLogout() { m_bUpdatePostponedByLogout = false; }

    // ---- The lists: folder tree, keywords, references, add-ons ----

    void FillTcFolders(HTREEITEM parent);
    bool InsertTcFoldersItem(HTREEITEM parent, const VDBFD& record, bool expandParent);
    void ClearTcFolders();
    void RefreshTcFolders();
    bool SelectServerAndFolder(const CUUID& folder);
    void OnKeywordSearchChanged();
    void FillAddOnsCtrl(bool noWaitCursor);
    void OnAddOnsCtrlHeightChanged();
    // popup: 0 references, 1 folders.
    void ShowContextMenu(int popup, CPoint point, bool inScreen);
    // The references list's two layouts.
    bool IsReferencesHintLayout() const;
    void SetReferencesHintLayout();
    // The add-on receivers leave the server's data.
    void UnregisterAddOnReceivers(std::uint16_t serverId);
    // Both add-on receivers: visible while the form's window is.
    bool IsVisible() override;

    // The wanted tests of the add-on receivers: changes of the form's server; of templates
    // only those that are not drafts (stage 0).
    using GroupKey = CVQZServerDataAddOnTemplateGroupsUpdateReceiver::CKey;
    using TemplateKey = CVQZServerDataAddOnTemplatesUpdateReceiver::CKey;
    using Stage = CVQZServerDataAddOnTemplatesUpdateReceiver::Stage;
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

    // ---- The search run ----

    void StartSearch();
    void RequestSearch();
    void StopSearch();
    void OnServerSearchDone(std::uint16_t serverId, std::uint32_t value) override;
    void OnServerSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t error) override;
    // serverId 255: all servers; a null folder: none.
    void PrepareSearch(std::uint16_t serverId, const CUUID& folder, const std::wstring& text, bool start,
                       HWND focusWindow);
    void SetFocusToSearchText();
    void SetFreeTextSearch(bool freeText);
    void ShowSearchButtonIdle();
    void ShowSearchButtonRunning();
    bool IsSearchRunning() const { return m_bRunning; }
    bool IsSearchStopping() const { return m_bStopping; }
    CVThreadManagerServerSearches* GetThreadManager() const { return m_pThreadManager; }
    // Makes the thread manager when there is none; false when that fails.
    bool CreateThreadManager();
    // Stops and awaits every search thread and deletes the thread manager.
    void DeleteThreadManager();
    // Stops and awaits the search thread of the server, if one runs.
    void StopServerSearch(std::uint16_t serverId);

protected:
    // ---- The form ----

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual BOOL OnInitDialog();
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);

    // Makes the controls of template 641 at their places.
    bool CreateControls();
    void SetupAnchors();
    void FillTypeMap();
    void FillSizeCombo();
    void FillDateCombo(CComboBox& combo);
    void FillWhereCombo();
    void FillTypeCombo();
    void ResetTypeCombo();

    static bool IsUsed(const CCheckButton& useBox);
    // The use box's caption: orange while the group is used.
    void UpdateCaption(const CCheckButton& useBox, CColorCtrl<CStatic>& caption);
    // The height change of expanding a group.
    int GetGroupHeight(UINT expandButtonId) const;
    // Grows the group box and the form's scroll height by diff; the controls below the
    // group box move.
    void ResizeGroupBox(CWnd& groupBox, int diff);
    void MoveControlsBelow(const CWnd& groupBox, int diff);
    void MoveControlVertically(CWnd& control, int diff);
    // Expands or collapses the group of the expand button as its check says.
    void ApplyExpandButton(UINT expandButtonId);
    void SetExpanded(CCheckButton& expandButton, bool expanded);
    void ShowGroupContent(UINT expandButtonId, bool show);
    void ApplyUseBox(UINT useBoxId);
    // Enables a group's box, use box and caption.
    void EnableGroup(CWnd& groupBox, CCheckButton& useBox, CColorCtrl<CStatic>& caption, bool enable);
    void EnableSizeRow(bool active);
    void EnableDateRow(CComboBox& mode, CColorCtrl<CStatic>& label, CDateTimeCtrl& first, CWnd& andLabel,
                       CDateTimeCtrl& second, bool active);
    void ApplySizeMode();
    void ApplyDateMode(CComboBox& mode, CColorCtrl<CStatic>& label, CDateTimeCtrl& first, CWnd& andLabel,
                       CDateTimeCtrl& second, int rowHeight);
    void ApplyAccessRights();
    void ValidateSizeEdit(CEdit& edit, std::uint32_t& lastValue);
    void NormaliseSizeFromFirst();
    void NormaliseSizeFromSecond();
    void FillOwnerCombos();
    void FillOwnerCombosWithUsers();
    void FillOwnerCombosWithGroups();
    void UpdateOwnerLabel(CComboBox& combo, CColorCtrl<CStatic>& label);
    // Marks the server row red and unchecked, or removes the red, by its free-text support.
    bool ApplyFreeTextSupport(int row, bool freeText);
    static bool SupportsFreeText(const CKezDbServer* server);
    static bool SupportsFreeText(const DBVERSION& version);
    CKezDbServer* GetFormServer() const;
    // The file and folder receiver leaves every listed server.
    void UnregisterUpdateReceiver();

    void OnClickedUseSelectedServersOnly();
    void OnClickedUseSearchInFolder();
    void OnClickedUseMoreProperties();
    void OnClickedUseSearchByKeywords();
    void OnClickedUseSearchByReferences();
    void OnClickedUseSearchInAddOns();
    void OnClickedExpandSelectedServersOnly();
    void OnClickedExpandSearchInFolder();
    void OnClickedExpandMoreProperties();
    void OnClickedExpandSearchByKeywords();
    void OnClickedExpandSearchByReferences();
    void OnClickedExpandSearchInAddOns();
    void OnClickedSearchByAccessRights();
    void OnClickedUseGroups();
    void OnSelChangeType();
    void OnSelChangeWhere();
    void OnSelChangeSize();
    void OnSelChangeCreateDate();
    void OnSelChangeModifyDate();
    void OnSelChangeExpDate();
    void OnSelChangeOwnedBy();
    void OnSelChangeModifiedBy();
    void OnSelChangeCheckedOutBy();
    void OnChangeSize1();
    void OnChangeSize2();
    void OnKillFocusSize1();
    void OnKillFocusSize2();
    void OnDateTimeChangeCreateDate1(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDateTimeChangeCreateDate2(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDateTimeChangeModifyDate1(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDateTimeChangeModifyDate2(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDateTimeChangeExpDate1(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDateTimeChangeExpDate2(NMHDR* pNMHDR, LRESULT* pResult);
    void OnServerCheckChanged(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnAttachServer(WPARAM wParam, LPARAM lParam);

    // ---- The lists ----

    void OnItemExpandingTcFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteItemTcFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeyDownTcFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRClickTcFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginDragLcKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginRDragLcKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRClickLcReferences(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClkLcReferences(NMHDR* pNMHDR, LRESULT* pResult);
    void OnChangeKeywordSearch();
    void OnClickedRemoveAllReferences();
    // Menu 305.
    void OnUpdatePopupCommand(CCmdUI* pCmdUI);
    void OnReferencesRemoveSelected();
    void OnReferencesOpenInExplorer();
    void OnReferencesProperties();
    void OnFoldersProperties();
    void OnFoldersRefresh();
    LRESULT OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddOnTemplatesChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddOnTemplateGroupsChanged(WPARAM wParam, LPARAM lParam);
    bool IsAddOnsChangeWanted(std::uint16_t serverId, std::int32_t stage, bool isTemplate) const;
    // Refills the add-ons control after a server's change unless the user checked or
    // expanded an entry.
    void RefillAddOnsCtrlAfterChange();

    DECLARE_MESSAGE_MAP()

    // ---- Controls of template 641, top to bottom ----

    CColorCtrl<CStatic> m_StType;
    CCheckComboBox m_ccbType;
    CColorCtrl<CStatic> m_stWhere;
    CComboBox m_cbWhere;
    kez::preferences::CGroupBox m_GbSelectedServersOnly;
    CCheckButton m_CbUseSelectedServersOnly;
    CColorCtrl<CStatic> m_StSelectedServersOnly;
    CCheckButton m_PbExpandSelectedServersOnly;
    CVListCtrl m_LcServers;
    kez::preferences::CGroupBox m_GbSearchInFolder;
    CCheckButton m_CbUseSearchInFolder;
    CColorCtrl<CStatic> m_StSearchInFolder;
    CCheckButton m_PbExpandSearchInFolder;
    CVTreeCtrlEx m_TcFolders;
    CCheckButton m_CbSearchInSubfolders;
    kez::preferences::CGroupBox m_GbMoreProperties;
    CCheckButton m_CbUseMoreProperties;
    CColorCtrl<CStatic> m_StMoreProperties;
    CCheckButton m_PbExpandMoreProperties;
    CColorCtrl<CStatic> m_StSize;
    CComboBox m_CbSize;
    CEdit m_EdSize1;
    CSpinButtonCtrl m_SpSize1;
    CStatic m_StSizeAnd;
    CEdit m_EdSize2;
    CSpinButtonCtrl m_SpSize2;
    CColorCtrl<CStatic> m_StCreateDate;
    CComboBox m_CbCreateDate;
    CDateTimeCtrl m_DpCreateDate1;
    CStatic m_StCreateDateAnd;
    CDateTimeCtrl m_DpCreateDate2;
    CColorCtrl<CStatic> m_StModifyDate;
    CComboBox m_CbModifyDate;
    CDateTimeCtrl m_DpModifyDate1;
    CStatic m_StModifyDateAnd;
    CDateTimeCtrl m_DpModifyDate2;
    CColorCtrl<CStatic> m_stExpDate;
    CComboBox m_cbExpDate;
    CDateTimeCtrl m_dpExpDate1;
    CStatic m_stExpDateAnd;
    CDateTimeCtrl m_dpExpDate2;
    CCheckButton m_CbUseGroups;
    CColorCtrl<CStatic> m_StOwnedBy;
    CComboBox m_CbOwnedBy;
    CColorCtrl<CStatic> m_StModifiedBy;
    CComboBox m_CbModifiedBy;
    CColorCtrl<CStatic> m_StCheckedOutBy;
    CComboBox m_CbCheckedOutBy;
    CCheckButton m_CbSearchByAccessRights;
    CCheckButton m_CbUserWrite;
    CCheckButton m_CbGroupWrite;
    CCheckButton m_CbWorldWrite;
    kez::preferences::CGroupBox m_GbSearchByKeywords;
    CCheckButton m_CbUseSearchByKeywords;
    CColorCtrl<CStatic> m_StSearchByKeywords;
    CCheckButton m_PbExpandSearchByKeywords;
    CEdit m_EdKeywordSearch;
    CVListCtrl m_LcKeywords;
    CCheckButton m_CbSearchByAllKeywords;
    kez::preferences::CGroupBox m_GbSearchByReferences;
    CCheckButton m_CbUseSearchByReferences;
    CColorCtrl<CStatic> m_StSearchByReferences;
    CCheckButton m_PbExpandSearchByReferences;
    CVListCtrl m_LcReferences;
    CCheckButton m_CbSearchByAllReferences;
    CComboBox m_CbSearchByReferenced;
    CButton m_PbRemoveAllReferences;
    kez::preferences::CGroupBox m_GbSearchInAddOns;
    CCheckButton m_CbUseSearchInAddOns;
    CColorCtrl<CStatic> m_StSearchInAddOns;
    CCheckButton m_PbExpandSearchInAddOns;
    // Made at run time inside the add-ons group.
    std::unique_ptr<kez::search::ISearchAddOnsCtrl> m_AddOnsCtrl;

    // ---- Member data of the form ----

    // Folder-tree items by their folder's UUID.
    std::map<CUUID, HTREEITEM> m_mapFolders;
    // Type names of the type combo and their object type ids.
    std::map<std::wstring, std::uint32_t> m_mapTypes;
    // Measured heights: the advanced group's content, the second size row, the second
    // rows of the creation, modification and expiration dates, the access-rights row.
    std::uint32_t m_uiHeightMoreProperties = 0;
    std::uint32_t m_uiHeightSize2 = 0;
    std::uint32_t m_uiHeightCreateDate2 = 0;
    std::uint32_t m_uiHeightModifyDate2 = 0;
    std::uint32_t m_uiHeightExpDate2 = 0;
    std::uint32_t m_uiHeightAccessRights = 0;
    // The size fields' last accepted values.
    std::uint32_t m_uiLastSize1 = 0;
    std::uint32_t m_uiLastSize2 = 1;
    // The form's server (0: none or several) and the one before.
    std::uint16_t m_usServerId = 0;
    std::uint16_t m_usPreviousServerId = 0;

    // ---- Member data of the search run ----

    CVThreadManagerServerSearches* m_pThreadManager = nullptr;
    std::set<std::uint16_t> m_setAwaitingDone;
    std::set<std::uint16_t> m_setAwaitingFinished;
    HWND m_hFocusWindow = nullptr;
    bool m_bRunning = false;
    bool m_bStopping = false;
    bool m_bRestartRequested = false;
    // The start switched the main result pane out of auto-hide.
    bool m_bAutoHideSwitchedOff = false;

    // ---- Member data of the form ----

    bool m_bUpdatePostponedByLogin = false;
    bool m_bUpdatePostponedByLogout = false;
    // The type selection before the last change: included and excluded ids.
    std::vector<std::uint32_t> m_vecPreviousIncluded{kAnyType};
    std::vector<std::uint32_t> m_vecPreviousExcluded;

    // ---- Member data of the lists ----

    std::unique_ptr<CVUpdateReceiver> m_pUpdateReceiver;
};
