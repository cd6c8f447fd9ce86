#include "gui/shell/frame/MainFrameKeys.h"

#include "gui/shell/frame/MainMenuCommandIds.h"

#include <gtest/gtest.h>

namespace {

using kez::shell::EMainFrameKey;
using kez::shell::GetMainFrameKey;
using kez::shell::SMainFrameKey;

constexpr UINT kDown = 0x100;
constexpr UINT kUp = 0x101;
constexpr UINT kSysDown = 0x104;
constexpr UINT kChar = 0x102;

constexpr WPARAM F(int n)
{
    return static_cast<WPARAM>(0x6F + n);
}

enum EMods
{
    kNone = 0,
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
};

constexpr SMainFrameKey Command(UINT id)
{
    return {EMainFrameKey::eCommand, id};
}
constexpr SMainFrameKey kNotMine{};
constexpr SMainFrameKey kSwallowed{EMainFrameKey::eSwallow, 0};
constexpr SMainFrameKey kCycle{EMainFrameKey::eFocusCycle, 0};

struct SKeyCase
{
    UINT message;
    WPARAM key;
    int mods;
    SMainFrameKey expected;
};

const SKeyCase kKeyCases[] = {
    // F10 arrives as a system key.
    {kSysDown, F(10), kCtrl, Command(ID_TOOLS_KEYWORDS)},
    {kSysDown, F(10), kNone, Command(ID_SERVER_SHUTDOWN)},
    {kSysDown, F(10), kShift, kNotMine},
    {kSysDown, F(10), kCtrl | kShift, kNotMine},
    {kSysDown, F(4), kNone, kNotMine},
    {kDown, F(10), kNone, kNotMine},
    // Ctrl+Shift.
    {kDown, F(1), kCtrl | kShift, kNotMine},
    {kDown, F(2), kCtrl | kShift, Command(ID_TOOLS_RUNNING_DEPLOY_TASKS)},
    {kDown, F(3), kCtrl | kShift, Command(ID_TOOLS_SCHEDULED_DEPLOY_TASKS)},
    {kDown, F(4), kCtrl | kShift, Command(ID_TOOLS_FINISHED_DEPLOY_TASKS)},
    {kDown, F(5), kCtrl | kShift, Command(ID_SERVER_DIFFERENCES)},
    {kDown, F(6), kCtrl | kShift, Command(ID_SERVER_JOURNAL)},
    {kDown, F(7), kCtrl | kShift, Command(ID_SERVER_ALERTS)},
    {kDown, F(8), kCtrl | kShift, Command(ID_TOOLS_ADDONS)},
    {kDown, 'B', kCtrl | kShift, kNotMine},
    // Ctrl.
    {kDown, 'B', kCtrl, Command(ID_VIEW_OBJECT_TYPES)},
    {kDown, F(6), kCtrl, Command(ID_VIEW_OBJECT_TYPES)},
    {kDown, 'E', kCtrl, Command(ID_VIEW_ACTIVE_SESSIONS)},
    {kDown, F(7), kCtrl, Command(ID_VIEW_ACTIVE_SESSIONS)},
    {kDown, 'G', kCtrl, Command(ID_SERVER_LOGIN)},
    {kDown, 'H', kCtrl, Command(ID_VIEW_CHAT)},
    {kDown, 'K', kCtrl, Command(ID_TOOLS_KEYWORDS)},
    {kDown, 'M', kCtrl, Command(ID_TOOLS_MONITOR_SERVERS)},
    {kDown, 'N', kCtrl, Command(ID_VIEW_DUPLICATES)},
    {kDown, F(5), kCtrl, Command(ID_VIEW_DUPLICATES)},
    {kDown, 'O', kCtrl, Command(ID_SERVER_LOGOUT)},
    {kDown, 'P', kCtrl, Command(ID_TOOLS_PREFERENCES)},
    {kDown, F(8), kCtrl, Command(ID_TOOLS_PREFERENCES)},
    {kDown, 'Q', kCtrl, Command(ID_SERVER_EXIT)},
    {kDown, 'T', kCtrl, Command(ID_SERVER_TERMINALS)},
    {kDown, 'U', kCtrl, Command(ID_TOOLS_USERS)},
    {kDown, F(9), kCtrl, Command(ID_TOOLS_USERS)},
    {kDown, 'W', kCtrl, Command(ID_SERVER_SHUTDOWN)},
    {kDown, F(1), kCtrl, Command(ID_IMPORT_DATA)},
    {kDown, F(2), kCtrl, Command(ID_IMPORT_ARCHIVES)},
    {kDown, F(3), kCtrl, Command(ID_IMPORT_SELECTED_ARCHIVES)},
    {kDown, F(4), kCtrl, Command(ID_IMPORT_RESUME)},
    {kDown, F(11), kCtrl, Command(ID_TOOLS_SEARCH_BY_UUID)},
    {kDown, 'A', kCtrl, kNotMine},
    {kDown, 0x09, kCtrl, kNotMine},
    {kDown, F(12), kCtrl, kNotMine},
    // No modifier.
    {kDown, 0x09, kNone, kCycle},
    {kDown, F(3), kNone, kSwallowed},
    {kDown, F(11), kNone, kSwallowed},
    {kDown, F(12), kNone, kSwallowed},
    {kDown, F(4), kNone, Command(ID_TOOLS_MONITOR_SERVERS)},
    {kDown, F(5), kNone, Command(ID_VIEW_REFRESH_EXPLORER)},
    {kDown, F(6), kNone, Command(ID_VIEW_CHAT)},
    {kDown, F(7), kNone, Command(ID_SERVER_LOGIN)},
    {kDown, F(8), kNone, Command(ID_SERVER_LOGOUT)},
    {kDown, F(9), kNone, Command(ID_SERVER_TERMINALS)},
    {kDown, F(1), kNone, kNotMine},
    {kDown, 'G', kNone, kNotMine},
    {kDown, 0x0D, kNone, kNotMine},
    // Shift alone, and Alt with anything, leave every key alone.
    {kDown, 0x09, kShift, kNotMine},
    {kDown, F(5), kShift, kNotMine},
    {kDown, F(3), kShift, kNotMine},
    {kDown, 'Q', kCtrl | kAlt, kNotMine},
    {kDown, F(5), kAlt, kNotMine},
    {kSysDown, F(10), kAlt, kNotMine},
    {kDown, F(2), kCtrl | kShift | kAlt, kNotMine},
    // Only presses.
    {kUp, 'Q', kCtrl, kNotMine},
    {kUp, 0x09, kNone, kNotMine},
    {kChar, 'q', kNone, kNotMine},
};

TEST(MainFrameKeys, EachKeyGivesItsCommandOnlyWithItsModifiers)
{
    for (const SKeyCase& c : kKeyCases) {
        const SMainFrameKey got =
            GetMainFrameKey(c.message, c.key, (c.mods & kAlt) != 0, (c.mods & kCtrl) != 0, (c.mods & kShift) != 0);
        EXPECT_EQ(got.action, c.expected.action) << std::hex << c.message << " " << c.key << " mods " << c.mods;
        EXPECT_EQ(got.command, c.expected.command) << std::hex << c.message << " " << c.key << " mods " << c.mods;
    }
}

} // namespace
