/*
 * Turns a key message and its modifier flags into a frame action by looking the key up in one of
 * three constant tables, picked by Ctrl and Shift. The tests run in a fixed order and each one
 * returns, so an earlier test hides whatever a later one would match. Nothing is kept between
 * calls: the answer depends on the arguments alone.
 */
#include "gui/shell/frame/MainFrameKeys.h"

#include "gui/shell/frame/MainMenuCommandIds.h"

namespace kez::shell {

namespace {

constexpr UINT kKeyDown = 0x0100;
constexpr UINT kSysKeyDown = 0x0104;
constexpr WPARAM kTab = 0x09;

// F1 is virtual key 0x70, so F(10) gives 0x6F + 10 = 0x79.
constexpr WPARAM F(int n)
{
    return static_cast<WPARAM>(0x6F + n);
}

struct SKeyEntry
{
    WPARAM key;
    UINT command;
};

// Ctrl+Shift; Ctrl+Shift+F1 is not the frame's.
constexpr SKeyEntry kCtrlShift[] = {
    {F(2), ID_TOOLS_RUNNING_DEPLOY_TASKS},
    {F(3), ID_TOOLS_SCHEDULED_DEPLOY_TASKS},
    {F(4), ID_TOOLS_FINISHED_DEPLOY_TASKS},
    {F(5), ID_SERVER_DIFFERENCES},
    {F(6), ID_SERVER_JOURNAL},
    {F(7), ID_SERVER_ALERTS},
    {F(8), ID_TOOLS_ADDONS},
};

// Letters must be capitals, as their virtual-key codes are the uppercase ASCII codes; a lowercase
// 'b' (0x62) would match numpad 2.
constexpr SKeyEntry kCtrl[] = {
    {'B', ID_VIEW_OBJECT_TYPES},
    {F(6), ID_VIEW_OBJECT_TYPES},
    {'E', ID_VIEW_ACTIVE_SESSIONS},
    {F(7), ID_VIEW_ACTIVE_SESSIONS},
    {'G', ID_SERVER_LOGIN},
    {'H', ID_VIEW_CHAT},
    {'K', ID_TOOLS_KEYWORDS},
    {'M', ID_TOOLS_MONITOR_SERVERS},
    {'N', ID_VIEW_DUPLICATES},
    {F(5), ID_VIEW_DUPLICATES},
    {'O', ID_SERVER_LOGOUT},
    {'P', ID_TOOLS_PREFERENCES},
    {F(8), ID_TOOLS_PREFERENCES},
    {'Q', ID_SERVER_EXIT},
    {'T', ID_SERVER_TERMINALS},
    {'U', ID_TOOLS_USERS},
    {F(9), ID_TOOLS_USERS},
    {'W', ID_SERVER_SHUTDOWN},
    {F(1), ID_IMPORT_DATA},
    {F(2), ID_IMPORT_ARCHIVES},
    {F(3), ID_IMPORT_SELECTED_ARCHIVES},
    {F(4), ID_IMPORT_RESUME},
    {F(11), ID_TOOLS_SEARCH_BY_UUID},
};

constexpr SKeyEntry kPlain[] = {
    {F(4), ID_TOOLS_MONITOR_SERVERS}, {F(5), ID_VIEW_REFRESH_EXPLORER}, {F(6), ID_VIEW_CHAT},
    {F(7), ID_SERVER_LOGIN},          {F(8), ID_SERVER_LOGOUT},         {F(9), ID_SERVER_TERMINALS},
};

// The first match wins, so a key entered twice keeps its earlier command; a miss gives eNone with
// command 0.
template <std::size_t N> SMainFrameKey Find(const SKeyEntry (&table)[N], WPARAM key)
{
    for (const SKeyEntry& entry : table) {
        if (entry.key == key)
            return {EMainFrameKey::eCommand, entry.command};
    }
    return {};
}

} // namespace

SMainFrameKey GetMainFrameKey(UINT message, WPARAM key, bool alt, bool ctrl, bool shift)
{
    if (alt)
        return {};
    // Windows sends F10 as WM_SYSKEYDOWN even without Alt, so it is handled here and not in the
    // tables.
    if (message == kSysKeyDown) {
        if (key != F(10) || shift)
            return {};
        return {EMainFrameKey::eCommand, ctrl ? ID_TOOLS_KEYWORDS : ID_SERVER_SHUTDOWN};
    }
    if (message != kKeyDown)
        return {};
    // Ctrl is settled here, hit or miss: Ctrl+F3 finds its import command and never reaches the
    // swallowing of F3 below.
    if (ctrl)
        return shift ? Find(kCtrlShift, key) : Find(kCtrl, key);
    if (shift)
        return {};
    if (key == kTab)
        return {EMainFrameKey::eFocusCycle, 0};
    if (key == F(3) || key == F(11) || key == F(12))
        return {EMainFrameKey::eSwallow, 0};
    return Find(kPlain, key);
}

} // namespace kez::shell
