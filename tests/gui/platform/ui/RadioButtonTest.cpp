/*
 * Checks how radio buttons built on the CWnd layer change state when clicked and what they report
 * to their parent. The fixture makes a visible parent window that logs command ids, and each test
 * creates its buttons as children of it, with WS_GROUP marking where a new group starts. Clicks
 * enter through the underlying QRadioButton and arrive in the parent's OnCommand, while SetCheck
 * changes a state from the program's side.
 */
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/CheckButton.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Records the commands its children send.
class CRecordingParent : public CWnd
{
public:
    std::vector<UINT> m_commands;

    // The low word of wParam carries the control id. It is logged before the base class handles
    // the message, so the log keeps the order of the clicks.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

class RadioButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    }
    // The last digit of the id picks the row: 1003 gives top 60 and bottom 78, so ids that differ
    // in that digit do not overlap.
    bool Make(CRadioButton& radio, UINT id, DWORD style)
    {
        const int top = static_cast<int>(id % 10) * 20;
        return radio.Create(L"Button", L"Choice", WS_CHILD | WS_VISIBLE | style, RECT{10, top, 200, top + 18}, &parent,
                            id) != FALSE;
    }
    std::vector<int> Checks(const std::array<CRadioButton, 5>& radios) const
    {
        std::vector<int> checks;
        for (const CRadioButton& radio : radios)
            checks.push_back(radio.GetCheck());
        return checks;
    }

    CRecordingParent parent;
};

TEST_F(RadioButtonTest, AutomaticButtonsUncheckOnlyTheirOwnGroup)
{
    // Two groups: 1000-1002 and 1003-1004.
    std::array<CRadioButton, 5> radios;
    ASSERT_TRUE(Make(radios[0], 1000, BS_AUTORADIOBUTTON | WS_GROUP));
    ASSERT_TRUE(Make(radios[1], 1001, BS_AUTORADIOBUTTON));
    ASSERT_TRUE(Make(radios[2], 1002, BS_AUTORADIOBUTTON));
    ASSERT_TRUE(Make(radios[3], 1003, BS_AUTORADIOBUTTON | WS_GROUP));
    ASSERT_TRUE(Make(radios[4], 1004, BS_AUTORADIOBUTTON));

    // Set from the program: no notification and no other button touched.
    radios[0].SetCheck(BST_CHECKED);
    radios[1].SetCheck(BST_CHECKED);
    radios[3].SetCheck(BST_CHECKED);
    EXPECT_EQ(Checks(radios), (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_TRUE(parent.m_commands.empty());

    struct Case
    {
        int clicked;
        std::vector<int> checks;
    };
    // The rows build on one another, each click starting from the checks the row before left.
    // Clicking 4 clears 3 but not 2, because 3 opened a new group.
    const Case cases[] = {
        {2, {0, 0, 1, 1, 0}},
        // A checked button stays checked.
        {2, {0, 0, 1, 1, 0}},
        {4, {0, 0, 1, 0, 1}},
        {0, {1, 0, 0, 0, 1}},
        {3, {1, 0, 0, 1, 0}},
    };
    std::vector<UINT> expected;
    for (const Case& c : cases) {
        radios[c.clicked].RadioButton()->click();
        // A click on the button that is already checked is reported too, so the log ends as 1002,
        // 1002, 1004, 1000, 1003.
        expected.push_back(1000u + static_cast<UINT>(c.clicked));
        EXPECT_EQ(Checks(radios), c.checks) << c.clicked;
    }
    EXPECT_EQ(parent.m_commands, expected);
}

TEST_F(RadioButtonTest, PlainButtonTellsItsParentAndKeepsItsState)
{
    CRadioButton plain;
    CRadioButton automatic;
    ASSERT_TRUE(Make(plain, 1100, BS_RADIOBUTTON | WS_GROUP));
    ASSERT_TRUE(Make(automatic, 1101, BS_AUTORADIOBUTTON));
    automatic.SetCheck(BST_CHECKED);
    // With BS_RADIOBUTTON a click only tells the parent: it neither checks this button nor clears
    // the automatic one in the same group.
    plain.RadioButton()->click();
    EXPECT_EQ(plain.GetCheck(), static_cast<int>(BST_UNCHECKED));
    EXPECT_EQ(automatic.GetCheck(), static_cast<int>(BST_CHECKED));
    EXPECT_EQ(parent.m_commands, std::vector<UINT>{1100u});

    // An automatic click leaves a plain button of its group alone.
    plain.SetCheck(BST_CHECKED);
    automatic.RadioButton()->click();
    EXPECT_EQ(plain.GetCheck(), static_cast<int>(BST_CHECKED));

    std::wstring text;
    plain.SetWindowTextW(L"Other");
    plain.GetWindowText(text);
    EXPECT_EQ(text, L"Other");
    // No window was created for this one, and GetCheck must still answer.
    CRadioButton unmade;
    EXPECT_EQ(unmade.GetCheck(), static_cast<int>(BST_UNCHECKED));
}

} // namespace
