#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <map>
#include <string>

class CKezDbI;
class CMenu;

// "&Duplicates": the other objects of the object's server whose checksum equals its own,
// grouped by object type under the object, each type node counting its duplicates. From a
// duplicate: its properties, or its folder in the explorer.
class CDlgPropPageDuplicates : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 213,
        IDC_TC_DUPLICATES = 1167,
        IDC_ST_SEPARATOR = 1894,
    };
    static constexpr UINT kTreeIcon = 673;
    static constexpr UINT kTimerBringToTop = 100;
    // The icon of a duplicate in the shared tree-icon list.
    static constexpr int kImageDuplicate = 38;

    explicit CDlgPropPageDuplicates(CDlgPropertySheet* pSheet);
    ~CDlgPropPageDuplicates() override;

    // Whether the object has any duplicate on the connection; false without one.
    static bool DoesAtLeastOneDuplicateExist(const CKezDbI* db, const CUUID& uuid);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnPopupProperties();
    void OnPopupOpenInExplorer();
    // The context menu of the item; false when the item gets none (not a duplicate).
    bool BuildContextMenu(CMenu& menu, HTREEITEM hItem);

    CVTreeCtrl& GetTree() { return m_tree; }
    // The duplicate an item shows; null for the object and the type nodes.
    const CUUID* GetDuplicateOf(HTREEITEM hItem) const;

protected:
    void OnTimer(UINT_PTR nIDEvent);
    void OnRclickTcDuplicates(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTcDuplicates(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void GetTypes();
    void LoadDuplicates();

    std::map<unsigned short, std::wstring> m_mapTypes;
    std::map<HTREEITEM, CUUID> m_mapItems;
    HWND m_hWndToTop = nullptr;
    bool m_bActivated = false;

    SPropPageHeader m_header;
    CVTreeCtrl m_tree;
    CStatic m_stSeparator;
};
