/*
 * Creates a real list box inside a parent window and checks its return codes and its horizontal
 * extent. Expected widths are measured with the font of the Qt list view behind the control, so
 * they hold for whatever font is in use.
 */
#include "gui/platform/ui/HScrollListBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>

#include <string>
#include <vector>

namespace {

// The list is a child of parent, so parent has to be created first, and TearDown destroys only the
// parent window.
class HScrollListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Window", L"List", WS_VISIBLE, RECT{0, 0, 200, 120}, nullptr, 0));
        ASSERT_TRUE(list.CreateEx(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOSEL,
                                  RECT{0, 0, 200, 120}, &parent, 1609));
    }
    void TearDown() override { parent.DestroyWindow(); }

    int Advance(const std::wstring& text) const
    {
        return list.GetListView()->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
    }

    CWnd parent;
    CHScrollListBox list;
};

TEST_F(HScrollListBoxTest, LinesKeepTheirOrderAndTextAndTheBoundsAreChecked)
{
    EXPECT_EQ(list.AddString(L"first"), 0);
    // The result is the index of the last line added, not how many were added: one line was there,
    // so two more end at index 2.
    EXPECT_EQ(list.AddStrings({L"<b>second</b>", L""}), 2);
    EXPECT_EQ(list.AddStrings({}), LB_ERR);
    EXPECT_EQ(list.GetCount(), 3);
    std::wstring text;
    EXPECT_EQ(list.GetText(1, text), 13);
    EXPECT_EQ(text, L"<b>second</b>") << "shown as it is";
    EXPECT_EQ(list.GetText(3, text), LB_ERR);
    EXPECT_EQ(list.GetText(-1, text), LB_ERR);
    // Success is 0 here, whereas SetCurSel below answers with the index itself.
    EXPECT_EQ(list.SetCaretIndex(2), 0);
    EXPECT_EQ(list.GetCaretIndex(), 2);
    EXPECT_EQ(list.SetCaretIndex(3), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCaretIndex(), LB_ERR);

    // No window was created for this one, so each call must report an error instead of a count or
    // an index.
    CHScrollListBox unmade;
    EXPECT_EQ(unmade.GetCount(), LB_ERR);
    EXPECT_EQ(unmade.AddString(L"x"), LB_ERR);
}

TEST_F(HScrollListBoxTest, TheHorizontalScrollReachesTheWidestLine)
{
    list.AddString(L"short");
    const int narrow = list.GetHorizontalExtent();
    EXPECT_GE(narrow, Advance(L"short"));
    const std::wstring wide(200, L'W');
    list.AddStrings({L"x", wide, L"y"});
    // QListView may put its layout off until later; doing it now makes the scroll bar's maximum
    // current before it is read.
    list.GetListView()->doItemsLayout();
    EXPECT_GE(list.GetHorizontalExtent(), Advance(wide));
    // An upper limit as well, so that the extent cannot run far beyond the text.
    EXPECT_LT(list.GetHorizontalExtent(), Advance(wide) + 20);
    QScrollBar* bar = list.GetListView()->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + list.GetListView()->viewport()->width(), Advance(wide))
        << "the end of the widest line can be scrolled into view";
    // A narrower line later keeps the extent.
    list.AddString(L"z");
    EXPECT_GE(list.GetHorizontalExtent(), Advance(wide));
}

} // namespace
