/*
 * Clicks through the seven check boxes of the startup page and compares which boxes are ticked,
 * which are enabled and what the working copy holds. The boxes form a hierarchy: the first one
 * overrules the three window boxes, and each window box governs its own "only if last opened" box.
 * Disabled boxes keep their values. Apply moves the working copy into the current options and the
 * store, where a newly loaded set and the reopened page must find it.
 */
#include "gui/preferences/PropPageOptionsGeneralStartup.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace generalstartup {
namespace {

using Page = CPropPageOptionsGeneralStartup;
using Startup = COptionsGeneralStartup;

// The seven boxes in id order, and their options.
constexpr UINT kBoxes[] = {Page::IDC_CB_ALL_LAST_OPENED,      Page::IDC_CB_MONITOR_SERVERS,
                           Page::IDC_CB_MONITOR_SERVERS_LAST, Page::IDC_CB_ACTIVE_SESSIONS,
                           Page::IDC_CB_ACTIVE_SESSIONS_LAST, Page::IDC_CB_TERMINALS,
                           Page::IDC_CB_TERMINALS_LAST};
// Runs parallel to kBoxes: the option at an index belongs to the box at the same index. Checks()
// and Working() are compared with one expected vector, so both arrays must keep the same order.
constexpr unsigned int kOptions[] = {
    Startup::idDoAutoOpenAllLastOpenedWindows,           Startup::idDoAutoOpenMonitorServers,
    Startup::idDoAutoOpenMonitorServersOnlyIfLastOpened, Startup::idDoAutoOpenActiveSessions,
    Startup::idDoAutoOpenActiveSessionsOnlyIfLastOpened, Startup::idDoAutoOpenTerminals,
    Startup::idDoAutoOpenTerminalsOnlyIfLastOpened};

class StartupPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageGeneralStartup>
{
protected:
    void ResetOptions() override
    {
        Startup defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsGeneralStartup(defaults);
    }
    static Startup& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsGeneralStartup(); }
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (UINT id : kBoxes)
            checks.push_back(Checked(id));
        return checks;
    }
    std::vector<bool> Enables() const
    {
        std::vector<bool> enables;
        for (UINT id : kBoxes)
            enables.push_back(Enabled(id));
        return enables;
    }
    std::vector<bool> Working() const
    {
        std::vector<bool> values;
        for (unsigned int id : kOptions)
            values.push_back(page->GetWorkingOptions().GetValue<bool>(id));
        return values;
    }
};

TEST_F(StartupPageTest, BoxesAreEnabledAsTheBoxesAboveThemSay)
{
    // The defaults: every window's boxes disabled under the first box.
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true, false, true, false, true}));
    // The ticked first box disables the other six, whatever they hold. Once it is clear, the
    // window boxes are enabled, and an "only if" box is enabled only while its window box is
    // ticked.
    EXPECT_EQ(Enables(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());

    struct Case
    {
        UINT clicked;
        std::vector<bool> checks;
        std::vector<bool> enables;
    };
    // Each case makes one click and continues from the state the case before it left, so a case
    // cannot be moved or removed alone. The two clicks on the terminals box, for example, turn
    // index 5 on and off; index 6 is enabled and disabled along with it, while its value stays
    // true.
    const Case cases[] = {
        // The window boxes come alive; their "only if" boxes wait for them.
        {Page::IDC_CB_ALL_LAST_OPENED,
         {false, false, true, false, true, false, true},
         {true, true, false, true, false, true, false}},
        {Page::IDC_CB_MONITOR_SERVERS,
         {false, true, true, false, true, false, true},
         {true, true, true, true, false, true, false}},
        {Page::IDC_CB_MONITOR_SERVERS_LAST,
         {false, true, false, false, true, false, true},
         {true, true, true, true, false, true, false}},
        {Page::IDC_CB_TERMINALS,
         {false, true, false, false, true, true, true},
         {true, true, true, true, false, true, true}},
        {Page::IDC_CB_TERMINALS,
         {false, true, false, false, true, false, true},
         {true, true, true, true, false, true, false}},
        // Back under the first box: all disabled, the values kept.
        {Page::IDC_CB_ALL_LAST_OPENED,
         {true, true, false, false, true, false, true},
         {true, false, false, false, false, false, false}},
        // And they count again.
        {Page::IDC_CB_ALL_LAST_OPENED,
         {false, true, false, false, true, false, true},
         {true, true, true, true, false, true, false}},
        {Page::IDC_CB_ACTIVE_SESSIONS,
         {false, true, false, true, true, false, true},
         {true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        Click(c.clicked);
        EXPECT_EQ(Checks(), c.checks) << c.clicked;
        EXPECT_EQ(Enables(), c.enables) << c.clicked;
        // The boxes are the working copy.
        EXPECT_EQ(Working(), c.checks) << c.clicked;
        // None of the eight states equals the defaults, which are also the stored set until Apply,
        // so both buttons must stay enabled throughout the loop.
        EXPECT_TRUE(ApplyEnabled()) << c.clicked;
        EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS)) << c.clicked;
    }

    PressApply();
    EXPECT_FALSE(ApplyEnabled());
    // What the main frame reads at the next start.
    Startup stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    std::vector<bool> values;
    for (unsigned int id : kOptions)
        values.push_back(stored.GetValue<bool>(id));
    EXPECT_EQ(values, cases[std::size(cases) - 1].checks);
    // Compares the whole sets, not just the seven options read above.
    EXPECT_TRUE(stored == Current());

    // Reopened on the stored set.
    Reopen();
    EXPECT_EQ(Checks(), cases[std::size(cases) - 1].checks);
    EXPECT_EQ(Enables(), cases[std::size(cases) - 1].enables);
}

TEST_F(StartupPageTest, UndoingAClickLeavesThePageClean)
{
    for (UINT id : {Page::IDC_CB_ALL_LAST_OPENED, Page::IDC_CB_MONITOR_SERVERS, Page::IDC_CB_MONITOR_SERVERS_LAST}) {
        Click(id);
        EXPECT_TRUE(ApplyEnabled()) << id;
    }
    // Undone in reverse order, so that each box is still enabled when it is clicked: the "only if"
    // box needs its window box ticked, and both need the first box clear.
    for (UINT id : {Page::IDC_CB_MONITOR_SERVERS_LAST, Page::IDC_CB_MONITOR_SERVERS, Page::IDC_CB_ALL_LAST_OPENED})
        Click(id);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
}

TEST_F(StartupPageTest, SetDefaultsRestoresTheBoxesAndTheirStates)
{
    // The order matters here too: the first click enables the sessions box, and the second one
    // enables its "only if" box for the third.
    Click(Page::IDC_CB_ALL_LAST_OPENED);
    Click(Page::IDC_CB_ACTIVE_SESSIONS);
    Click(Page::IDC_CB_ACTIVE_SESSIONS_LAST);
    PressApply();
    ASSERT_TRUE(Current().GetValue<bool>(Startup::idDoAutoOpenActiveSessions));
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true, false, true, false, true}));
    EXPECT_EQ(Enables(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // The defaults are so far only in the working copy and the store holds the three clicks, so
    // there is something to apply.
    EXPECT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_TRUE(Current() == Startup(HKEY_CURRENT_USER));
}

TEST_F(StartupPageTest, APageNeverShownAppliesNothing)
{
    Close();
    // Created without a sheet, so there are no controls to read. Both calls must still report
    // success, because a false result would mean a refusal.
    Page unshown;
    EXPECT_TRUE(unshown.OnValidate());
    EXPECT_TRUE(unshown.OnApply());
}

} // namespace
} // namespace generalstartup
