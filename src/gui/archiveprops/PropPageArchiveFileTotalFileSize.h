#pragma once

#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/properties/PropPageTotalSizeTree.h"

#include <cstdint>
#include <memory>
#include <string>

class CMenu;

// "&Total size" of a file inside an archive: how much data it needs with everything it
// references in the archive, directly or not. The sheet is asked for the reference tree on
// the first activation; the page keeps its own records of the answer and shows them as that
// tree or as a flat list by size, with a total in which each object counts once.
class CVPropPageArchiveFileTotalFileSize : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 296,
    };
    static constexpr UINT kTreeIcon = 671;
    static constexpr UINT kTimerRaise = 100;

    explicit CVPropPageArchiveFileTotalFileSize(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileTotalFileSize() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnFileProperties() override;
    void OnReferenceChildren(const kez::archiveprops::ArchiveRefNodes& children) override;

    void OnViewChange();
    void OnSortChange();
    void OnProperties();
    void OnSelectInArchivesView();
    // The context menu of the item; false when it gets none.
    bool BuildContextMenu(CMenu& menu, HTREEITEM hItem);

    kez::properties::STotalSizeControls& GetControls() { return m_controls; }
    const kez::properties::STotalSizeEntry* GetRootRecord() const { return m_pRoot.get(); }
    std::uint64_t GetTotalSize() const { return m_view.GetTotalSize(); }
    bool IsTruncated() const { return m_bTruncated; }

protected:
    void OnRclickTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    bool EnsureRootRecord();
    void ShowByReferences();
    void ShowTotal();
    int RootImage() const;

    std::unique_ptr<kez::properties::STotalSizeEntry> m_pRoot;
    int m_nSortMode = kez::properties::eTotalSizeSortBySize;
    bool m_bTruncated = false;
    bool m_bFirstActivation = true;
    kez::properties::STotalSizeControls m_controls;
    kez::properties::CTotalSizeView m_view{m_controls.tree};
};
