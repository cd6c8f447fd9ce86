#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMenu;
class CVDBFile;
struct VDBFD;

// "&Total size": the storage the object needs with everything it references, recursively.
// The reference tree is loaded once, depth first, and shown either as that tree ("View by
// references") or as a flat list of every object ("View by size"); the total counts each
// distinct object once. A reference back to an object already on its path is shown marked
// and not followed; loading stops at kMaxEntries entries so that a densely cross-referenced
// scene cannot hang the page.
class CDlgPropPageTotalFileSize : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 296,
        IDC_TC_LINKS = 1349,
        IDC_ST_TOTAL_LABEL = 1350,
        IDC_ST_TOTAL = 1359,
        IDC_CB_VIEW_BY = 1888,
        IDC_CB_SORT_BY = 1889,
        IDC_ST_SEPARATOR = 1890,
    };
    static constexpr UINT kTreeIcon = 671;
    static constexpr UINT kTimerBringToTop = 100;
    // The icon of a referenced object in the shared tree-icon list.
    static constexpr int kImageReference = 36;
    // Name, type and size of each referenced object.
    static constexpr std::uint32_t kEnumRequest = 0x400046;
    static constexpr std::size_t kMaxEntries = 20000;
    // The limit the walks use (kMaxEntries unless a test sets a smaller one); answers the old one.
    static std::size_t SetEntryLimit(std::size_t limit);

    enum ESortMode : int
    {
        eSortByName = 1,
        eSortBySize = 2,
        eSortByTypeAndName = 3,
        eSortByTypeAndSize = 4,
    };

    struct SReferenceEntry
    {
        CUUID uuid;
        std::wstring typeName;
        std::wstring name;
        std::uint64_t size = 0;
        // A reference back to an object on the path to this one: shown, not followed.
        bool circular = false;
        std::vector<std::unique_ptr<SReferenceEntry>> children;
    };

    explicit CDlgPropPageTotalFileSize(CDlgPropertySheet* pSheet);
    ~CDlgPropPageTotalFileSize() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnCbnSelchangeCbViewBy();
    void OnCbnSelchangeCbSortBy();
    void OnPopupProperties();
    void OnPopupOpenInExplorer();
    // The context menu of the item; false when the item gets none.
    bool BuildContextMenu(CMenu& menu, HTREEITEM hItem);

    // Whether a sorts before b in the mode (equal entries keep the order found).
    static bool IsBefore(int mode, const SReferenceEntry& a, const SReferenceEntry& b);

    CVTreeCtrlEx& GetTree() { return m_tree; }
    CComboBox& GetViewBy() { return m_cbViewBy; }
    CComboBox& GetSortBy() { return m_cbSortBy; }
    const SReferenceEntry* GetRootEntry() const { return m_pRoot.get(); }
    std::uint64_t GetTotalSize() const { return m_ui64TotalSize; }
    std::wstring GetTotalText() const;
    bool IsTruncated() const { return m_bTruncated; }
    int GetSortMode() const { return m_nSortMode; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnRclickTcLinks(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTcLinks(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void LoadReferences(CKezDbServer& server);
    static bool EnumReferencesCallback(const char* folderPath, const VDBFD* record, void* userData);
    void ViewByReference();
    void ViewBySize();
    void FillTreeForViewByReference(const SReferenceEntry& entry, HTREEITEM hParent, bool top);
    void FillTreeForViewBySizeRecursive(const SReferenceEntry& entry, std::vector<const SReferenceEntry*>& all);
    HTREEITEM InsertTreeEntry(HTREEITEM hParent, const SReferenceEntry& entry, int image, bool rootOfFlatView,
                              bool flatView);
    void ShowTotal();
    const SReferenceEntry* GetSelectedEntry() const;

    std::unique_ptr<SReferenceEntry> m_pRoot;
    std::uint64_t m_ui64TotalSize = 0;
    std::set<CUUID> m_setShown;
    int m_nSortMode = eSortBySize;
    bool m_bTruncated = false;
    bool m_bActivated = false;
    bool m_bTotalComputed = false;
    std::size_t m_nEntries = 0;
    HWND m_hWndToTop = nullptr;
    // While loading: the references of one object as the enumeration reports them.
    std::vector<std::unique_ptr<SReferenceEntry>>* m_pCollecting = nullptr;
    unsigned short m_usServerId = 0;

    SPropPageHeader m_header;
    CComboBox m_cbViewBy;
    CComboBox m_cbSortBy;
    CVTreeCtrlEx m_tree;
    CPropLabel m_stTotalLabel;
    CStatic m_stTotal;
    CStatic m_stSeparator;
};
