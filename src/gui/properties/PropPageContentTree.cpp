/*
 * Lays out the controls of a content page, fills its tree, writes that tree out as indented text,
 * asks for an export path and drives a progress window. InsertUnitBranch comes first for a unit
 * and answers the item under which InsertContentNodes can hang the unit's nodes. WriteContentTree
 * later reads texts, colours and structure back from the tree control itself, so the colour set on
 * insertion decides what is written. CContentProgress stands apart and keeps its own window
 * handle, total and position.
 */
#include "gui/properties/PropPageContentTree.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/SheetProgress.h"

#include <algorithm>

namespace kez::properties {

namespace {

// The page's own controls are laid out below a header that ends here.
constexpr int kLayoutTop = 48;

// The save dialog's name buffer, with its terminating zero.
constexpr std::size_t kFileNameBuffer = 1024;

} // namespace

// The y values are written for a header ending at kLayoutTop, and dy shifts them to the real
// header height. The first line, given at 48, therefore lands 4 dialog units below the header, and
// everything else keeps its distance to it.
void SContentPageControls::Create(CWnd& page)
{
    header.Create(page, CDlgPropertyPageBase::kPageWidthDlu);
    const int dy = SPropPageHeader::kHeightDlu + 4 - kLayoutTop;
    const auto at = [&](CWnd& control, LPCWSTR className, LPCWSTR text, DWORD style, UINT id, int x, int y, int cx,
                        int cy) {
        control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y + dy, cx, cy), &page,
                       id);
    };
    at(stLine1, L"Static", L"", WS_DISABLED | SS_BLACKFRAME, IDC_ST_LINE1, 6, 48, 286, 1);
    at(lblChecksum, L"Static", L"Checksum:", SS_LEFT, IDC_ST_CHECKSUM_LABEL, 6, 56, 72, 8);
    // SS_NOTIFY makes the static report clicks to the page, which a plain static does not do.
    // SS_NOPREFIX keeps an ampersand in the text from turning into an underline.
    at(stChecksum, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, IDC_ST_CHECKSUM, 80, 56, 160, 8);
    at(btVerify, L"Button", L"Verify", WS_TABSTOP, IDC_PB_VERIFY, 241, 55, 50, 14);
    // The helper creates every control with WS_VISIBLE, so this one has to be hidden afterwards.
    btVerify.ShowWindow(SW_HIDE);
    at(lblOriginalChecksum, L"Static", L"Original file csum:", SS_LEFT, IDC_ST_ORIGINAL_LABEL, 6, 69, 72, 8);
    at(stOriginalChecksum, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_ORIGINAL, 80, 69, 211, 8);
    at(lblVersion, L"Static", L"Version:", SS_LEFT, IDC_ST_VERSION_LABEL, 6, 81, 72, 8);
    at(stVersion, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_VERSION, 80, 81, 211, 8);
    at(stLine2, L"Static", L"", WS_DISABLED | SS_BLACKFRAME, IDC_ST_LINE2, 6, 97, 286, 1);
    at(lblUnits, L"Static", L"Units:", SS_LEFT, IDC_ST_UNITS_LABEL, 6, 104, 72, 8);
    at(stUnits, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_UNITS, 80, 104, 211, 8);
    at(tree, L"SysTreeView32", L"",
       WS_BORDER | WS_TABSTOP | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
           TVS_TRACKSELECT,
       IDC_TC_CONTENT, 6, 117, 285, 174);
    at(btExport, L"Button", L"Export", WS_TABSTOP, IDC_PB_EXPORT, 241, 294, 50, 14);
}

void SContentPageControls::AddAnchors(CResizablePage& page)
{
    SPropPageHeader::AddAnchors(page, TOP_LEFT);
    for (UINT id : {UINT(IDC_ST_CHECKSUM_LABEL), UINT(IDC_ST_ORIGINAL_LABEL), UINT(IDC_ST_VERSION_LABEL),
                    UINT(IDC_ST_UNITS_LABEL), UINT(IDC_PB_VERIFY)})
        page.AddAnchor(id, TOP_LEFT);
    // Two anchors make the width follow the page, which gives long values more room when the sheet
    // is widened.
    for (UINT id : {UINT(IDC_ST_CHECKSUM), UINT(IDC_ST_ORIGINAL), UINT(IDC_ST_VERSION), UINT(IDC_ST_UNITS),
                    UINT(IDC_ST_LINE1), UINT(IDC_ST_LINE2)})
        page.AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    page.AddAnchor(IDC_TC_CONTENT, TOP_LEFT, BOTTOM_RIGHT);
    page.AddAnchor(IDC_PB_EXPORT, BOTTOM_RIGHT);
}

void SContentPageControls::ColourValueLabels()
{
    for (CPropLabel* label : {&lblChecksum, &lblOriginalChecksum, &lblVersion, &lblUnits})
        label->SetTextColor(kPropLabelColor, true);
}

// The index counts from 0, the "UNIT n" text from 1: index 0 without attributes gives "UNIT 1".
// With the attributes "A" and "B" the unit item is called "A" and its "ATTRIBUTES" list holds both
// "A" and "B", so the first one appears twice.
HTREEITEM InsertUnitBranch(CTreeCtrl& tree, std::uint32_t index, int fragments, std::uint64_t size,
                           const std::vector<std::wstring>& attributes)
{
    const HTREEITEM top = tree.InsertItem(propcontent::UnitText(index, fragments, size).c_str());
    HTREEITEM unitNode = nullptr;
    if (attributes.empty()) {
        unitNode = tree.InsertItem((L"UNIT " + std::to_wstring(index + 1)).c_str(), top);
    } else {
        unitNode = tree.InsertItem(attributes.front().c_str(), top);
        if (attributes.size() > 1) {
            const HTREEITEM list = tree.InsertItem(L"ATTRIBUTES", unitNode);
            for (const std::wstring& attribute : attributes)
                tree.InsertItem(attribute.c_str(), list);
        }
    }
    // Expanding comes after the insertions because a tree view does not open an item that has no
    // children yet.
    tree.Expand(top, TVE_EXPAND);
    return unitNode;
}

// A node's parent is an index into the same vector, and a negative one means the content item. A
// parent must stand before its children, since its tree item is looked up among those already
// inserted.
void InsertContentNodes(CVTreeCtrlEx& tree, HTREEITEM content, const std::vector<propcontent::SContentNode>& nodes)
{
    std::vector<HTREEITEM> items;
    items.reserve(nodes.size());
    for (const propcontent::SContentNode& node : nodes) {
        const HTREEITEM parent = node.parent < 0 ? content : items[static_cast<std::size_t>(node.parent)];
        const HTREEITEM item = tree.InsertItem(node.text.c_str(), parent);
        if (node.red)
            tree.SetItemColor(item, kContentErrorColor);
        // Pushed for every node, so that items[i] stays the tree item of nodes[i] for the parent
        // lookup and the expansion below.
        items.push_back(item);
    }
    // Children first, so that each opens over nodes it already holds.
    for (std::size_t i = items.size(); i-- > 0;)
        if (nodes[i].expanded)
            tree.Expand(items[i], TVE_EXPAND);
}

// Each stack frame is the current item of one level. An item "A" with the single child "B" at
// depth 0 gives "<A>", then "B" after three blanks, then "</A>". A null start item writes nothing
// and answers true.
bool WriteContentTree(const CVTreeCtrlEx& tree, HTREEITEM item, int depth,
                      const std::function<bool(const std::wstring&)>& write)
{
    // Iterative, so that no depth of the tree can exhaust the stack.
    struct SFrame
    {
        HTREEITEM item;
        int depth;
    };
    std::vector<SFrame> stack{{item, depth}};
    while (!stack.empty()) {
        // A null item means that the siblings of this level are used up. The frame below still
        // holds their parent, which now gets its closing line before the walk moves on to the
        // parent's next sibling.
        if (!stack.back().item) {
            stack.pop_back();
            if (stack.empty())
                break;
            SFrame& parent = stack.back();
            const std::wstring text = tree.GetItemText(parent.item);
            // For a red item the colour test ends the condition before write is called, so the
            // missing closing line does not count as a failure.
            if (tree.GetItemColor(parent.item) != kContentErrorColor &&
                !write(std::wstring(static_cast<std::size_t>(parent.depth) * 3, L' ') + L"</" + text + L">\n"))
                return false;
            parent.item = tree.GetNextSiblingItem(parent.item);
            continue;
        }
        // A copy, because push_back below may move the stack's storage. With children the frame
        // stays on this item until they are done; without, it moves on at once.
        const SFrame frame = stack.back();
        const HTREEITEM child = tree.GetChildItem(frame.item);
        const std::wstring text = tree.GetItemText(frame.item);
        const std::wstring indent(static_cast<std::size_t>(frame.depth) * 3, L' ');
        if (!write(indent + (child ? L"<" + text + L">" : text) + L"\n"))
            return false;
        if (child)
            stack.push_back({child, frame.depth + 1});
        else
            stack.back().item = tree.GetNextSiblingItem(frame.item);
    }
    return true;
}

CContentProgress::~CContentProgress()
{
    if (m_handle)
        CloseProgressWindow(m_handle);
}

// The first call opens the window, later ones show the same window again with the new text. The
// position is kept across calls, so a new total changes the percentage of what has already been
// counted.
void CContentProgress::Show(CWnd* pParent, const std::wstring& text, std::uint64_t total)
{
    if (!m_handle)
        m_handle = OpenProgressWindow(text, pParent, 100, false, 1000, MainWindowIcon(), true);
    else
        ShowProgressWindow(m_handle, text, 100, 1000, true);
    // The percentage starts at -1, so the first call after opening sends a position even when it
    // is 0.
    const int before = m_percent;
    m_total = total;
    m_percent = Percent(m_position);
    if (m_handle && m_percent != before)
        SetProgressPos(m_handle, m_percent);
}

// The position is stored even without a window, so Advance goes on counting and Show can start
// from the right percentage.
void CContentProgress::SetPosition(std::uint64_t position)
{
    m_position = position;
    if (!m_handle)
        return;
    const int percent = Percent(position);
    if (percent != m_percent) {
        m_percent = percent;
        SetProgressPos(m_handle, percent);
    }
}

void CContentProgress::Hide()
{
    if (m_handle)
        HideProgressWindow(m_handle);
}

// Rounds down: 199 of 200 gives 99, and 100 appears only once the total is reached. A total of 0
// gives 0 instead of a division by zero.
int CContentProgress::Percent(std::uint64_t position) const
{
    if (m_total == 0)
        return 0;
    return static_cast<int>(position >= m_total ? 100 : std::min<std::uint64_t>(position * 100 / m_total, 100));
}

// The string only serves GetText as a buffer; the result is built before it goes out of scope.
std::wstring ContentChecksumText(const CCRC64& checksum)
{
    std::wstring text;
    return KezAD::ADValueTraits<CCRC64>::GetText(text, checksum);
}

std::wstring OriginalChecksumText(const CVOFChecksum& checksum)
{
    if (checksum.empty())
        return L"N/A";
    return kez::utils::Utf8ToWide(checksum.ToString(true));
}

bool AskContentExportPath(std::wstring name, CWnd* pParent, std::wstring& path)
{
    // A separator left in the name would be taken as part of a path by the dialog: "a/b\c" is
    // proposed as "a_b_c".
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\')
            c = L'_';
    // Leaves room for the terminating zero, so at most 1023 characters are proposed.
    if (name.size() >= kFileNameBuffer)
        name.resize(kFileNameBuffer - 1);
    CFileDialog dialog(FALSE, L"xml", name.c_str(),
                       OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_SHAREAWARE |
                           OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_ENABLESIZING,
                       L"XML files (*.xml)|*.xml|Text files (*.txt)|*.txt|All files (*.*)|*.*||", pParent);
    // The caller's path is written only after OK and keeps its old value on cancel.
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

} // namespace kez::properties
