#include "UsersFixture.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/users/DlgKeyWords.h"
#include "gui/users/DlgTypes.h"
#include "gui/users/GroupsFrame.h"
#include "gui/users/UsersFrame.h"

#include <QWidget>

#include <functional>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

using AdministrationWindowsTaskbarTest = UsersFixture;

// Each administration window has a taskbar entry of its own: a top-level widget without a
// Qt parent, still owned by the window it was opened from and placed over it.
TEST_F(AdministrationWindowsTaskbarTest, EachWindowIsItsOwnTopLevelWindowOverItsOwner)
{
    struct Case
    {
        const char* name;
        unsigned windowId;
        std::function<void(CWnd*)> open;
    };
    const Case cases[] = {
        {"keywords", IDW_MANAGED_KEYWORDS, [](CWnd* owner) { CDlgKeyWords::Display(owner); }},
        {"object types", IDW_MANAGED_OBJECT_TYPES, [](CWnd* owner) { CDlgTypes::Display(owner); }},
        {"users", IDW_MANAGED_USERS, [](CWnd* owner) { CUsersFrame::Display(owner); }},
        {"groups", IDW_MANAGED_GROUPS, [](CWnd* owner) { CGroupsFrame::Display(owner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames delete themselves with their windows.
        auto* owner = new CFrameWnd;
        ASSERT_TRUE(owner->Create(nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 40, 700, 500)));
        c.open(owner);
        CWnd* window = CVWindowsManager::GetManagedWnd(&c.windowId);
        ASSERT_NE(window, nullptr);
        QWidget* widget = window->GetWidget();
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(RunLoopUntil([widget] { return widget->isVisible(); }));
        EXPECT_NE(window->GetExStyle() & WS_EX_APPWINDOW, 0U);
        EXPECT_TRUE(widget->isWindow());
        EXPECT_EQ(widget->parentWidget(), nullptr);
        EXPECT_EQ(window->GetParent(), owner);
        EXPECT_TRUE(widget->frameGeometry().intersects(owner->GetWidget()->frameGeometry()));
        // The owner takes its windows along.
        owner->DestroyWindow();
        EXPECT_EQ(CVWindowsManager::FindManagedWindow(&c.windowId), nullptr);
    }
}

} // namespace
} // namespace kez::users::test
