/*
 * Checks that the assigned add-ons page creates its embedded frame through a replaceable factory
 * and tells it once which object to show. The fixture installs a factory for recording frames,
 * which write the names they are given to a global list. Further tests make the frame's creation
 * fail or remove the factory, and check how the sheet and the page respond.
 */
#include "gui/properties/DlgPropPageAssignedAddOns.h"

#include "PropertiesFixture.h"
#include "gui/properties/AssignedAddOnsFrameSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

// The objects the frames were asked to show, in order.
std::vector<std::wstring> g_shown;
// Global, like the list above, because the page makes its frames through the factory and the test
// has no earlier access to them. SetUp resets both, as they outlast a single test.
bool g_failCreate = false;

class CRecordingFrame : public IAssignedAddOnsFrame
{
public:
    bool Create(CWnd& parent, UINT id, const RECT& rect) override
    {
        // The flag is tested first, so a failing frame makes no window and GetWindow then gives
        // null. WS_BORDER is set on purpose: the first test checks that the page takes it off
        // again.
        return !g_failCreate && m_window.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, &parent, id);
    }
    CWnd* GetWindow() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
    void ShowAddOnsOfObject(const CRowFiles& row, const std::wstring&) override
    {
        g_shown.push_back(row.GetName().GetText());
    }
    void ShowText(const std::wstring&, const std::wstring&) override {}

private:
    CStatic m_window;
};

std::unique_ptr<IAssignedAddOnsFrame> MakeRecording()
{
    return std::make_unique<CRecordingFrame>();
}

class DlgPropPageAssignedAddOnsTest : public PropertiesFixture
{
protected:
    void SetUp() override
    {
        g_shown.clear();
        g_failCreate = false;
        // Installed before the base fixture starts, and in TearDown put back after the base has
        // finished, so the recording factory covers the whole life of the fixture.
        m_previous = SetAssignedAddOnsFrameFactory(&MakeRecording);
        PropertiesFixture::SetUp();
    }
    void TearDown() override
    {
        PropertiesFixture::TearDown();
        SetAssignedAddOnsFrameFactory(m_previous);
    }

    // Finds the page by its type instead of its index and returns null when the sheet has none.
    static CDlgPropPageAssignedAddOns* AddOnsPage(CDlgPropertySheet& sheet)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CDlgPropPageAssignedAddOns*>(sheet.GetPage(i)))
                return page;
        return nullptr;
    }

private:
    AssignedAddOnsFrameFactory m_previous = nullptr;
};

// Opening the sheet already activates its only page, so the object's name is recorded before the
// test does anything more.
TEST_F(DlgPropPageAssignedAddOnsTest, ShowsTheObjectsAddOnsOnceOnItsFirstActivation)
{
    auto row = Row(folder, L"work", 1);
    CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eAssignedAddOns});
    ASSERT_NE(sheet, nullptr);
    CDlgPropPageAssignedAddOns* page = AddOnsPage(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMnemonic(), 'O');
    EXPECT_EQ(g_shown, std::vector<std::wstring>{L"work"});
    CWnd* frame = page->GetFrame()->GetWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStyle() & WS_BORDER, 0u);
    EXPECT_EQ(page->m_pWndLastFocus, frame);

    std::wstring text;
    page->GetHeader().stName.GetWindowText(text);
    EXPECT_EQ(text, L"work");
    EXPECT_EQ(page->GetHeader().stNameLabel.GetTextColor(), kPropLabelColor);

    // A second activation does not show them again.
    sheet->SetActivePage(0);
    EXPECT_EQ(g_shown.size(), 1u);
}

// When Create returns false the whole sheet fails to open and OpenSheet gives null. The frame must
// not be asked to show anything, since it has no window.
TEST_F(DlgPropPageAssignedAddOnsTest, AFrameThatCannotBeMadeClosesTheSheet)
{
    g_failCreate = true;
    auto row = Row(folder, L"work", 1);
    EXPECT_EQ(OpenSheet({row.get()}, {EPropertyPage::eAssignedAddOns}), nullptr);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(DlgPropPageAssignedAddOnsTest, WithoutTheAddOnsWindowsTheFrameSaysSo)
{
    // Replaces the recording factory for this test only; TearDown still restores the one saved in
    // m_previous. The page then falls back to a frame whose window text carries the message.
    SetAssignedAddOnsFrameFactory(nullptr);
    auto row = Row(folder, L"work", 1);
    CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eAssignedAddOns});
    ASSERT_NE(sheet, nullptr);
    std::wstring text;
    AddOnsPage(*sheet)->GetFrame()->GetWindow()->GetWindowText(text);
    EXPECT_NE(text.find(L"not available"), std::wstring::npos);
}

} // namespace
} // namespace kez::properties::test
