/*
 * Runs desktop alerts from creation to their end: placement, fading, automatic closing, the link,
 * the close button and the death of the owner. The owner frame records what a link sends it,
 * either a registered message or a command id. The derived alert sets a flag in its destructor,
 * which lets a test see that the object has freed itself. Links and timers act through the message
 * loop, so most outcomes are awaited with RunLoopUntil.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/DesktopAlert.h"
#include "gui/platform/ui/FrameWnd.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT ID_LINK_COMMAND = 61401;

UINT LinkMessage()
{
    // Registered once, at the first call. The id is known only at run time, which is why the
    // window procedure compares it with an if.
    static const UINT id = ::RegisterWindowMessageW(L"CTestDesktopAlert::m_linkClicked");
    return id;
}

class COwnerFrame : public CFrameWnd
{
public:
    std::vector<WPARAM> linkMessages;
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Commands are recorded and reported as handled without going to the base class.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == LinkMessage()) {
            linkMessages.push_back(wParam);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// The console's kind of alert: the link posts a registered message with its kind.
class CKindAlert : public CMFCDesktopAlertWnd
{
public:
    // The flag belongs to the test and must outlive the alert, which writes to it while being
    // destroyed.
    explicit CKindAlert(int kind, bool* deleted = nullptr) : m_kind(kind), m_deleted(deleted) {}
    ~CKindAlert() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    BOOL OnClickLinkButton(UINT uiCmdID) override
    {
        // FALSE declines the click when there is no window to post to.
        if (!GetOwnerHwnd())
            return FALSE;
        ::PostMessageW(GetOwnerHwnd(), uiCmdID, static_cast<WPARAM>(m_kind), 0);
        return TRUE;
    }

private:
    int m_kind;
    bool* m_deleted;
};

CMFCDesktopAlertWndInfo MakeInfo(UINT command)
{
    CMFCDesktopAlertWndInfo info;
    info.m_hIcon = ::LoadIcon(101);
    info.m_strText = L"A new message arrived!";
    info.m_strURL = L"Click here to show the chat window";
    // The same field serves both uses of the link: a registered message for the derived alert, a
    // plain command id for the library's own.
    info.m_nURLCmdID = command;
    return info;
}

class DesktopAlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = new COwnerFrame;
        ASSERT_TRUE(owner->Create(nullptr, L"owner"));
    }
    // Only the window is destroyed and no delete follows, because a frame window frees itself
    // along with its window.
    void TearDown() override { owner->DestroyWindow(); }

    COwnerFrame* owner = nullptr;
};

TEST_F(DesktopAlertTest, ShowsAtTheCornerTranslucentAndClosesItselfAfterItsTime)
{
    bool deleted = false;
    auto* alert = new CKindAlert(1, &deleted);
    EXPECT_EQ(alert->GetAutoCloseTime(), 5000);
    alert->SetTransparency(215);
    alert->SetAnimationType(CMFCDesktopAlertWnd::FADE);
    alert->SetAnimationSpeed(20);
    // All settings are made before Create, which shows the alert and so starts the fade and the
    // closing time.
    alert->SetAutoCloseTime(150);
    CMFCDesktopAlertWndInfo info = MakeInfo(LinkMessage());
    ASSERT_TRUE(alert->Create(owner, info));
    QWidget* widget = alert->GetWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
    const auto* text = widget->findChild<QLabel*>(QStringLiteral("AlertText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("A new message arrived!"));
    const auto* link = widget->findChild<QToolButton*>(QStringLiteral("AlertLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Click here to show the chat window"));

    // Bottom right of the work area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(widget->geometry().right(), area.right());
    EXPECT_LE(widget->geometry().bottom(), area.bottom());
    EXPECT_GT(widget->geometry().left(), area.center().x());
    EXPECT_GT(widget->geometry().top(), area.center().y());

    // Fades in to 215/255.
    EXPECT_TRUE(RunLoopUntil([&] { return qAbs(widget->windowOpacity() - 215.0 / 255.0) < 0.01; }, 2000));
    // Fetched while the alert exists: once it has deleted itself the pointer is dead, and only the
    // handle can still be tested.
    const HWND hWnd = alert->GetSafeHwnd();
    EXPECT_TRUE(RunLoopUntil([&] { return deleted; }, 3000));
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_FALSE(::DestroyWindow(hWnd));
}

TEST_F(DesktopAlertTest, LinkPostsTheOwnersMessageOrTheCommand)
{
    auto* alert = new CKindAlert(2);
    // Zero turns automatic closing off.
    alert->SetAutoCloseTime(0);
    CMFCDesktopAlertWndInfo info = MakeInfo(LinkMessage());
    ASSERT_TRUE(alert->Create(owner, info));
    auto* link = alert->GetWidget()->findChild<QToolButton*>(QStringLiteral("AlertLink"));
    ASSERT_NE(link, nullptr);
    link->click();
    ASSERT_TRUE(RunLoopUntil([&] { return !owner->linkMessages.empty(); }));
    // The message carries the alert's kind, 2, as its WPARAM.
    EXPECT_EQ(owner->linkMessages, std::vector<WPARAM>{2});
    // No automatic close: the alert stays until closed.
    EXPECT_TRUE(::IsWindow(alert->GetSafeHwnd()));
    const HWND hWnd = alert->GetSafeHwnd();
    EXPECT_TRUE(::DestroyWindow(hWnd));
    EXPECT_FALSE(::IsWindow(hWnd));

    // The library's own alert gives the owner the link's command.
    auto* plain = new CMFCDesktopAlertWnd;
    CMFCDesktopAlertWndInfo command = MakeInfo(ID_LINK_COMMAND);
    // A position given here replaces the corner, and with no transparency set the alert is fully
    // opaque.
    ASSERT_TRUE(plain->Create(owner, command, nullptr, CPoint(10, 20)));
    EXPECT_EQ(plain->GetLastPos().x, 10);
    EXPECT_EQ(plain->GetWidget()->pos(), QPoint(10, 20));
    EXPECT_EQ(plain->GetWidget()->windowOpacity(), 1.0);
    plain->ClickLink();
    ASSERT_TRUE(RunLoopUntil([&] { return !owner->commands.empty(); }));
    EXPECT_EQ(owner->commands, std::vector<UINT>{ID_LINK_COMMAND});
}

TEST_F(DesktopAlertTest, CloseButtonClosesAndOwnerlessAlertsWork)
{
    bool deleted = false;
    auto* alert = new CKindAlert(1, &deleted);
    CMFCDesktopAlertWndInfo info = MakeInfo(LinkMessage());
    ASSERT_TRUE(alert->Create(nullptr, info));
    // A second Create on an alert that already has its window is refused.
    EXPECT_FALSE(alert->Create(nullptr, info));
    // Without an owner the click is declined and nothing is posted.
    alert->ClickLink();
    auto* close = alert->GetWidget()->findChild<QToolButton*>(QStringLiteral("AlertClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_TRUE(RunLoopUntil([&] { return deleted; }));
}

TEST_F(DesktopAlertTest, AlertsGoWithTheirOwner)
{
    bool deleted = false;
    auto* alert = new CKindAlert(1, &deleted);
    CMFCDesktopAlertWndInfo info = MakeInfo(LinkMessage());
    auto* other = new COwnerFrame;
    ASSERT_TRUE(other->Create(nullptr, L"other owner"));
    alert->SetAutoCloseTime(30);
    ASSERT_TRUE(alert->Create(other, info));
    // The alert goes during this call, so the flag is checked at once, without running the loop.
    // The closing time of 30 ms is still pending then.
    other->DestroyWindow();
    EXPECT_TRUE(deleted);
    // Its timer, due after it was gone, reaches nothing.
    int spins = 0;
    // The count is there to keep the condition false, so that the loop runs for about 150 ms, well
    // past the 30 ms at which the timer was due.
    RunLoopUntil([&] { return ++spins > 1000000; }, 150);
}

} // namespace
