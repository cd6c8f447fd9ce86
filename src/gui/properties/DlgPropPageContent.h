#pragma once

#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/properties/PropPageContentTree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVDBFile;
class CVOFChecksum;

namespace kez::propcontent {
struct SContentNode;
}
namespace kez::win {
class SafeFile;
}

// The "&Advanced" page of one file: its checksum (verified on request against one computed
// from its data), its original file's checksum, its version tag, and a tree of its units
// with their attributes and content. A unit's content is read when its node is opened, or
// before an export; the tree is exported to a file or copied (Ctrl+C) as indented text with
// an opening and a closing line for every node that has children. The page changes nothing.
class CDlgPropPageContent : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 878,
        // The controls' ids are those of kez::properties::SContentPageControls.
        ID_CALCULATE_CHECKSUM = 3596,
        ID_CALCULATE_CHECKSUM_ALL = 3597,
        ID_EXPORT_UNIT = 33791,
    };
    static constexpr UINT kTreeIcon = 674;
    // Reading kinds in the top four bits of a pending content node's item data.
    static constexpr DWORD_PTR kKindVersion = 2;
    static constexpr DWORD_PTR kKindTokens = 3;
    static constexpr DWORD_PTR kUnitMask = 0x0FFFFFFF;

    explicit CDlgPropPageContent(CDlgPropertySheet* pSheet);
    ~CDlgPropPageContent() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnExport();
    void OnVerify();
    void CopyContentToClipboard();

    // Writes the item, its following siblings and everything below them: to the file when
    // given, else to the text. False after a failed write, which was shown.
    bool WriteTree(kez::win::SafeFile* pFile, std::wstring* pText, HTREEITEM hItem, int depth);

    CVTreeCtrlEx& GetTree() { return m_controls.tree; }
    SPropPageHeader& GetHeader() { return m_controls.header; }
    CStatic& GetChecksumValue() { return m_controls.stChecksum; }
    CStatic& GetOriginalChecksumValue() { return m_controls.stOriginalChecksum; }
    CPropLabel& GetOriginalChecksumLabel() { return m_controls.lblOriginalChecksum; }
    CStatic& GetVersionValue() { return m_controls.stVersion; }
    CStatic& GetUnitsValue() { return m_controls.stUnits; }
    CButton& GetVerifyButton() { return m_controls.btVerify; }
    const std::map<HTREEITEM, std::uint64_t>& GetPendingContent() const { return m_mapPendingContent; }
    std::uint64_t GetReadProgressPos() const { return m_progress.GetPosition(); }

protected:
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCalculateChecksum();
    void OnCalculateChecksumAll();
    void OnExportUnit();

    DECLARE_MESSAGE_MAP()

private:
    void FillContent(CVDBFile& file, const CVOFChecksum& original);
    void ShowDefectObject();

    bool ReadPendingContent(HTREEITEM hContent, CVDBFile* pFile);
    bool ReadTokenUnit(HTREEITEM hContent, std::uint32_t unit, CVDBFile* pFile);
    bool ReadVersionUnit(HTREEITEM hContent, std::uint32_t unit, CVDBFile* pFile);
    // The shared file, opened when it is not yet; else a file of the page's own.
    CVDBFile* OpenFile(CVDBFile* pShared, std::unique_ptr<CVDBFile>& own);
    void InsertNodes(HTREEITEM hContent, const std::vector<kez::propcontent::SContentNode>& nodes);
    // Reads every pending unit under the progress text.
    void ReadAllPendingContent(const std::wstring& progressText);
    // The zero-based unit of the top-level node above hItem ("Unit n: ..."), -1 for none.
    int LocateUnit(HTREEITEM hItem) const;

    kez::properties::SContentPageControls m_controls;
    kez::properties::CContentProgress m_progress;
    std::map<HTREEITEM, std::uint64_t> m_mapPendingContent;
    bool m_bFirstActivation = true;
};
