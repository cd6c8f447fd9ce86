#pragma once

// What the Advanced pages of server objects and of archive objects share: their controls and
// layout, the unit branches of their content tree, the nodes of a unit's content, the text
// layout of the tree (copy and export) and the page's own progress window.

#include "base/abstractdata/PropPageContentReader.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCRC64;
class CResizablePage;
class CVOFChecksum;
class CWnd;
struct SProgressWindowHandle;

namespace kez::properties {

// An item drawn in this colour is an error mark; the text layout writes no closing line for it.
constexpr COLORREF kContentErrorColor = RGB(255, 0, 0);

// The controls of an Advanced page below its header.
struct SContentPageControls
{
    enum : UINT
    {
        IDC_ST_CHECKSUM_LABEL = 1833,
        IDC_ST_UNITS_LABEL = 1834,
        IDC_ST_UNITS = 1835,
        IDC_ST_VERSION_LABEL = 1836,
        IDC_ST_ORIGINAL_LABEL = 1837,
        IDC_ST_CHECKSUM = 1839,
        IDC_ST_VERSION = 1840,
        IDC_ST_ORIGINAL = 1841,
        IDC_TC_CONTENT = 1874,
        IDC_ST_LINE1 = 1895,
        IDC_ST_LINE2 = 1896,
        IDC_PB_VERIFY = 1918,
        IDC_PB_EXPORT = 3595,
    };

    SPropPageHeader header;
    CStatic stLine1;
    CStatic stLine2;
    CStatic stChecksum;
    CStatic stOriginalChecksum;
    CStatic stVersion;
    CStatic stUnits;
    CPropLabel lblChecksum;
    CPropLabel lblOriginalChecksum;
    CPropLabel lblVersion;
    CPropLabel lblUnits;
    CButton btVerify;
    CButton btExport;
    CVTreeCtrlEx tree;

    // Makes the header and the controls (Verify hidden) in the page.
    void Create(CWnd& page);
    // Anchors the labels top-left, the values and lines across, the tree to both edges and
    // Export to the bottom-right corner.
    void AddAnchors(CResizablePage& page);
    // The four value labels in the descriptor colour.
    void ColourValueLabels();
};

// The branch of one unit at the root: "Unit n: ..." and under it the item named after the
// attributes ("UNIT n" without any; the first one, and an "ATTRIBUTES" list when there are
// several). The unit item is expanded; the attribute item is answered.
HTREEITEM InsertUnitBranch(CTreeCtrl& tree, std::uint32_t index, int fragments, std::uint64_t size,
                           const std::vector<std::wstring>& attributes);

// Inserts the nodes under the content item (red ones coloured) and expands those marked.
void InsertContentNodes(CVTreeCtrlEx& tree, HTREEITEM content, const std::vector<propcontent::SContentNode>& nodes);

// Writes the item, its following siblings and everything below them, one line each: three
// blanks per depth, "<text>" for an item with children (then "</text>" after them, unless the
// item is red), the text alone otherwise, each followed by "\n". Stops with false when write
// does.
bool WriteContentTree(const CVTreeCtrlEx& tree, HTREEITEM item, int depth,
                      const std::function<bool(const std::wstring&)>& write);

// The text of a content checksum.
std::wstring ContentChecksumText(const CCRC64& checksum);
// The text of an original checksum; "N/A" for an empty one.
std::wstring OriginalChecksumText(const CVOFChecksum& checksum);
// Asks for the file to export the content of the named object to, the name (any slash or
// backslash as "_") proposed; false when the user cancels.
bool AskContentExportPath(std::wstring name, CWnd* pParent, std::wstring& path);

// The page's progress window while units are read: opened on demand with the main window's
// icon, its position sent as a percentage only when that changes, closed with the owner.
class CContentProgress
{
public:
    CContentProgress() = default;
    ~CContentProgress();
    CContentProgress(const CContentProgress&) = delete;
    CContentProgress& operator=(const CContentProgress&) = delete;

    void Show(CWnd* pParent, const std::wstring& text, std::uint64_t total);
    void SetPosition(std::uint64_t position);
    void Advance(std::uint64_t by) { SetPosition(m_position + by); }
    void Hide();
    std::uint64_t GetPosition() const { return m_position; }
    std::uint64_t GetTotal() const { return m_total; }

private:
    int Percent(std::uint64_t position) const;

    SProgressWindowHandle* m_handle = nullptr;
    std::uint64_t m_total = 0;
    std::uint64_t m_position = 0;
    int m_percent = -1;
};

} // namespace kez::properties
