/*
 * Tests the server combo box on a real window: the entry for all servers stays above the sorted
 * ones, servers stay with their entries, and negative indexes are refused without side effects.
 * Each test adds texts, ties a server to the returned index and reads both back.
 */
#include "gui/controls/CbServer.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Wnd.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CbServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
        ASSERT_TRUE(m_combo.Create(L"ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE,
                                   RECT{10, 10, 210, 200}, &m_parent, 1001));
    }

    std::vector<std::wstring> Texts()
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < m_combo.GetCount(); ++i) {
            std::wstring text;
            m_combo.GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }

    // Declared before the combo box so that it is destroyed after its child.
    CWnd m_parent;
    CCbServer m_combo;
};

TEST_F(CbServerTest, AllServersStaysOnTopOfTheSortedEntries)
{
    // AddString returns the sorted position, so the server must be set before another insertion
    // shifts it. "bravo" starts at 0, "Alpha" moves it to 1 and the entry for all servers to 2.
    m_combo.SetServerOfItem(m_combo.AddString(L"bravo@H"), 1);
    m_combo.SetServerOfItem(m_combo.AddString(L"Alpha@H"), 2);
    ASSERT_EQ(m_combo.InsertAllServers(), 0);
    m_combo.SetServerOfItem(0, CCbServerBase::kAllServers);
    ASSERT_EQ(m_combo.SetCurSel(0), 0);

    // The selection on entry 0 survives, as the new text sorts last.
    EXPECT_EQ(m_combo.AddString(L"Charlie@H"), 3);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"All servers", L"Alpha@H", L"bravo@H", L"Charlie@H"}));
    EXPECT_EQ(m_combo.GetCurSel(), 0);
    EXPECT_EQ(m_combo.GetServerOfItem(0), CCbServerBase::kAllServers);
    EXPECT_EQ(m_combo.GetServerOfItem(2), 1);
    EXPECT_EQ(m_combo.GetComboType(), 1);
}

TEST_F(CbServerTest, NegativeIndicesAndServerSelection)
{
    m_combo.SetServerOfItem(m_combo.AddString(L"a@H"), 4);
    // Both entries carry server 4 on purpose, to show which one a search finds.
    m_combo.SetServerOfItem(m_combo.AddString(L"b@H"), 4);
    EXPECT_EQ(m_combo.GetServerOfItem(-1), 0);
    EXPECT_EQ(m_combo.GetServerOfItem(-5), 0);
    EXPECT_EQ(m_combo.SetServerOfItem(-1, 3), 0);
    EXPECT_EQ(m_combo.DeleteString(-1), 0);
    std::wstring text = L"kept";
    m_combo.GetLBText(-1, text);
    EXPECT_EQ(text, L"kept");

    EXPECT_EQ(m_combo.SelectServerItem(4), 1) << "searched from the last entry";
    EXPECT_EQ(m_combo.GetCurSel(), 1);
    // Neither 0 nor an unknown server matches an entry, so both give -1.
    EXPECT_EQ(m_combo.SelectServerItem(0), -1);
    EXPECT_EQ(m_combo.SelectServerItem(7), -1);
    EXPECT_EQ(m_combo.DeleteString(0), 1);
}

} // namespace
