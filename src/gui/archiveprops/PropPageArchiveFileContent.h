#pragma once

#include "base/abstractdata/ArchiveToken.h"
#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/properties/PropPageContentTree.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

// "&Advanced" of an object inside an archive: the file's checksums, the version stamp of the
// program that wrote it and a tree of its units. The version unit is shown from the sheet's
// file properties; every other unit's tokens are asked of the sheet when its branch is first
// opened, one unit at a time in index order, and nested by their opening and closing kinds as
// the batches arrive. Ctrl+C copies the tree as indented, tag-like text.
class CVPropPageArchiveFileContent : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 878,
    };
    static constexpr UINT kTreeIcon = 674;
    // The state of a content placeholder in the top four bits of its item data.
    static constexpr DWORD_PTR kStateVersion = 0x20000000;
    static constexpr DWORD_PTR kStateTokens = 0x30000000;
    static constexpr DWORD_PTR kUnitMask = 0x0FFFFFFF;

    explicit CVPropPageArchiveFileContent(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileContent() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnFileProperties() override;
    void OnFileTokens(const CVJobMessageArchiveGotFileTokens& message) override;

    // One batch of a unit's tokens; false when the unit was not asked for.
    bool AddTokens(const CVJobMessageArchiveGotFileTokens& message);
    // Starts loading the unit of a pending placeholder; false when it cannot be loaded.
    bool LoadUnitContent(HTREEITEM hContent);
    // The whole tree in the text layout of the copy.
    std::wstring BuildContentText() const;
    void CopyContentToClipboard();
    void OnExport();

    kez::properties::SContentPageControls& GetControls() { return m_controls; }
    CVTreeCtrlEx& GetTree() { return m_controls.tree; }
    const std::map<HTREEITEM, std::uint64_t>& GetPendingUnits() const { return m_mapPendingUnits; }
    // Units asked for and not finished, in index order; the first one is in flight.
    std::set<std::uint32_t> GetRequestedUnits() const;

protected:
    void OnItemExpandingTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    struct SRequestedUnit
    {
        HTREEITEM parent = nullptr; // where the next token goes
        HTREEITEM content = nullptr;
        std::size_t items = 0; // items made for its tokens so far
        bool cutShort = false; // the caps were reached: later tokens are counted, not shown
    };
    struct SOpenKind
    {
        std::int32_t count = 0;
        std::set<HTREEITEM> items;
    };

    bool IsFilePropReady() const;
    void FillHeaderValues();
    void FillUnits();
    bool FillVersionUnit(HTREEITEM hContent);
    bool RequestUnitTokens(HTREEITEM hContent, std::uint32_t unit);
    HTREEITEM AddTokenItem(SRequestedUnit& unit, std::uint32_t kind, const SArchiveToken& token);
    void CloseTokenItem(SRequestedUnit& unit, std::uint32_t closing);
    void FinishUnit(std::uint32_t unit);
    void SetUnitContentLabel(HTREEITEM hContent, std::uint64_t tokens);
    // The tree's depth of item below the unit's content item.
    std::size_t DepthBelow(HTREEITEM item, HTREEITEM content) const;

    kez::properties::SContentPageControls m_controls;
    kez::properties::CContentProgress m_progress;
    std::map<std::uint32_t, SRequestedUnit> m_mapRequestedUnits;
    std::map<std::uint32_t, SOpenKind> m_mapOpenKinds;
    std::map<HTREEITEM, std::uint64_t> m_mapPendingUnits;
    std::map<std::uint32_t, std::uint64_t> m_mapTokenTotals;
    bool m_bFirstActivation = true;
    bool m_bHeaderFilled = false;
    bool m_bUnitsFilled = false;
};
