/*
 * Desktop alerts are opened, replaced, clicked and closed through CDesktopAlerts, which holds at
 * most one alert for each kind. A real hidden window serves as owner and records the link
 * messages, so a click can be followed from the alert through the message loop to the kind it
 * reports. Wrong use is read from the recording error report UI, which is shared by the process
 * and therefore reset before each test.
 */
#include "gui/shell/frame/DesktopAlerts.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// Records the link messages it gets.
class CAlertOwner : public CWnd
{
public:
    // The wParam of each link message in order of arrival; the tests expect it to be the alert's
    // kind.
    std::vector<WPARAM> clicked;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVDesktopAlertWnd::g_cuiMessageURLClicked) {
            clicked.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test an owner window and an empty set of alerts, with the echo of error reports off
// until TearDown.
class DesktopAlertsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
    }
    // The alerts go first, while the window that owns them still exists.
    void TearDown() override
    {
        alerts.CloseAll();
        owner.DestroyWindow();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    CAlertOwner owner;
    CDesktopAlerts alerts;
};

TEST_F(DesktopAlertsTest, OneAlertPerKindAndANewOneReplacesItsKind)
{
    alerts.ShowDesktopAlert(&owner, kDesktopAlertChatMessage, nullptr);
    alerts.ShowDesktopAlert(&owner, kDesktopAlertServerMessage, nullptr);
    CVDesktopAlertWnd* chat = alerts.GetAlert(kDesktopAlertChatMessage);
    CVDesktopAlertWnd* server = alerts.GetAlert(kDesktopAlertServerMessage);
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(chat->GetInfo().m_strText, L"A new message arrived!");
    EXPECT_EQ(chat->GetAutoCloseTime(), 5000);
    EXPECT_EQ(server->GetInfo().m_strText, L"A new server message arrived!");
    EXPECT_EQ(server->GetAutoCloseTime(), 0);
    for (CVDesktopAlertWnd* alert : {chat, server}) {
        EXPECT_EQ(alert->GetInfo().m_strURL, L"Click here to show the chat window");
        EXPECT_EQ(alert->GetTransparency(), 215);
        EXPECT_EQ(alert->GetAnimationType(), CMFCDesktopAlertWnd::FADE);
        EXPECT_EQ(alert->GetOwnerHwnd(), owner.GetSafeHwnd());
    }

    // Kept as a plain value, because the old alert must not be used through its pointer once it is
    // replaced. IsWindow can still be asked about the handle.
    const HWND firstChat = chat->GetSafeHwnd();
    alerts.ShowDesktopAlert(&owner, kDesktopAlertChatMessage, nullptr);
    EXPECT_FALSE(::IsWindow(firstChat));
    ASSERT_NE(alerts.GetAlert(kDesktopAlertChatMessage), nullptr);
    EXPECT_NE(alerts.GetAlert(kDesktopAlertChatMessage)->GetSafeHwnd(), firstChat);
    // The same pointer as before: replacing the chat alert leaves the server alert untouched.
    EXPECT_EQ(alerts.GetAlert(kDesktopAlertServerMessage), server);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(DesktopAlertsTest, LinkTellsTheOwnerItsKindAndCloseTakesOnlyThatKind)
{
    alerts.ShowDesktopAlert(&owner, kDesktopAlertChatMessage, nullptr);
    alerts.ShowDesktopAlert(&owner, kDesktopAlertServerMessage, nullptr);
    alerts.GetAlert(kDesktopAlertServerMessage)->ClickLink();
    // The loop runs until the message is there, so the check does not rely on ClickLink delivering
    // it before it returns.
    ASSERT_TRUE(RunLoopUntil([&] { return !owner.clicked.empty(); }));
    EXPECT_EQ(owner.clicked, std::vector<WPARAM>{kDesktopAlertServerMessage});

    alerts.CloseDesktopAlert(kDesktopAlertServerMessage, true);
    EXPECT_EQ(alerts.GetAlert(kDesktopAlertServerMessage), nullptr);
    EXPECT_NE(alerts.GetAlert(kDesktopAlertChatMessage), nullptr);
    // Closing a kind that is not open does nothing.
    alerts.CloseDesktopAlert(kDesktopAlertServerMessage, true);
}

TEST_F(DesktopAlertsTest, UnknownKindIsReportedAndShowsNothing)
{
    // 3 is none of the known kinds: it leaves one invalid-case report and no alert.
    alerts.ShowDesktopAlert(&owner, 3, nullptr);
    EXPECT_EQ(alerts.GetAlert(3), nullptr);
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);
}

TEST_F(DesktopAlertsTest, WithoutOwnerTheLinkIsDeclined)
{
    // This alert never gets a window or an owner, so there is nobody to tell and the handler must
    // return FALSE.
    CVDesktopAlertWnd alert(kDesktopAlertChatMessage);
    EXPECT_FALSE(alert.OnClickLinkButton(CVDesktopAlertWnd::g_cuiMessageURLClicked));
}

} // namespace
