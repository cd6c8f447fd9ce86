#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <cstdint>
#include <functional>
#include <string>

class CWnd;

class CMenu;
class CTreeCtrl;
class CWnd;

namespace kez::properties {

// Where the object pages send the user from one of their objects: the properties sheet of
// another object, and the object in the explorer's tree and list. The default goes through
// the main frame and answers nothing without one.
class IPropPageObjectNavigation
{
public:
    virtual ~IPropPageObjectNavigation() = default;

    // Opens the properties sheet of the object; its window, or null when none opened.
    virtual HWND ShowProperties(CWnd* pParent, unsigned short serverId, const CUUID& uuid, const std::wstring& name,
                                unsigned short type, std::uint64_t size);
    // Selects the folder in the explorer's tree and the object in its list; false without an
    // explorer.
    virtual bool SelectInExplorer(unsigned short serverId, const CUUID& folder, const CUUID& object);
};

// p is not owned and must outlive every use; null installs the default again. Answers the
// one replaced.
IPropPageObjectNavigation* SetPropPageObjectNavigation(IPropPageObjectNavigation* p);
// Never null.
IPropPageObjectNavigation& GetPropPageObjectNavigation();

// The context menu of an object that a page lists: "Open in &explorer", a separator and
// "&Properties...".
constexpr UINT kIdrMenuObjectLinks = 215;
constexpr UINT kIdPopupProperties = 32815;
constexpr UINT kIdPopupOpenInExplorer = 32816;
// Registers the menu once.
void RegisterObjectLinksMenu();

// Selects the object in the explorer, in the first folder it is linked into on the server
// (nothing when it is in none); false when nothing was selected.
bool OpenObjectInExplorer(unsigned short serverId, const CUUID& object);
// Brings the window to the top when it is still a window.
void BringSheetToTop(HWND hWnd);

// A right click in a page's tree: the item under the click becomes the selection (the
// selection stays when the click hit none), and the menu that build makes for that item, when
// it makes one, is shown at the mouse pointer for the owner.
void TrackTreeContextMenu(CTreeCtrl& tree, CWnd& owner, const std::function<bool(CMenu&, HTREEITEM)>& build);

} // namespace kez::properties
