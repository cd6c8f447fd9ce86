/*
 * Runs the application's startup against a fake login and checks which login steps follow from the
 * stored options. SetUp writes the case's profiles and auto-login options before the test calls
 * Start(), and the fake, the agent search and the frame record what startup does. The test then
 * compares the auto-login dialog, the handling of a manipulated password, the agent searches and
 * the final outcome: startup windows when the login is complete, a posted Login command when it is
 * not. Options and the profile name outlive a case, so TearDown puts them back.
 */
#include "FakeStartupLogin.h"
#include "ShellAppFixture.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/AutoLoginRun.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kez::test::FakeStartupLogin;
using kez::test::ShellAppTest;
using namespace kez::shell;

constexpr UINT kLoginCommand = 33013;

// Keeps the calls in one list, so that their order is checked along with their number.
class CRecordingAgentSearch : public IDeployAgentSearch
{
public:
    void SetSearchOnFirstShow() override { steps.push_back(L"on-show"); }
    void SearchForRunningDeployAgents(bool clean) override { steps.push_back(clean ? L"clean" : L"search"); }
    std::vector<std::wstring> steps;
};

// What SetUp stores as the auto-login password: the "no password" value, a properly scrambled one,
// or plain text that is not a stored form.
enum class EPassword
{
    eNone,
    eProtected,
    eManipulated,
};

struct StepsCase
{
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char* name;
    bool withProfiles;
    bool autoLogin;
    EPassword password;
    bool confirm;
    // The dialog activates a login profile, which completes the login when profiles exist.
    bool dialogActivatesProfile;
    // Not the same as autoLogin: a manipulated password suppresses the dialog although the option
    // is on.
    bool expectDialog;
    bool expectManipulated;
    // Decides three checks at once: the fake's cleared flag, the opening of the startup windows
    // and, inverted, the posted Login command.
    bool expectComplete;
    std::vector<std::wstring> expectAgentSteps;
};

// GoogleTest finds this by its name and signature and prints the case's name instead of its raw
// bytes.
void PrintTo(const StepsCase& c, std::ostream* os)
{
    *os << c.name;
}

std::wstring ProtectedPassword()
{
    // Made once, so that SetUp stores and the test expects the very same string, even if
    // scrambling the same text twice gave different results.
    static const std::wstring stored = kez::utils::ToWide(PasswordScrambler::ToStoredForm("correct horse"));
    return stored;
}

class StartupLoginStepsTest : public ShellAppTest, public ::testing::WithParamInterface<StepsCase>
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        // The agents member dies with the fixture, so the earlier search is kept and put back in
        // TearDown.
        previousSearch = SetDeployAgentSearch(&agents);
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        const StepsCase& c = GetParam();
        // Changes are made on a copy that is then handed back as a whole; the other values of the
        // set stay as they were.
        COptionsLoginProfiles profiles(*options->GetOptionsLoginProfiles());
        if (c.withProfiles)
            profiles.AddProfile(L"Night", {L"Studio@LOCALHOST"}, {});
        options->SetOptionsLoginProfiles(profiles);
        COptionsGeneralLogin login(*options->GetOptionsGeneralLogin());
        login.SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginEnable, c.autoLogin);
        login.SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginConfirm, c.confirm);
        const std::wstring password = c.password == EPassword::eNone        ? COptionsGeneralLogin::GetNoPasswordValue()
                                      : c.password == EPassword::eProtected ? ProtectedPassword()
                                                                            : std::wstring(L"not a stored form");
        login.SetOptionValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword, password);
        options->SetOptionsGeneralLogin(login);
        // Evaluated when the fake calls it, not here. The null test covers a call made while there
        // is no main frame.
        fake.isFrameFlagSet = [this] { return app->GetMainFrame() && app->GetMainFrame()->IsAutoLoginRunning(); };
        if (c.dialogActivatesProfile)
            fake.onAutoLogin = [] { SetCurrentLoginProfileName(L"Night"); };
    }

    void TearDown() override
    {
        // The profile name is not held by the fixture; left at "Night" it would carry over into
        // the next case.
        SetCurrentLoginProfileName(L"");
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        COptionsGeneralLogin fresh;
        options->SetOptionsGeneralLogin(fresh);
        COptionsLoginProfiles profiles(*options->GetOptionsLoginProfiles());
        profiles.RemoveProfile(L"Night");
        options->SetOptionsLoginProfiles(profiles);
        SetDeployAgentSearch(previousSearch);
        ShellAppTest::TearDown();
    }

    FakeStartupLogin fake;
    CRecordingAgentSearch agents;
    IDeployAgentSearch* previousSearch = nullptr;
};

TEST_P(StartupLoginStepsTest, FollowTheOptionsAndTheOutcome)
{
    const StepsCase& c = GetParam();
    // Must stand before Start(), so that startup meets the fake instead of a real login dialog.
    kez::test::ScopedStartupLogin installed(fake);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(fake.dialog);

    // Has to be an assertion that stops the test, since front() below needs a recorded run.
    ASSERT_EQ(fake.autoLogins.size(), c.expectDialog ? 1u : 0u);
    if (c.expectDialog) {
        const FakeStartupLogin::SAutoLoginRun& run = fake.autoLogins.front();
        EXPECT_EQ(run.passwordSet, c.password == EPassword::eProtected);
        // The stored form is handed over as it is stored, never unscrambled.
        EXPECT_EQ(run.storedPassword, c.password == EPassword::eProtected ? ProtectedPassword()
                                                                          : COptionsGeneralLogin::GetNoPasswordValue());
        // With confirmation the dialog waits for the user; without it the login starts by itself.
        EXPECT_EQ(run.startAutomatically, !c.confirm);
        EXPECT_EQ(run.tries, kAutoLoginTries);
        EXPECT_TRUE(run.frameFlagSet);
    }
    // The flag spans the dialog only: set while the fake runs, gone once startup is through.
    EXPECT_FALSE(app->GetMainFrame()->IsAutoLoginRunning());

    COptionsGeneralLogin* login = CKezDbManagerOptions::Instance()->GetOptionsGeneralLogin();
    if (c.expectManipulated) {
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, kManipulatedAutoLoginMessage);
        EXPECT_EQ(fake.passwordsCleared, 1);
        // The repair is checked twice, first in the options in memory and then in the registry,
        // which the next program start would read.
        EXPECT_FALSE(login->CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable));
        EXPECT_EQ(login->CopyValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword), L"");
        CRegistryUtility key(login->GetKeyPath(), login->GetRootKey());
        // The fallback text comes back only if the value is no longer in the registry; an emptied
        // value would give "" and fail.
        EXPECT_EQ(key.GetString(L"AutoLoginPassword", L"<gone>", false, false, false), L"<gone>");
        // The fallback is true, so false proves that the switched-off option was really written.
        EXPECT_FALSE(key.GetBool(L"AutoLoginEnable", true, false, false));
    } else {
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(fake.passwordsCleared, 0);
    }

    EXPECT_EQ(agents.steps, c.expectAgentSteps);
    EXPECT_EQ(fake.cleared, c.expectComplete);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "OpenStartupWindows"), c.expectComplete ? 1 : 0);
    // Without -W the Login command is posted at once when the login is not complete.
    QCoreApplication::processEvents();
    const bool posted = std::count(frame.commands.begin(), frame.commands.end(), kLoginCommand) == 1;
    EXPECT_EQ(posted, !c.expectComplete);
}

// Expected steps when there are no profiles: a second search follows the first. With profiles but
// no login it stays at one, and a completed login leaves only "on-show".
const std::vector<std::wstring> kSearchBoth = {L"on-show", L"search", L"search"};
const std::vector<std::wstring> kProfilesNoLogin = {L"on-show", L"search"};

// The values after the name follow the fields of StepsCase in order. The two manipulated rows
// differ in autoLogin alone: with it on, the bad password is reported and cleared; with it off it
// goes unnoticed, and no box appears.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLoginStepsTest,
    ::testing::Values(
        StepsCase{"NoProfilesNoAutoLogin", false, false, EPassword::eNone, false, false, false, false, false,
                  kSearchBoth},
        StepsCase{"ProfilesNoneActive", true, false, EPassword::eNone, false, false, false, false, false,
                  kProfilesNoLogin},
        StepsCase{
            "AutoLoginActivatesAProfile", true, true, EPassword::eNone, true, true, true, false, true, {L"on-show"}},
        StepsCase{"ProtectedAutoLoginWithoutResult", true, true, EPassword::eProtected, false, false, true, false,
                  false, kProfilesNoLogin},
        // Without profiles an active profile name does not complete the login.
        StepsCase{"ProfileNameWithoutProfiles", false, true, EPassword::eNone, false, true, true, false, false,
                  kSearchBoth},
        StepsCase{"ManipulatedPasswordDisablesAutoLogin", false, true, EPassword::eManipulated, false, false, false,
                  true, false, kSearchBoth},
        StepsCase{"ManipulatedPasswordWithAutoLoginOff", false, false, EPassword::eManipulated, false, false, false,
                  false, false, kSearchBoth}),
    [](const ::testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.name); });

} // namespace
