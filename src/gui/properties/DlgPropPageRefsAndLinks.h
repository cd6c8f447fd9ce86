#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/properties/PropPageLinksTree.h"

#include <cstdint>
#include <map>
#include <string>

class CMenu;
struct VDBFD;

// The "&References and links" page of a single file: a tree of what the file references,
// where it is linked, and, for every object further down, its own references, folder links
// and file links. Each level is read from the server when its entry is first opened. A
// reference back to the file through references only is marked circular and not followed
// on its own. The page only reads.
class CDlgPropPageRefsAndLinks : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 106,
        IDI_TREE = 669,
        IDC_TC_LINKS = kez::properties::SLinksPageControls::IDC_TC_LINKS,
        IDC_ST_SEPARATOR = kez::properties::SLinksPageControls::IDC_ST_SEPARATOR,
        IDR_MENU_LINKS = 215,
        ID_POPUP_PROPERTIES = 32815,
        ID_POPUP_OPEN_IN_EXPLORER = 32816,
    };
    // Images of the application's tree icons.
    static constexpr int kImageFolderLinks = kez::properties::kLinksImageFolderLinks;
    static constexpr int kImageFileLinks = kez::properties::kLinksImageFileLinks;
    static constexpr int kImageReferences = kez::properties::kLinksImageReferences;
    static constexpr int kImageSelf = kez::properties::kLinksImageSelf;

    explicit CDlgPropPageRefsAndLinks(CDlgPropertySheet* pSheet);
    ~CDlgPropPageRefsAndLinks() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnPopupOpenInExplorer();
    void OnPopupProperties();

    // The context menu of the item as a right click shows it; false when the item gets none
    // (the root, categories and type groups).
    bool PrepareContextMenu(HTREEITEM hItem, CMenu& menu, CMenu*& pPopup);

    bool IsFolderLinkItem(HTREEITEM hItem) const;
    bool IsReferencePathOnly(HTREEITEM hItem) const;

    // What the enumerations' callbacks are handed: this page, the category being filled and
    // the object whose level is loading.
    struct SEnumContext
    {
        CDlgPropPageRefsAndLinks* page = nullptr;
        HTREEITEM* category = nullptr;
        const CUUID* uuid = nullptr;
        // Entries of targets that do not exist, which the page leaves out.
        int missing = 0;
    };

    SEnumContext m_enumContext;
    std::map<unsigned short, HTREEITEM> m_mapTypeNodes;
    std::map<HTREEITEM, std::uint32_t> m_mapTypeNodeCounts;
    std::map<HTREEITEM, CUUID> m_mapItemUuids;

    kez::properties::SLinksPageControls m_controls;
    SPropPageHeader& m_header = m_controls.header;
    CVTreeCtrlEx& m_TcLinks = m_controls.tree;

    // How often a level was read from the server.
    int GetLevelsLoaded() const { return m_nLevelsLoaded; }

protected:
    void OnItemexpandingTcLinks(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTcLinks(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickTcLinks(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kTimerRaiseSheet = 1;

    void LoadLevel(const CUUID& uuid, HTREEITEM hParent);
    std::wstring TypeNodeExists(unsigned short typeId, HTREEITEM& hGroup, HTREEITEM hCategory);
    static bool EnumReferencesCB(const char* text, const VDBFD* record, void* context);
    static bool EnumFolderLinksCB(const char* text, const VDBFD* record, void* context);
    static bool EnumFileLinksCB(const char* text, const VDBFD* record, void* context);
    bool InsertObjectEntry(const VDBFD& record, int image, bool markCircular);
    CKezDbServer* GetServerOrReport() const;
    const CUUID* UuidOf(HTREEITEM hItem) const;

    bool m_bFirstSetActive = true;
    int m_nLevelsLoaded = 0;
    // The sheet last opened from here, brought to the top once the tree is done with the click.
    HWND m_hWndOpenedSheet = nullptr;
};
