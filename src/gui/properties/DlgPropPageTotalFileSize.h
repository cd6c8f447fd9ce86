#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/properties/PropPageTotalSizeTree.h"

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
        IDC_TC_LINKS = kez::properties::STotalSizeControls::IDC_TC_LINKS,
        IDC_CB_VIEW_BY = kez::properties::STotalSizeControls::IDC_CB_VIEW_BY,
        IDC_CB_SORT_BY = kez::properties::STotalSizeControls::IDC_CB_SORT_BY,
    };
    static constexpr UINT kTreeIcon = 671;
    static constexpr UINT kTimerBringToTop = 100;
    // The icon of a referenced object in the shared tree-icon list.
    static constexpr int kImageReference = kez::properties::kTotalSizeReferenceImage;
    // Name, type and size of each referenced object.
    static constexpr std::uint32_t kEnumRequest = 0x400046;
    static constexpr std::size_t kMaxEntries = kez::properties::kTotalSizeMaxEntries;
    // The limit the walks use (kMaxEntries unless a test sets a smaller one); answers the old one.
    static std::size_t SetEntryLimit(std::size_t limit);

    enum ESortMode : int
    {
        eSortByName = kez::properties::eTotalSizeSortByName,
        eSortBySize = kez::properties::eTotalSizeSortBySize,
        eSortByTypeAndName = kez::properties::eTotalSizeSortByTypeAndName,
        eSortByTypeAndSize = kez::properties::eTotalSizeSortByTypeAndSize,
    };

    using SReferenceEntry = kez::properties::STotalSizeEntry;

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

    CVTreeCtrlEx& GetTree() { return m_controls.tree; }
    CComboBox& GetViewBy() { return m_controls.viewBy; }
    CComboBox& GetSortBy() { return m_controls.sortBy; }
    const SReferenceEntry* GetRootEntry() const { return m_pRoot.get(); }
    std::uint64_t GetTotalSize() const { return m_view.GetTotalSize(); }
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
    void LoadReferences(CKezDbServer& server);
    static bool EnumReferencesCallback(const char* folderPath, const VDBFD* record, void* userData);
    void ViewByReference();
    void ViewBySize();
    void ShowTotal();
    int RootImage() const;

    std::unique_ptr<SReferenceEntry> m_pRoot;
    int m_nSortMode = eSortBySize;
    bool m_bTruncated = false;
    bool m_bActivated = false;
    std::size_t m_nEntries = 0;
    HWND m_hWndToTop = nullptr;
    // While loading: the references of one object as the enumeration reports them.
    std::vector<std::unique_ptr<SReferenceEntry>>* m_pCollecting = nullptr;
    unsigned short m_usServerId = 0;

    kez::properties::STotalSizeControls m_controls;
    kez::properties::CTotalSizeView m_view{m_controls.tree};
};
