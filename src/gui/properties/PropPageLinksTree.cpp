/*
 * Builds the items and controls of a links page and recovers an object's name from an item's text.
 * CountedText appends a count in brackets, and ExtractNameFromLinkItemText cuts such a bracketed
 * ending off again, so the " (" in both has to stay the same. Create makes the windows that
 * AddAnchors then ties to the page.
 */
#include "gui/properties/PropPageLinksTree.h"

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/TreeViewDefs.h"

namespace kez::properties {

HTREEITEM InsertLinksTreeItem(CTreeCtrl& tree, const std::wstring& text, int image, HTREEITEM parent, HTREEITEM after,
                              bool children)
{
    // The structure is not cleared, so the mask must name just the members filled in below.
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // Without the children flag an item shows a button only once it has children.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | (children ? TVIF_CHILDREN : 0u);
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.cChildren = children ? 1 : 0;
    return tree.InsertItem(&insert);
}

std::wstring CountedText(const std::wstring& text, long long count)
{
    return text + L" (" + std::to_wstring(count) + L")";
}

void SLinksPageControls::Create(CWnd& page)
{
    header.Create(page, CDlgPropertyPageBase::kPageWidthDlu);
    separator.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, ::DialogUnitsToPixels(7, 44, 284, 1), &page,
                     IDC_ST_SEPARATOR);
    tree.Create(L"SysTreeView32", nullptr,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                    TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT,
                ::DialogUnitsToPixels(7, 50, 284, 256), &page, IDC_TC_LINKS);
}

void SLinksPageControls::AddAnchors(CResizablePage& page)
{
    SPropPageHeader::AddAnchors(page, TOP_LEFT);
    page.AddAnchor(&separator, TOP_LEFT, TOP_RIGHT);
    page.AddAnchor(&tree, TOP_LEFT, BOTTOM_RIGHT);
}

} // namespace kez::properties

bool ExtractNameFromLinkItemText(const std::wstring& text, std::wstring& out)
{
    out = text;
    // Searching from the end keeps brackets that belong to the name: "Docs/Plan (old) (3)" gives
    // "Plan (old)". Cutting the ending first also keeps a slash inside it from being taken as the
    // separator.
    const std::size_t open = out.rfind(L" (");
    if (open == std::wstring::npos)
        return false;
    out.erase(open);
    const std::size_t separator = out.find_last_of(L"/\\");
    if (separator == std::wstring::npos)
        return false;
    // A text such as "Docs/ (3)" gives an empty name and still answers true.
    out.erase(0, separator + 1);
    return true;
}
