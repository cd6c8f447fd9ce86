/*
 * Maps a key press and the list's state to a decision and carries nothing out itself.
 * DecideListKey goes through its tests in a fixed order: context menu keys, message type, Enter
 * after an edit, Backspace, then the keys it gives to DecideTableKey, and last Delete and the
 * single letters. Earlier tests win, so moving one can change what a key does. The result holds an
 * action, plus a command or a clipboard header where the action needs one.
 */
#include "gui/explore/list/ExploreListKeys.h"

#include "gui/controls/ClipboardObjects.h"

namespace kez::explore {

namespace {

constexpr UINT kCmdOpen = 32902;
constexpr UINT kCmdNewProject = 32903;
constexpr UINT kCmdNewFolder = 32904;
constexpr UINT kCmdSearch = 32906;
constexpr UINT kCmdDeploy = 32911;
constexpr UINT kCmdDeployTask = 32912;
constexpr UINT kCmdArchive = 32913;
constexpr UINT kCmdProperties = 32926;
constexpr UINT kCmdDelete = 32935;
constexpr UINT kCmdDeleteEverywhereElse = 32936;
constexpr UINT kCmdDeletePhysically = 32937;
constexpr UINT kCmdDeleteWithAllReferences = 32938;

SListKeyDecision Act(EListKeyAction action, UINT command = 0, DWORD header = 0)
{
    return {action, command, header};
}

bool IsCtrlTableKey(WPARAM key)
{
    // These letters reach DecideTableKey only with Ctrl held, which is why it does not test Ctrl
    // itself. Enter and F2 get there with or without it.
    switch (key) {
    case '1':
    case '2':
    case 'A':
    case 'C':
    case 'I':
    case 'R':
    case 'V':
    case 'X':
    case 'Y':
        return true;
    default:
        return false;
    }
}

SListKeyDecision DecideTableKey(const SListKeyState& s)
{
    // Shift is let through for A alone, since Ctrl+Shift+A archives while Ctrl+A is passed on.
    if (s.alt || (s.shift && s.key != 'A') || !s.listHasFocus)
        return Act(EListKeyAction::ePassOn);
    if (s.key == VK_RETURN) {
        if (s.selectedCount != 1)
            return Act(EListKeyAction::ePassOn);
        return Act(EListKeyAction::eCommand, s.singleSelectedIsContainer ? kCmdOpen : kCmdProperties);
    }
    if (s.key == VK_F2 || s.key == 'R')
        return s.selectedCount == 1 ? Act(EListKeyAction::eEditLabel) : Act(EListKeyAction::ePassOn);
    switch (s.key) {
    case 'I':
        return Act(EListKeyAction::ePassOn);
    case 'A':
        return s.shift ? Act(EListKeyAction::eCommand, kCmdArchive) : Act(EListKeyAction::ePassOn);
    case '1':
        return Act(EListKeyAction::eCommand, kCmdNewProject);
    case '2':
        return Act(EListKeyAction::eCommand, kCmdNewFolder);
    case 'V':
        // Without a server to paste into, the key is consumed and nothing happens.
        return s.hasCurrentServer ? Act(EListKeyAction::ePaste) : Act(EListKeyAction::eHandled);
    default:
        break;
    }
    // C, X and Y.
    if (!s.serverExists)
        return Act(EListKeyAction::eHandled);
    // Links can be made for files only, so one selected folder or project makes Ctrl+Y pass on.
    if (s.selectedCount == 0 || (s.key == 'Y' && !s.allSelectedAreFiles))
        return Act(EListKeyAction::ePassOn);
    const DWORD header = s.key == 'C'   ? ClipboardUtility::kOperationDuplicate
                         : s.key == 'X' ? ClipboardUtility::kOperationMove
                                        : ClipboardUtility::kOperationLink;
    return Act(EListKeyAction::ePutOnClipboard, 0, header);
}

} // namespace

SListKeyDecision DecideListKey(const SListKeyState& s)
{
    // Shift+F10 comes as a system key; the application key without Alt as a plain one.
    const bool contextKey = (s.message == WM_SYSKEYDOWN && s.key == VK_F10 && s.shift) ||
                            (s.message == WM_KEYDOWN && s.key == VK_APPS && !s.alt);
    if (contextKey)
        return s.listHasFocus ? Act(EListKeyAction::eContextMenu) : Act(EListKeyAction::ePassOn);
    // Del with Alt arrives as a system key; it deletes like a plain Del.
    const bool altDelete = s.message == WM_SYSKEYDOWN && s.key == VK_DELETE && s.alt;
    if (s.message != WM_KEYDOWN && !altDelete)
        return Act(EListKeyAction::ePassOn);

    // Must precede the table keys, or the Enter that closed a label edit would also open the
    // selected row.
    if (s.key == VK_RETURN && s.enterEndedEdit)
        return Act(EListKeyAction::eClearEnterFlag);
    if (s.key == VK_BACK)
        return s.labelEditOpen ? Act(EListKeyAction::eUnhandled) : Act(EListKeyAction::eParentFolder);
    if (s.key == VK_RETURN || s.key == VK_F2 || (s.ctrl && IsCtrlTableKey(s.key)))
        return DecideTableKey(s);
    if (s.key == VK_DELETE) {
        // During a label edit Del belongs to the text and must not delete rows.
        if (s.labelEditOpen)
            return Act(EListKeyAction::ePassOn);
        UINT command = kCmdDelete;
        // Alt overrides the other modifiers, so Alt+Shift+Del gives the plain 32935. Without Alt,
        // the Shift+Ctrl pair is tested first because either single test would also match it.
        if (!s.alt) {
            if (s.shift && s.ctrl)
                command = kCmdDeleteWithAllReferences;
            else if (s.shift)
                command = kCmdDeletePhysically;
            else if (s.ctrl)
                command = kCmdDeleteEverywhereElse;
        }
        return Act(EListKeyAction::eDelete, command);
    }
    if (s.key == 'D') {
        if (!s.ctrl || s.shift || s.alt)
            return Act(EListKeyAction::eUnhandled);
        return s.selectedCount == 0 ? Act(EListKeyAction::ePassOn) : Act(EListKeyAction::eCommand, kCmdDeploy);
    }
    // Only Ctrl is asked for, so Shift or Alt held with it does not prevent the search.
    if (s.key == 'F' || s.key == 'S')
        return s.ctrl ? Act(EListKeyAction::eCommand, kCmdSearch) : Act(EListKeyAction::eUnhandled);
    if (s.key == kVkF3)
        return s.ctrl || s.shift || s.alt ? Act(EListKeyAction::eUnhandled) : Act(EListKeyAction::eCommand, kCmdSearch);
    if (s.key == 'Z') {
        if (!s.ctrl || s.shift || s.alt)
            return Act(EListKeyAction::eUnhandled);
        // Unlike Ctrl+D, this needs no selected row.
        return Act(EListKeyAction::eCommand, kCmdDeployTask);
    }
    return Act(EListKeyAction::eUnhandled);
}

} // namespace kez::explore
