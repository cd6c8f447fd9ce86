#pragma once

// The menu a drop made with the right mouse button shows (resource 386), shared by the
// explorer's drop targets, which adapt it to what is dragged and where.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CWnd;

namespace kez::explore {

inline constexpr UINT kMenuRightDrag = 386;
inline constexpr UINT ID_RIGHTDRAG_LINK = 32930;
inline constexpr UINT ID_RIGHTDRAG_MOVE = 32931;
inline constexpr UINT ID_RIGHTDRAG_DUPLICATE = 32932;
inline constexpr UINT ID_RIGHTDRAG_DUPLICATE_REFERENCES = 32933;
inline constexpr UINT ID_RIGHTDRAG_CANCEL = 32934;

// The table of resource 386; using it keeps its registration in the program.
const kez::ui::MenuTemplate& GetRightDragMenuTemplate();

} // namespace kez::explore

// Menu 386 with the window to tell when it goes: the destructor posts WM_COMMAND with
// "&Cancel" (32934) to that window, when set, so that it drops what it kept for the menu.
// Edits go to the popup (sub-menu 0) and hold while it shows, whatever the owner's
// update handlers say, as they do for a menu owned by a plain window.
class CMenuRightDrag : public CMenu
{
public:
    explicit CMenuRightDrag(HWND notify = nullptr);
    ~CMenuRightDrag() override;

    // Loads resource 386; false when it cannot be loaded.
    bool Load();
    // Sub-menu 0; null before Load.
    CMenu* GetPopup() const;

    bool SetItemText(UINT id, const std::wstring& text);
    bool GrayItem(UINT id);
    bool RemoveItem(UINT id);
    bool SetDefaultItem(UINT id);
    // 0 without a default entry.
    UINT GetDefaultItem() const;
    // The entries of the popup in order: id (0 for a separator) and text.
    std::vector<std::pair<UINT, std::wstring>> GetItems() const;
    bool IsItemGrayed(UINT id) const;

    // Shows the popup at the screen point for the owner (TPM_* flags); with TPM_RETURNCMD
    // answers the chosen id (0 for none), otherwise the choice is posted to the owner and
    // the answer is nonzero when the menu showed.
    UINT Track(UINT flags, POINT screen, CWnd* owner);

    // Builds the popup from the entries (id 0: a separator) in place of resource 386, for a
    // drop menu of another window; false when a menu is held already or it cannot be built.
    bool Create(const std::vector<std::pair<UINT, std::wstring>>& items);

    // Loads the menu with one import entry in place of "&Link here...", as its default.
    bool LoadAsImportMenu(const std::wstring& text);

    HWND m_hWndNotify = nullptr;

private:
    std::map<UINT, bool> m_grayed;
    std::map<UINT, std::wstring> m_texts;
};

namespace kez::explore {

// Answers the right-drag menu in place of the user: gets the menu, the flags and the
// owner, answers the chosen id (0 for none). Set answers the one replaced; an empty
// function shows the menu.
using RightDragMenuTracker = std::function<UINT(CMenuRightDrag& menu, UINT flags, CWnd* owner)>;
RightDragMenuTracker SetRightDragMenuTracker(RightDragMenuTracker tracker);

// The mouse cursor in screen coordinates, where a drop's menu shows.
POINT GetDropCursorPosition();
// The import of an archive asked with the right button at the cursor (TPM_* flags with
// TPM_RETURNCMD): true when the user chose it.
bool AskRightDragArchiveImport(CWnd& owner, const std::wstring& fileName, UINT trackFlags);

} // namespace kez::explore
