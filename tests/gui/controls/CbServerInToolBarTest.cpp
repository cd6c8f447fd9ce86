/*
 * Tests the toolbar button that holds a server combo box: the order of its entries, the server
 * kept with each one, the selection and the reports on bad indexes. The button keeps its entries
 * with or without a window, so the main test runs the same steps both ways. With a window it also
 * compares the real combo box to what the button says. Error reports go to a recorder that the
 * fixture clears before and after each test.
 */
#include "gui/controls/CbServerInToolBar.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/ComboBox.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_SERVERS = 33700;

// Reads through the button's own methods, so it also works while there is no window.
std::vector<std::wstring> Items(CCbServerInToolBar& button)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < button.GetCount(); ++i) {
        std::wstring text;
        button.GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

// Reads the window directly and not through the button, so that a difference between the two shows
// up.
std::vector<std::wstring> WindowItems(const CComboBox& combo)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        std::wstring text;
        combo.GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

class CbServerInToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reports().Reset();
        Reports().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        // The bar serves as parent for the button's combo box. If it can't be created, the fatal
        // failure keeps the test body from running.
        ASSERT_TRUE(m_bar.CreateEx(0, L"Bar", L"Bar", WS_VISIBLE, RECT{0, 0, 400, 60}, nullptr, 0));
    }
    void TearDown() override
    {
        Reports().Reset();
        KezDebug::ResetReportStateForTests();
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    CWnd m_bar;
};

TEST_F(CbServerInToolBarTest, AllServersSortsFirstAndServersWithoutCase)
{
    CCbServerInToolBar button(ID_SERVERS, -1);
    const std::wstring all = CCbServerBase::GetAllServersText();
    struct Case
    {
        std::wstring first;
        std::wstring second;
        int sign;
    };
    // Only the sign counts. The text for all servers comes before anything else, even itself, so
    // comparing it with itself gives -1 and not 0. Two server texts that differ only in case
    // compare as 0.
    const std::vector<Case> cases = {
        {all, L"Alpha", -1},
        {L"Alpha", all, 1},
        {all, all, -1},
        {L"apple", L"Banana", -1},
        {L"Banana", L"apple", 1},
        {L"studio@A (x)", L"STUDIO@a (X)", 0},
        {L"b@HOST (u)", L"a@HOST (u)", 1},
        {L"", L"a", -1},
    };
    for (const Case& c : cases) {
        const int result = button.Compare(c.first.c_str(), c.second.c_str());
        // Reduces a result of any size to its sign: 7 becomes 1 - 0 = 1, and -3 becomes 0 - 1 =
        // -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first.size() << " " << c.second.size();
    }
}

TEST_F(CbServerInToolBarTest, ItemsKeepTheirServersAndTheSelection)
{
    const std::wstring all = CCbServerBase::GetAllServersText();
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        CCbServerInToolBar button(ID_SERVERS, -1);
        if (window) {
            // Giving the button a parent is what creates its combo box window; without this call
            // it works from its own entries alone.
            button.OnChangeParentWnd(&m_bar);
            ASSERT_NE(button.GetComboBox(), nullptr);
        }
        EXPECT_EQ(button.GetComboType(), 2);
        EXPECT_EQ(button.AddString(L"bravo@HOST (u)"), 0);
        // The server is set right after adding, while the returned index is still valid: the next
        // entry goes in at 0 and pushes this one to 1.
        button.SetServerOfItem(0, 2);
        EXPECT_EQ(button.GetCurSel(), -1) << "adding selects nothing";
        EXPECT_EQ(button.AddString(L"Alpha@HOST (u)"), 0);
        button.SetServerOfItem(0, 1);
        // Selects "bravo". The entry for all servers then pushes it to 2 and "alpha" pushes it to
        // 3, which is the index expected further down.
        EXPECT_EQ(button.SetCurSel(1), 1);
        EXPECT_EQ(button.InsertAllServers(), 0);
        button.SetServerOfItem(0, CCbServerBase::kAllServers);
        EXPECT_EQ(button.AddString(L"alpha@HOST (u)"), 2) << "a case variant is a server of its own";
        button.SetServerOfItem(2, 3);
        EXPECT_EQ(button.GetCurSel(), 3) << "the selection stays on its item";
        const std::vector<std::wstring> expected = {all, L"Alpha@HOST (u)", L"alpha@HOST (u)", L"bravo@HOST (u)"};
        EXPECT_EQ(Items(button), expected);
        // The servers moved along with their entries: 2 was set first at index 0 and is now at 3.
        const std::vector<std::uint16_t> servers = {CCbServerBase::kAllServers, 1, 3, 2};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(button.GetServerOfItem(i), servers[static_cast<std::size_t>(i)]) << i;
        if (window) {
            const CComboBox& combo = *button.GetComboBox();
            EXPECT_EQ(WindowItems(combo), expected);
            EXPECT_EQ(combo.GetCurSel(), 3);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(combo.GetItemData(i), servers[static_cast<std::size_t>(i)]) << i;
            EXPECT_TRUE(button.EnableCombo(false));
            EXPECT_FALSE(button.GetComboBox()->IsWindowEnabled());
            EXPECT_TRUE(button.EnableCombo(true));
            EXPECT_TRUE(button.GetComboBox()->IsWindowEnabled());
        }

        // An index beyond the entries returns -1 and keeps the old selection.
        EXPECT_EQ(button.SetCurSel(9), -1);
        EXPECT_EQ(button.GetCurSel(), 3);
        // Returns the number of entries left. Removing "Alpha", which lies before the selected
        // entry, moves the selection from 3 to 2.
        EXPECT_EQ(button.DeleteString(1), 3);
        EXPECT_EQ(button.GetCurSel(), 2);
        EXPECT_EQ(button.DeleteString(2), 2);
        EXPECT_EQ(button.GetCurSel(), -1) << "the selected item went";
        EXPECT_EQ(button.DeleteString(5), -1);
        EXPECT_EQ(button.SetServerOfItem(5, 1), -1);
        // Indexes that are too high were refused without a report in the calls above.
        EXPECT_EQ(Reports().GetReportCount(), 0u);
    }
}

TEST_F(CbServerInToolBarTest, MisuseIsReported)
{
    CCbServerInToolBar button(ID_SERVERS, -1);
    button.AddString(L"a");
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::size_t reports;
    };
    // An index of -1 is what an empty selection gives, so GetServerOfItem accepts it silently,
    // while -2 is reported. DeleteString and GetLBText report -1 too. Entry 0 exists, but no
    // server was ever set for it, and that is reported as well.
    const std::vector<Case> cases = {
        {"no selection", [&] { EXPECT_EQ(button.GetServerOfItem(-1), 0); }, 0},
        {"a negative index", [&] { EXPECT_EQ(button.GetServerOfItem(-2), 0); }, 1},
        {"an item without a server", [&] { EXPECT_EQ(button.GetServerOfItem(0), 0); }, 1},
        {"an index beyond the items", [&] { EXPECT_EQ(button.GetServerOfItem(4), 0); }, 1},
        {"deleting at a negative index", [&] { EXPECT_EQ(button.DeleteString(-1), 0); }, 1},
        {"the text at a negative index",
         [&] {
             // Filled beforehand to show that a refused call leaves the caller's text as it was.
             std::wstring text = L"kept";
             button.GetLBText(-1, text);
             EXPECT_EQ(text, L"kept");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so that the count belongs to this call alone.
        Reports().Reset();
        KezDebug::ResetReportStateForTests();
        c.call();
        EXPECT_EQ(Reports().GetReportCount(), c.reports);
    }
    // The refused deletions left the one entry in place.
    EXPECT_EQ(button.GetCount(), 1);
}

} // namespace
