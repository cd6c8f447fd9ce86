/*
 * Puts a menu bar made from a registered template on a dialog and checks the three effects: the
 * bar shows the template's titles, the dialog grows and its controls move down by the bar's
 * height, and a chosen item arrives as a command. Each test gets a freshly created dialog, while
 * the template is registered once for the whole suite.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogMenuBar.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT IDR_TEST_MENU = 64201;
constexpr UINT ID_FIRST = 40101;
constexpr UINT ID_SECOND = 40102;
constexpr int IDC_LABEL = 1202;

// A modeless dialog that records its commands.
class CRecordingDialog : public CDialog
{
public:
    std::vector<UINT> m_commands;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

class DialogMenuBarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        kez::ui::RegisterMenuTemplate(IDR_TEST_MENU,
                                      {kez::ui::MenuItem(ID_FIRST, L"&First"),
                                       kez::ui::MenuPopup(L"&More", {kez::ui::MenuItem(ID_SECOND, L"&Second")})});
    }
    // The template is registered under a global id, so it is taken back once the suite is done.
    static void TearDownTestSuite() { kez::ui::UnregisterMenuTemplate(IDR_TEST_MENU); }

    void SetUp() override
    {
        m_dialog.m_dwStyle = WS_POPUP | WS_CAPTION;
        m_dialog.m_rcInitial = RECT{0, 0, 300, 200};
        ASSERT_TRUE(m_dialog.Create(0, nullptr));
    }
    void TearDown() override { m_dialog.DestroyWindow(); }

    CRecordingDialog m_dialog;
};

TEST_F(DialogMenuBarTest, ShowsTheTemplateAboveTheControls)
{
    // The label has to exist before the bar, since the test is about controls already in place
    // being moved.
    CStatic label;
    ASSERT_TRUE(label.Create(L"Static", L"x", WS_CHILD | WS_VISIBLE, RECT{10, 20, 60, 40}, &m_dialog, IDC_LABEL));
    const int heightBefore = m_dialog.GetWidget()->height();

    kez::ui::CDialogMenuBar bar;
    // A failed attempt must leave the dialog usable, because the next Create on it succeeds; the
    // one after that is refused as the bar exists.
    EXPECT_FALSE(bar.Create(m_dialog, 64299)); // no such template
    ASSERT_TRUE(bar.Create(m_dialog, IDR_TEST_MENU));
    EXPECT_FALSE(bar.Create(m_dialog, IDR_TEST_MENU));
    ASSERT_NE(nullptr, bar.GetBar());
    ASSERT_GT(bar.GetHeight(), 0);
    QStringList titles;
    for (const QAction* action : bar.GetBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&First", "&More"}));

    // The controls made before keep their place below the bar; the window grows by it.
    EXPECT_EQ(20 + bar.GetHeight(), label.GetWidget()->y());
    EXPECT_EQ(10, label.GetWidget()->x());
    EXPECT_EQ(heightBefore + bar.GetHeight(), m_dialog.GetWidget()->height());

    bar.GetBar()->actions().front()->trigger();
    // The command may arrive through the message loop, so the test waits for it.
    ASSERT_TRUE(RunLoopUntil([&] { return !m_dialog.m_commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>{ID_FIRST}, m_dialog.m_commands);
}

TEST_F(DialogMenuBarTest, WithoutWindowThereIsNoBar)
{
    // This dialog was never created and has no window to carry a bar, so Create fails and the
    // getters report height 0 and no menu.
    CDialog never;
    kez::ui::CDialogMenuBar bar;
    EXPECT_FALSE(bar.Create(never, IDR_TEST_MENU));
    EXPECT_EQ(0, bar.GetHeight());
    EXPECT_EQ(nullptr, bar.GetMenu());
}

} // namespace
