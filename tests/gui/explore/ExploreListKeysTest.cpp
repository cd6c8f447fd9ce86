/*
 * Checks the function that turns a key message and the state of the list into a decision, without
 * creating a window. Key builds a common starting state, With alters one aspect of it, and Do
 * writes down the expected action, command and header. A single table pairs the states with the
 * decisions, and one loop compares them field by field.
 */
#include "gui/explore/list/ExploreListKeys.h"

#include <gtest/gtest.h>

namespace {

using kez::explore::DecideListKey;
using kez::explore::EListKeyAction;
using kez::explore::SListKeyDecision;
using kez::explore::SListKeyState;

// Bit flags, so that a case can combine them, as in kCtrl | kShift = 3.
enum EMods : unsigned
{
    kNone = 0,
    kCtrl = 1,
    kShift = 2,
    kAlt = 4,
};

// One file selected in a focused list of a connected server.
SListKeyState Key(WPARAM key, unsigned mods, UINT message = WM_KEYDOWN)
{
    // The fields not set here, such as labelEditOpen and enterEndedEdit, keep the values
    // SListKeyState starts with; the cases that need them set do so through With.
    SListKeyState s;
    s.message = message;
    s.key = key;
    s.ctrl = (mods & kCtrl) != 0;
    s.shift = (mods & kShift) != 0;
    s.alt = (mods & kAlt) != 0;
    s.listHasFocus = true;
    s.hasCurrentServer = true;
    s.serverExists = true;
    s.selectedCount = 1;
    s.allSelectedAreFiles = true;
    return s;
}

// The state is taken by value, so the change touches a copy. The plain function pointer accepts
// the lambdas below because they capture nothing.
SListKeyState With(SListKeyState s, void (*change)(SListKeyState&))
{
    change(s);
    return s;
}

// Actions without a command or clipboard header expect 0 in those fields, so a stray value left in
// the decision fails the case.
SListKeyDecision Do(EListKeyAction action, UINT command = 0, DWORD header = 0)
{
    return {action, command, header};
}

TEST(ExploreListKeysTest, KeysGiveTheirCommandsAndRequests)
{
    struct SCase
    {
        const char* name;
        SListKeyState state;
        SListKeyDecision expected;
    };
    // The count stays at 1; only the kind of the row changes, which moves Enter from command 32926
    // to 32902.
    const auto container = [](SListKeyState& s) { s.singleSelectedIsContainer = true; };
    // Enter and Ctrl+R need exactly one selected row, so with two they are passed on.
    const auto two = [](SListKeyState& s) { s.selectedCount = 2; };
    // allSelectedAreFiles stays true here, so the count alone must stop Ctrl+C and Ctrl+D. Ctrl+2
    // and Ctrl+Z still give their commands with nothing selected.
    const auto none = [](SListKeyState& s) { s.selectedCount = 0; };
    const auto unfocused = [](SListKeyState& s) { s.listHasFocus = false; };
    // While a label is being edited the keys belong to the edit: Backspace must not go to the
    // parent folder and Del must not delete the selected object.
    const auto editing = [](SListKeyState& s) { s.labelEditOpen = true; };
    // The Enter that closed a label edit must not also open the file, so the decision is to clear
    // the flag instead of giving command 32926.
    const auto afterRename = [](SListKeyState& s) { s.enterEndedEdit = true; };
    // Clears both flags, whereas serverGone keeps a current server that no longer exists. In both
    // states the clipboard keys tried here are swallowed with eHandled and not passed on.
    const auto noServer = [](SListKeyState& s) { s.hasCurrentServer = s.serverExists = false; };
    const auto serverGone = [](SListKeyState& s) { s.serverExists = false; };
    // A folder in the selection blocks Ctrl+Y, while Ctrl+C still goes to the clipboard.
    const auto withFolder = [](SListKeyState& s) { s.allSelectedAreFiles = false; };
    // The Delete commands follow a pattern: 32935 plain, plus 1 for Ctrl and plus 2 for Shift, so
    // Ctrl+Shift+Del gives 32935 + 1 + 2 = 32938. Alt cancels this, and Ctrl+Alt+Del falls back to
    // 32935. The clipboard header is the third argument of Do: 1 for X, 2 for C, 3 for Y. ePassOn
    // and eUnhandled are separate results and must not be merged: Ctrl+D without a selection is
    // passed on, while Ctrl+Shift+D is unhandled.
    const SCase cases[] = {
        // Context menu.
        {"Shift+F10", Key(VK_F10, kShift, WM_SYSKEYDOWN), Do(EListKeyAction::eContextMenu)},
        {"Apps", Key(VK_APPS, kNone), Do(EListKeyAction::eContextMenu)},
        {"Apps unfocused", With(Key(VK_APPS, kNone), unfocused), Do(EListKeyAction::ePassOn)},
        {"F10 alone", Key(VK_F10, kNone, WM_SYSKEYDOWN), Do(EListKeyAction::ePassOn)},
        {"key up", Key(VK_DELETE, kNone, WM_KEYUP), Do(EListKeyAction::ePassOn)},
        // Enter, rename, Backspace.
        {"Enter on a file", Key(VK_RETURN, kNone), Do(EListKeyAction::eCommand, 32926)},
        {"Enter on a folder", With(Key(VK_RETURN, kNone), container), Do(EListKeyAction::eCommand, 32902)},
        {"Enter on two rows", With(Key(VK_RETURN, kNone), two), Do(EListKeyAction::ePassOn)},
        {"Enter after a rename", With(Key(VK_RETURN, kNone), afterRename), Do(EListKeyAction::eClearEnterFlag)},
        {"Shift+Enter", Key(VK_RETURN, kShift), Do(EListKeyAction::ePassOn)},
        {"Alt+Enter", Key(VK_RETURN, kAlt), Do(EListKeyAction::ePassOn)},
        {"Enter unfocused", With(Key(VK_RETURN, kNone), unfocused), Do(EListKeyAction::ePassOn)},
        {"F2", Key(VK_F2, kNone), Do(EListKeyAction::eEditLabel)},
        {"Ctrl+R", Key('R', kCtrl), Do(EListKeyAction::eEditLabel)},
        {"Ctrl+R on two", With(Key('R', kCtrl), two), Do(EListKeyAction::ePassOn)},
        {"R alone", Key('R', kNone), Do(EListKeyAction::eUnhandled)},
        {"Backspace", Key(VK_BACK, kNone), Do(EListKeyAction::eParentFolder)},
        {"Backspace in an edit", With(Key(VK_BACK, kNone), editing), Do(EListKeyAction::eUnhandled)},
        // The Ctrl table.
        {"Ctrl+1", Key('1', kCtrl), Do(EListKeyAction::eCommand, 32903)},
        {"Ctrl+2", With(Key('2', kCtrl), none), Do(EListKeyAction::eCommand, 32904)},
        {"Ctrl+Shift+2", Key('2', kCtrl | kShift), Do(EListKeyAction::ePassOn)},
        {"Ctrl+A", Key('A', kCtrl), Do(EListKeyAction::ePassOn)},
        {"Ctrl+I", Key('I', kCtrl), Do(EListKeyAction::ePassOn)},
        {"Ctrl+Shift+A", Key('A', kCtrl | kShift), Do(EListKeyAction::eCommand, 32913)},
        {"Ctrl+Alt+A", Key('A', kCtrl | kAlt), Do(EListKeyAction::ePassOn)},
        {"Ctrl+V", Key('V', kCtrl), Do(EListKeyAction::ePaste)},
        {"Ctrl+V without server", With(Key('V', kCtrl), noServer), Do(EListKeyAction::eHandled)},
        {"Ctrl+C", Key('C', kCtrl), Do(EListKeyAction::ePutOnClipboard, 0, 2)},
        {"Ctrl+X", Key('X', kCtrl), Do(EListKeyAction::ePutOnClipboard, 0, 1)},
        {"Ctrl+Y", Key('Y', kCtrl), Do(EListKeyAction::ePutOnClipboard, 0, 3)},
        {"Ctrl+Y with a folder", With(Key('Y', kCtrl), withFolder), Do(EListKeyAction::ePassOn)},
        {"Ctrl+C with a folder", With(Key('C', kCtrl), withFolder), Do(EListKeyAction::ePutOnClipboard, 0, 2)},
        {"Ctrl+C without selection", With(Key('C', kCtrl), none), Do(EListKeyAction::ePassOn)},
        {"Ctrl+X server gone", With(Key('X', kCtrl), serverGone), Do(EListKeyAction::eHandled)},
        // Delete.
        {"Del", Key(VK_DELETE, kNone), Do(EListKeyAction::eDelete, 32935)},
        {"Shift+Del", Key(VK_DELETE, kShift), Do(EListKeyAction::eDelete, 32937)},
        {"Ctrl+Del", Key(VK_DELETE, kCtrl), Do(EListKeyAction::eDelete, 32936)},
        {"Ctrl+Shift+Del", Key(VK_DELETE, kCtrl | kShift), Do(EListKeyAction::eDelete, 32938)},
        {"Alt+Del", Key(VK_DELETE, kAlt, WM_SYSKEYDOWN), Do(EListKeyAction::eDelete, 32935)},
        {"Ctrl+Alt+Del", Key(VK_DELETE, kCtrl | kAlt, WM_SYSKEYDOWN), Do(EListKeyAction::eDelete, 32935)},
        {"Del in an edit", With(Key(VK_DELETE, kNone), editing), Do(EListKeyAction::ePassOn)},
        // Deploy, search, deploy task.
        {"Ctrl+D", Key('D', kCtrl), Do(EListKeyAction::eCommand, 32911)},
        {"Ctrl+D without selection", With(Key('D', kCtrl), none), Do(EListKeyAction::ePassOn)},
        {"Ctrl+Shift+D", Key('D', kCtrl | kShift), Do(EListKeyAction::eUnhandled)},
        {"Ctrl+F", Key('F', kCtrl), Do(EListKeyAction::eCommand, 32906)},
        {"Ctrl+Shift+S", Key('S', kCtrl | kShift), Do(EListKeyAction::eCommand, 32906)},
        {"S alone", Key('S', kNone), Do(EListKeyAction::eUnhandled)},
        {"F3", Key(kez::explore::kVkF3, kNone), Do(EListKeyAction::eCommand, 32906)},
        {"Shift+F3", Key(kez::explore::kVkF3, kShift), Do(EListKeyAction::eUnhandled)},
        {"Ctrl+Z", With(Key('Z', kCtrl), none), Do(EListKeyAction::eCommand, 32912)},
        {"Ctrl+Shift+Z", Key('Z', kCtrl | kShift), Do(EListKeyAction::eUnhandled)},
        {"other key", Key('Q', kCtrl), Do(EListKeyAction::eUnhandled)},
    };
    for (const SCase& c : cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case
        // name in the message tells which row failed.
        const SListKeyDecision got = DecideListKey(c.state);
        EXPECT_EQ(got.action, c.expected.action) << c.name;
        EXPECT_EQ(got.command, c.expected.command) << c.name;
        EXPECT_EQ(got.header, c.expected.header) << c.name;
    }
}

} // namespace
