#pragma once

#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <set>
#include <vector>

class CDlgPropPageKeywords;
class CKezDbServer;
class CMenu;
class CRow;

// The drop target of both keyword lists of the page: a drop on the assignable list removes
// the dragged keywords from the file, a drop on the assigned list adds them. Only keywords
// of the page's own server are taken; a drop never tells its source to delete anything.
class CKezDropTargetLcKeywordsBoth : public NVDragAndDropOptimize::CKezDropTargetCachedKezKeywords
{
public:
    explicit CKezDropTargetLcKeywordsBoth(bool bDropRemoves) : m_bDropRemoves(bDropRemoves) {}
    CKezDropTargetLcKeywordsBoth(const CKezDropTargetLcKeywordsBoth&) = default;
    CKezDropTargetLcKeywordsBoth& operator=(const CKezDropTargetLcKeywordsBoth&) = default;
    ~CKezDropTargetLcKeywordsBoth() override = default;

    // Always DROPEFFECT_NONE.
    DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    ClipboardUtility::CKezDropTarget* Clone() const override { return new CKezDropTargetLcKeywordsBoth(*this); }

    // Whether the drop on pWnd can be taken: pWnd is a list of a keywords page, the dragged
    // keywords come from the page's server, that server is connected and at least one row
    // was read. Both out pointers must be given and null; they receive the list and page.
    bool IsValid(CWnd* pWnd, COleDataObject* pDataObject, CVListCtrl** ppList, CDlgPropPageKeywords** ppPage);

    bool m_bDropRemoves;
};

// The "&Keywords" page of a single file: the keywords the file carries on the left, the
// keywords of its server that can still be assigned on the right (found by a pattern or
// "Show All"). Nothing is written before the sheet applies the page; then the whole set
// goes to the server in one call.
class CDlgPropPageKeywords : public CDlgPropertyPageBase, public ClipboardUtility::CKezDropable
{
public:
    // What an object may carry at most; the server refuses more too.
    static constexpr std::size_t kMaxKeywords = 20;

    enum : UINT
    {
        IDD = 107,
        IDI_TREE = 670,
        IDC_PB_ADD = 1042,
        IDC_PB_REMOVE = 1043,
        IDC_PB_REMOVE_ALL = 1044,
        IDC_LC_ASSIGNED = 1482,
        IDC_ST_KEYWORDS = 1483,
        IDC_LC_ASSIGNABLE = 1484,
        IDC_ST_ASSIGNABLE = 1485,
        IDC_ED_SEARCH = 1486,
        IDC_PB_SHOW_ALL = 1487,
        IDC_ST_COUNT = 1488,
        IDC_ST_SEPARATOR = 1891,
        // The context menus and their commands.
        IDR_MENU_ASSIGNED = 446,
        IDR_MENU_ASSIGNABLE = 447,
        ID_KEYWORDS_ADD = 33075,
        ID_KEYWORDS_REMOVE = 33076,
        ID_KEYWORDS_REMOVE_ALL = 33077,
    };

    explicit CDlgPropPageKeywords(CDlgPropertySheet* pSheet);
    ~CDlgPropPageKeywords() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;

    void OnPbAddKeywords();
    void OnPbRemoveKeywords();
    void OnPbRemoveAllKeywords();
    void OnPbGetAllKeywords();
    void OnChangeEdSearchKeywords();

    // Keywords dropped on the assigned list (added) or on the assignable list (removed).
    void OnAddKeywordsFromDragAndDrop(const std::vector<CRow*>& rows);
    void OnRemoveKeywordsFromDragAndDrop(const std::vector<CRow*>& rows);

    // The context menu of a list as a right click shows it, with its default item; false when
    // the list has no selection (no menu then).
    bool PrepareContextMenu(bool bAssignable, CMenu& menu, CMenu*& pPopup);

    bool AreAssignedKeywordsChanged() const;
    // The server id of the object the page describes; 0 when there is none.
    unsigned short GetObjectServerId() const;

    std::set<unsigned short> m_setLoadedKeywordIds;
    std::set<unsigned short> m_setAssignedKeywordIds;
    std::set<unsigned short> m_setOfferedKeywordIds;

    SPropPageHeader m_header;
    CStatic m_stSeparator;
    CPropLabel m_stKeywords;
    CStatic m_stCount;
    CVListCtrl m_LcAssignedKeywords{true};
    CButton m_PbAdd;
    CButton m_PbRemove;
    CButton m_PbRemoveAll;
    CEdit m_EdSearch;
    CButton m_PbShowAll;
    CStatic m_stAssignable;
    CVListCtrl m_LcAssignableKeywords{true};

protected:
    void OnDestroy();
    void OnClickLcAssignableKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickLcAssignedKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcAssignableKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcAssignedKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcAssignableKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcAssignedKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBegindragLcAssignableKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBegindragLcAssignedKeywords(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void PrepareAssignedKeywordsTable();
    void PrepareAssignableKeywordsTable();
    void GetAssignedKeywords();
    void PostAddKeywords();
    void PostRemoveKeywords();
    void AfterMove();
    void ShowCount();
    void SetKeywordsLabelColor(COLORREF color);
    void RightClick(bool bAssignable);
    void BeginDrag(CVListCtrl& list);
    // The connection of the object's server; null after "The server is not available
    // anymore!" was shown with the box type.
    CKezDbServer* GetServerOrSay(UINT nType) const;

    bool m_bFirstSetActive = true;
};
