#pragma once

// What the pages' ordered lists share: the move buttons that follow the selection, and the
// removal of entries that login profiles use.

#include "base/options/OptionsLoginProfiles.h"
#include "gui/controls/VListCtrl.h"

#include <functional>
#include <string>

namespace kez::preferences {

// Enables the "to top" and "up" buttons while the selection can move up, "down" and "to
// bottom" while it can move down.
void EnableMoveButtons(const CVListCtrl& list, CWnd& top, CWnd& up, CWnd& down, CWnd& bottom);

// Where a login profile keeps entries of a kind.
struct SProfileEntryKind
{
    // "server", "deploy agent", as the question names it: "The <what> '<entry>' is used ...".
    const wchar_t* what;
    COptionsLoginProfiles::CNameSet COptionsLoginProfiles::SProfile::*set;
    bool (COptionsLoginProfiles::*remove)(const std::wstring& entry, COptionsLoginProfiles::CNameSet* profiles);
};

// Before the selected rows of the list are removed: for each whose entry a login profile uses,
// asks the owner's user whether to remove it anyway ("Yes to all" and "No to all" when several
// rows are selected). An entry answered yes is removed from every profile; a row answered no
// is deselected. False when the user cancelled, answered no to the only row, or a row had no
// entry (entryOf gives null); the entries answered yes before then stay removed.
bool ConfirmRemovalFromProfiles(CWnd& owner, CVListCtrl& list, COptionsLoginProfiles& profiles,
                                const SProfileEntryKind& kind,
                                const std::function<const std::wstring*(const CRowForVListCtrl*)>& entryOf);

} // namespace kez::preferences
