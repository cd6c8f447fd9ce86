#pragma once

// What the references-and-links pages of server objects and of archive objects share: the
// controls and layout, the items of their tree and the names read back from item texts.

#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <string>

class CResizablePage;

namespace kez::properties {

// Images of the application's tree icons.
constexpr int kLinksImageFolderLinks = 34;
constexpr int kLinksImageFileLinks = 35;
constexpr int kLinksImageReferences = 36;
constexpr int kLinksImageSelf = 37;

// Inserts an item with the image as its selected image too; with children it shows a button
// before it has any (its level is read when it is opened).
HTREEITEM InsertLinksTreeItem(CTreeCtrl& tree, const std::wstring& text, int image, HTREEITEM parent, HTREEITEM after,
                              bool children);
// "text (count)".
std::wstring CountedText(const std::wstring& text, long long count);

// The controls of a references-and-links page below its header.
struct SLinksPageControls
{
    enum : UINT
    {
        IDC_TC_LINKS = 1159,
        IDC_ST_SEPARATOR = 1889,
    };

    SPropPageHeader header;
    CStatic separator;
    CVTreeCtrlEx tree;

    void Create(CWnd& page);
    // The header's values and the separator stretch to the right, the tree in both directions.
    void AddAnchors(CResizablePage& page);
};

} // namespace kez::properties

// The name in the text of a link entry: the text up to its last " (", and of that the part
// after the last '/' or '\'. False when the text has no " (" (out is then the whole text) or
// the rest has no separator (out is then the rest).
bool ExtractNameFromLinkItemText(const std::wstring& text, std::wstring& out);
