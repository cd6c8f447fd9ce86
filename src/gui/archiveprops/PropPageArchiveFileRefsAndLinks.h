#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/properties/PropPageLinksTree.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CAFileHeader;
class CMenu;
struct SArchiveFileNameEntry;
struct SArchiveReference;

// "&References and links" of a file inside an archive: what it references, where it is
// linked and which files link to it, and the same for every object reached from there. Each
// object's links are asked of the sheet once, when its item is first opened; a later item of
// the same object gets a copy of the first one's branch.
class CVPropPageArchiveFileRefsAndLinks : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 106,
    };
    static constexpr UINT kTreeIcon = 669;
    // Item data of a folder link from an answer.
    static constexpr DWORD_PTR kFolder = 1;
    static constexpr DWORD_PTR kProject = 2;
    static constexpr int kImageMissing = 44;

    explicit CVPropPageArchiveFileRefsAndLinks(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileRefsAndLinks() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnFileProperties() override;
    void OnFileLinksAndRef(const CVJobMessageArchiveGotFileLinksAndRef& message) override;

    void OnSelectInArchivesView();
    void OnProperties();
    // The context menu of the item; false when it gets none.
    bool BuildContextMenu(CMenu& menu, HTREEITEM hItem);

    CVTreeCtrlEx& GetTree() { return m_controls.tree; }
    // The objects whose links were asked for, each once.
    std::set<CUUID> GetRequestedObjects() const;
    const CUUID* UuidOf(HTREEITEM hItem) const;
    // An object item without the children marker: a folder link or an object without a name.
    bool IsLeafObjectItem(HTREEITEM hItem) const;

protected:
    void OnItemExpandingTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTree(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void ExpandLinks(const CUUID& uuid, HTREEITEM hItem);
    void AddReferences(const std::vector<SArchiveReference>& references, HTREEITEM hParent);
    void AddFolderLinks(const std::vector<SArchiveFileNameEntry>& names, HTREEITEM hParent);
    void AddFileLinks(const std::vector<CAFileHeader>& headers, HTREEITEM hParent);
    void AddRootFolderLinks(HTREEITEM hItem);
    // Inserts an object under its type item in the group and counts it there.
    void AddObject(HTREEITEM hGroup, std::uint16_t type, const std::wstring& name, int image, bool children,
                   const CUUID& uuid);
    std::wstring GetTypeItem(std::uint16_t type, HTREEITEM hParent, HTREEITEM& hTypeItem);
    void CopyChildren(HTREEITEM hSource, HTREEITEM hTarget, int depth);
    CUUID FirstRowUuid() const;
    // The folder's name in a folder link's text.
    static std::wstring FolderName(const std::wstring& text);

    std::map<std::uint16_t, HTREEITEM> m_mapTypeItems;
    std::map<HTREEITEM, std::uint32_t> m_mapTypeCounts;
    std::map<HTREEITEM, CUUID> m_mapObjectItems;
    std::map<CUUID, HTREEITEM> m_mapLinksRequests;
    std::set<CUUID> m_setAnswered;
    kez::properties::SLinksPageControls m_controls;
    HTREEITEM m_hRoot = nullptr;
    bool m_bFirstActivation = true;
};
