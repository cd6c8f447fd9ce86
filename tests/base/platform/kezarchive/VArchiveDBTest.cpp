/*
 * Builds the CVArchiveDB adapter from session settings alone and with an archive's name and
 * versions, without opening a server or an archive, and checks what it takes over and what a
 * logout clears.
 */
#include "base/platform/kezarchive/VArchiveDB.h"

#include <gtest/gtest.h>

namespace {

TEST(VArchiveDBTest, APlainConnectionsAdapterTakesTheSessionsSettingsOnly)
{
    CKezDbI settings(nullptr, nullptr, 0, CKezDbI::ePrioritySystemAdministrator, CKezDbI::eAccessReadOnly,
                     static_cast<CKezDbI::eReceiveNotification>(0x43F), true, 15000);
    settings.SetAppInfo("console", DBVERSION(), "detail");

    // The settings object was never opened. The adapter takes its priority, access, notifications,
    // timeout and application name, and reports itself neither open nor valid.
    CVArchiveDB adapter(settings);

    EXPECT_FALSE(adapter.IsOpen());
    EXPECT_FALSE(adapter.IsValid());
    EXPECT_EQ(adapter.GetSessionPriority(), CKezDbI::ePrioritySystemAdministrator);
    EXPECT_EQ(adapter.GetSessionAccess(), CKezDbI::eAccessReadOnly);
    EXPECT_EQ(adapter.GetReceiveNotification(), 0x43Fu);
    EXPECT_EQ(adapter.GetFailSafeTimoutInMSecs(), 15000u);
    EXPECT_EQ(adapter.GetAppName(), "console");
    EXPECT_FALSE(adapter.HasArchive());
    EXPECT_EQ(adapter.GetArchive(), nullptr);
    EXPECT_TRUE(adapter.GetArchiveName().empty());
    EXPECT_FALSE(adapter.GetArchiveServerVersion().has_value());
    EXPECT_FALSE(adapter.GetArchiveClientVersion().has_value());
    EXPECT_TRUE(adapter.GetOriginalRoot().IsNull());
}

TEST(VArchiveDBTest, AnAdapterOfAnArchiveKeepsItsNameAndVersions)
{
    const DBVERSION server(2, 4, 1, 0, false);
    const DBVERSION client(2, 4, 0, 3, false);
    // The versions are passed by address and are optional: the adapter above has neither, and the
    // one below leaves out the client's.
    CVArchiveDB adapter(CKezDbI(), nullptr, "export.kza", &server, &client);
    EXPECT_EQ(adapter.GetArchiveName(), "export.kza");
    EXPECT_EQ(adapter.GetArchiveServerVersion(), server);
    EXPECT_EQ(adapter.GetArchiveClientVersion(), client);
}

TEST(VArchiveDBTest, LogoutForgetsTheOriginalRootOnly)
{
    const DBVERSION server(2, 4, 1, 0, false);
    CVArchiveDB adapter(CKezDbI(), nullptr, "a.kza", &server);
    // GetOriginalRoot returns a reference, so the root is set through it. The assertion after it
    // makes sure that the null found later is the work of OnLogout.
    adapter.GetOriginalRoot() = CUUID(42);
    ASSERT_FALSE(adapter.GetOriginalRoot().IsNull());

    adapter.OnLogout();

    EXPECT_TRUE(adapter.GetOriginalRoot().IsNull());
    EXPECT_EQ(adapter.GetArchiveName(), "a.kza");
    EXPECT_EQ(adapter.GetArchiveServerVersion(), server);
}

} // namespace
