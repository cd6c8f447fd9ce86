#include "gui/platform/ui/CheckButton.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int IDC_CHECK = 1201;

// Records the commands its children send.
class CRecordingParent : public CWnd
{
public:
    std::vector<UINT> m_commands;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST(CheckButton, TogglesAndTellsItsParent)
{
    CRecordingParent m_dialog;
    ASSERT_TRUE(m_dialog.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    CCheckButton check;
    EXPECT_EQ(static_cast<int>(BST_UNCHECKED), check.GetCheck());
    ASSERT_TRUE(
        check.Create(L"Button", L"&Remember", WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 30}, &m_dialog, IDC_CHECK));
    std::wstring text;
    check.GetWindowText(text);
    EXPECT_EQ(L"&Remember", text);

    // Set from the program: no notification.
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(static_cast<int>(BST_CHECKED), check.GetCheck());
    EXPECT_TRUE(m_dialog.m_commands.empty());

    // Clicked: toggled, and the parent hears of it.
    check.CheckBox()->click();
    EXPECT_EQ(static_cast<int>(BST_UNCHECKED), check.GetCheck());
    EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(IDC_CHECK)}, m_dialog.m_commands);
    check.SetWindowTextW(L"Other");
    EXPECT_EQ(QStringLiteral("Other"), check.CheckBox()->text());
}

// BS_LEFTTEXT (BS_RIGHTBUTTON) puts the text on the left and the box at the right edge;
// without it the box is at the left edge, the text after it.
TEST(CheckButton, LeftTextPutsTheBoxAtTheRightEdge)
{
    CRecordingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    struct Case
    {
        const char* name;
        DWORD style;
        bool boxRight;
    };
    const Case cases[] = {
        {"plain", 0, false},
        {"left text", BS_LEFTTEXT, true},
        {"right button", BS_RIGHTBUTTON, true},
        {"left text, pushlike", BS_LEFTTEXT | BS_PUSHLIKE, true},
    };
    int id = IDC_CHECK;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCheckButton check;
        ASSERT_TRUE(check.Create(L"Button", L"connection string", WS_CHILD | WS_VISIBLE | c.style,
                                 RECT{10, 10, 210, 30}, &parent, id++));
        QCheckBox* box = check.CheckBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->layoutDirection() == Qt::RightToLeft, c.boxRight);
        if (c.style & BS_PUSHLIKE)
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        ASSERT_FALSE(indicator.isEmpty());
        EXPECT_EQ(indicator.center().x() > box->width() / 2, c.boxRight);
        EXPECT_EQ(text.center().x() < indicator.center().x(), c.boxRight);
        // The text stays the control's, whichever side it is on.
        std::wstring shown;
        check.GetWindowText(shown);
        EXPECT_EQ(shown, L"connection string");
    }
}

} // namespace

TEST(CheckButton, ThreeStateBoxShowsAndCyclesTheMixedState)
{
    CRecordingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    CCheckButton check;
    ASSERT_TRUE(check.Create(L"Button", L"Write", WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 30}, &parent, IDC_CHECK));
    EXPECT_FALSE(check.IsThreeState());

    // The mixed state turns the box three-state.
    check.SetCheck(BST_INDETERMINATE);
    EXPECT_TRUE(check.IsThreeState());
    EXPECT_EQ(static_cast<int>(BST_INDETERMINATE), check.GetCheck());

    // A click moves on from the mixed state and tells the parent.
    check.CheckBox()->click();
    EXPECT_NE(static_cast<int>(BST_INDETERMINATE), check.GetCheck());
    EXPECT_EQ(1u, parent.m_commands.size());

    // A two-state box never answers the mixed state.
    check.SetThreeState(false);
    check.SetCheck(BST_CHECKED);
    for (int i = 0; i < 3; ++i) {
        check.CheckBox()->click();
        EXPECT_NE(static_cast<int>(BST_INDETERMINATE), check.GetCheck());
    }
}
