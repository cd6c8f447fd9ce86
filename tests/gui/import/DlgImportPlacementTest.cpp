#include "DlgImportFixture.h"

#include "gui/platform/ui/WinAppEx.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace kez::import::test {
namespace {

// The main window at a fixed place on the work area, and no placement of the dialog kept.
class DlgImportPlacementTest : public DlgImportTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DlgImportTest::SetUp());
        CWinAppEx* app = AfxGetAppEx();
        ASSERT_NE(app, nullptr);
        app->CleanState(CDlgImport::kPlacementKey);
        main = AfxGetMainWnd();
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->GetWidget(), nullptr);
        area = main->GetWidget()->screen()->availableGeometry();
        main->SetWindowPos(nullptr, area.x() + 100, area.y() + 80, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        main->ShowWindow(SW_SHOWNORMAL);
    }

    void TearDown() override
    {
        if (CWinAppEx* app = AfxGetAppEx())
            app->CleanState(CDlgImport::kPlacementKey);
        DlgImportTest::TearDown();
    }

    static void Close(CDlgImport& dialog)
    {
        dialog.PostMessage(WM_CLOSE);
        EXPECT_TRUE(QTest::qWaitFor([] { return CDlgImport::GetOpenDialog() == nullptr; }, 10000));
    }

    CWnd* main = nullptr;
    QRect area;
};

// Not the whole work area: the template's size within the minimum and the work area, over
// the main window.
TEST_F(DlgImportPlacementTest, FirstOpeningFitsItsTemplateOnTheWorkAreaOverTheMainWindow)
{
    CDlgImport& dialog = Open();
    QWidget* widget = dialog.GetWidget();
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->isVisible(); }, 5000));
    const QRect frame = widget->frameGeometry();
    const QSize decoration = frame.size() - widget->size();
    const RECT templ = ::DialogUnitsToPixels(0, 0, 826, 538);
    const int expectedHeight =
        std::min(std::max<int>(templ.bottom - templ.top, widget->minimumHeight()), area.height() - decoration.height());
    EXPECT_EQ(widget->height(), expectedHeight);
    EXPECT_GE(widget->width(), widget->minimumWidth());
    EXPECT_LE(frame.height(), area.height());
    EXPECT_GE(frame.top(), area.top());
    EXPECT_TRUE(frame.intersects(main->GetWidget()->frameGeometry()));
    EXPECT_FALSE(widget->isMaximized());
}

// A second opening after the user moved and resized the window comes back there.
TEST_F(DlgImportPlacementTest, SecondOpeningKeepsWhereTheUserLeftIt)
{
    CDlgImport& first = Open();
    QWidget* widget = first.GetWidget();
    ASSERT_NE(widget, nullptr);
    first.SetWindowPos(nullptr, area.x() + 30, area.y() + 20, widget->minimumWidth() + 11, widget->minimumHeight() + 7,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    const QRect left = widget->geometry();
    ASSERT_NE(left, QRect());
    Close(first);

    CDlgImport& second = Open();
    ASSERT_NE(second.GetWidget(), nullptr);
    EXPECT_EQ(second.GetWidget()->geometry(), left);
}

} // namespace
} // namespace kez::import::test
