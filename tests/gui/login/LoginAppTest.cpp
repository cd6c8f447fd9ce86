/*
 * Checks the application that GetKezDbManagerApp returns while none is installed: it refuses or
 * answers null.
 */
#include "gui/login/LoginApp.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginApp, RefusesEverythingUntilInstalled)
{
    ASSERT_FALSE(kez::login::IsLoginAppInstalled());
    kez::login::ILoginApp& app = kez::login::GetKezDbManagerApp();
    int refusal = -1;
    // A non-null marker that is never dereferenced; only with it does the null check below show
    // that the refusal cleared the output.
    CKezDbServer* other = reinterpret_cast<CKezDbServer*>(1);
    EXPECT_FALSE(app.AddToAvailableServers(nullptr, false, &refusal, &other));
    EXPECT_EQ(kez::login::ILoginApp::kRefusedGeneral, refusal);
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(nullptr, app.GetCurrentServer());
    EXPECT_FALSE(app.LogOffServer(1, false, false));
    EXPECT_FALSE(app.CanLogOffAllServersExcept({}));
    EXPECT_EQ(nullptr, app.GetMainWindow());
    EXPECT_FALSE(app.DisplayPreferences(0));
}

} // namespace
