/*
 * Drives a tooltip control with Qt help events on a child window and checks which text comes up.
 * Tools are registered by window and id, the pointer's position picks one of them, and the text is
 * formatted with an optional title. QToolTip is shared by the whole program, so the fixture hides
 * it before each request and at the end.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/ToolTipCtrl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ToolTipCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
        ASSERT_TRUE(child.Create(L"Child", L"", WS_VISIBLE, RECT{0, 0, 100, 50}, &parent, 1));
        ASSERT_TRUE(tips.Create(&parent));
    }
    void TearDown() override
    {
        QToolTip::hideText();
        parent.DestroyWindow();
    }

    // What the tip shows after the pointer rests at the point of the child.
    QString TipAt(int x, int y)
    {
        // Clears the tip of an earlier request, so that a visible one can only come from this
        // event.
        QToolTip::hideText();
        QWidget* widget = child.GetWidget();
        QHelpEvent help(QEvent::ToolTip, QPoint(x, y), widget->mapToGlobal(QPoint(x, y)));
        QApplication::sendEvent(widget, &help);
        // A request that shows nothing is ignored; a hidden tip fades out, so its text lingers.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    CWnd parent;
    CWnd child;
    CToolTipCtrl tips;
};

TEST_F(ToolTipCtrlTest, ShowsTheToolUnderThePointerWhileActive)
{
    const RECT corner{0, 0, 10, 10};
    ASSERT_TRUE(tips.AddTool(&child, L"Whole window"));
    // The id 7 keeps this tool apart from the one for the whole window. A second tool for the
    // window without an id is refused.
    ASSERT_TRUE(tips.AddTool(&child, L"Corner", &corner, 7));
    EXPECT_FALSE(tips.AddTool(&child, L"Again"));
    EXPECT_FALSE(tips.AddTool(nullptr, L"No window"));
    EXPECT_EQ(tips.GetToolCount(), 2);

    struct Case
    {
        int x;
        int y;
        QString text;
    };
    // The point (5, 5) lies in both tools, and the rectangle wins over the whole window; (50, 30)
    // lies outside it.
    for (const Case& c : std::vector<Case>{{5, 5, "Corner"}, {50, 30, "Whole window"}})
        EXPECT_EQ(TipAt(c.x, c.y), c.text) << c.x << "," << c.y;

    tips.Activate(FALSE);
    EXPECT_EQ(TipAt(5, 5), QString());
    tips.Activate(TRUE);
    tips.UpdateTipText(L"Changed", &child);
    EXPECT_EQ(TipAt(50, 30), "Changed");
    std::wstring text;
    // The update above named no id, so it changed the window's tool and left the corner's text
    // alone.
    tips.GetText(text, &child, 7);
    EXPECT_EQ(text, L"Corner");

    tips.DelTool(&child, 7);
    tips.DelTool(&child);
    EXPECT_EQ(tips.GetToolCount(), 0);
    EXPECT_EQ(TipAt(5, 5), QString());
}

TEST_F(ToolTipCtrlTest, ToolOfADestroyedWindowShowsNothing)
{
    ASSERT_TRUE(tips.AddTool(&child, L"Gone soon"));
    const std::wstring before = tips.TextAt(child.GetWidget(), 1, 1);
    EXPECT_EQ(before, L"Gone soon");
    // Fetched before DestroyWindow(), after which the child can no longer supply it.
    QWidget* widget = child.GetWidget();
    child.DestroyWindow();
    EXPECT_EQ(tips.TextAt(widget, 1, 1), L"");
}

// Without a title the text passes unchanged. With one the tip becomes rich text, so "<" in title
// and text is escaped and line breaks turn into tags, or Qt would read them as markup.
TEST_F(ToolTipCtrlTest, ATitleHeadsEveryTipAndTheTextShowsAsItStands)
{
    struct Case
    {
        const wchar_t* title;
        const wchar_t* text;
        QString shown;
    };
    const Case cases[] = {
        {L"", L"<b>plain</b>", QStringLiteral("<b>plain</b>")},
        {L"Info:", L"a < b\nnext", QStringLiteral("<b>Info:</b><br/>a &lt; b<br/>next")},
        {L"<i>", L"x", QStringLiteral("<b>&lt;i&gt;</b><br/>x")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tips.SetTitle(TTI_INFO, c.title));
        EXPECT_EQ(tips.FormatTip(c.text), c.shown);
    }
    tips.SetDelayTime(TTDT_RESHOW, 3000);
    EXPECT_EQ(tips.GetDelayTime(TTDT_RESHOW), 3000);
    // A delay that was never set reads as -1; setting one leaves the others alone.
    EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), -1);
}

} // namespace
