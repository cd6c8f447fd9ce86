/*
 * Loads the cleanup search bar into a bare owner window and checks what the user meets there:
 * labelled buttons, separators and a combo box that accepts typing. The tests find buttons by
 * command id and then look at them by index, so they also fix the order given by the resource. The
 * last one creates the bar through its runtime class and checks that a destroyed bar is gone from
 * the handle map and from its owner's children.
 */
#include "gui/tools/cleanup/VCleanupToolBarSearch.h"

#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ToolBarButton.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kez::cleanup;

// Each test gets a freshly created and loaded bar, so changes to its buttons do not carry over.
class CleanupToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The owner has to exist first, because the bar is created as its child, and the buttons
        // come only with LoadToolBar.
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 900, 80}, nullptr, 0));
        ASSERT_TRUE(bar.CreateEx(&owner, 0x0810, 0x50002804, CRect(1, 1, 1, 1), 7001));
        ASSERT_TRUE(bar.LoadToolBar(kSearchToolBarResource, 0, 0, TRUE));
    }
    void TearDown() override
    {
        // The bar goes before its owner. One test has already destroyed it by then, so this call
        // must also cope with a bar that has no window.
        bar.DestroyWindow();
        owner.DestroyWindow();
    }

    CWnd owner;
    CVCleanupToolBarSearch bar;
};

TEST_F(CleanupToolBarTest, AResetShowsEveryButtonWithItsText)
{
    struct Case
    {
        UINT id;
        const wchar_t* text;
    };
    // The search text is left out, since it is a combo box rather than a text button and has a
    // test of its own.
    const std::vector<Case> cases = {
        {kIdSearchLabel, L"Search:"},  {kIdFindPrevious, L"Find previous"},      {kIdFindNext, L"Find next"},
        {kIdMatchCase, L"Match case"}, {kIdMatchWholeWord, L"Match whole word"}, {kIdDone, L"Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int index = bar.CommandToIndex(c.id);
        ASSERT_GE(index, 0);
        const CMFCToolBarButton* button = bar.GetButton(index);
        EXPECT_EQ(button->m_strText, c.text);
        EXPECT_TRUE(button->m_bText);
        EXPECT_FALSE(button->m_bImage);
    }
    // The order of the resource, with its three separators.
    ASSERT_EQ(bar.GetCount(), 10);
    const std::vector<int> separators = {2, 5, 8};
    for (int index = 0; index < bar.GetCount(); ++index) {
        SCOPED_TRACE(index);
        const bool separator = std::find(separators.begin(), separators.end(), index) != separators.end();
        EXPECT_EQ(bar.GetButton(index)->IsSeparator() != FALSE, separator);
    }
    EXPECT_FALSE(bar.CanFloat());
}

TEST_F(CleanupToolBarTest, TheSearchBoxIsAnEditableComboThatTakesTyping)
{
    const int index = bar.CommandToIndex(kIdSearchText);
    ASSERT_EQ(index, 1);
    // The cast gives null if the placeholder from the resource was not replaced by a combo box
    // button.
    auto* search = dynamic_cast<CFMFCToolBarComboBoxButton*>(bar.GetButton(index));
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->m_bImage);
    CComboBox* combo = search->GetComboBox();
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetEditCtrl(), nullptr);
    // Keys go to the edit inside the combo, and the text is read back through the combo, so the
    // two must be connected.
    QTest::keyClicks(combo->GetEditCtrl()->GetWidget(), "[name]");
    std::wstring text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, L"[name]");
    CRect rect;
    combo->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), kSearchTextWidth);
}

TEST_F(CleanupToolBarTest, TheFrameworkMakesItByItsClassAndDestroyingItLeavesNoTrace)
{
    const CRuntimeClass* runtime = CRuntimeClass::FromName("CVCleanupToolBarSearch");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->m_wSchema, 1u);
    // CreateObject returns an object the caller owns; the unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CFMFCToolBarNonFloatable)));

    // Saved beforehand, because the bar forgets its handle once destroyed and the map lookup below
    // needs the old value.
    const HWND handle = bar.GetSafeHwnd();
    ASSERT_NE(handle, nullptr);
    bar.DestroyWindow();
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    const std::vector<CWnd*> children = owner.GetChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), &bar), children.end());
}

} // namespace
