/*
 * Types into the edits of the timeouts page and checks the working copy, the current options, the
 * store and the library's global timeouts. The fixture opens a property sheet from a page table
 * that holds just this page, on default options. Input is judged at two moments: the buffer
 * multiplier while it is typed, the three timeouts on Apply. A responder catches the message
 * boxes, so a refusal can be counted and its text compared. The page table is global and is put
 * back after each test.
 */
#include "gui/preferences/PropPageOptionsGeneralTimeouts.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/preferences/PropSheetOptions.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <string>

namespace generaltimeouts {
namespace {

using Page = CPropPageOptionsGeneralTimeouts;
using Timeouts = COptionsGeneralTimeouts;

CPropPageOptionsBase* MakeTimeoutsPage()
{
    return new Page;
}

// A single entry keeps the sheet to this page, so no other options page takes part in validation
// or Apply.
constexpr CPropSheetOptions::SPageEntry kTable[] = {{CPropSheetOptions::ePageGeneralTimeouts, &MakeTimeoutsPage}};
// A named object, because the window manager is asked with the address of the id.
const unsigned kSheetId = IDW_MANAGED_PREFERENCES;

class TimeoutsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table and the options must both be in place before Display, which creates the page
        // from the one and shows the values of the other.
        m_previous = CPropSheetOptions::SetPageTable(kTable);
        // Every case starts from the built-in defaults.
        Timeouts defaults;
        CKezDbManagerOptions::Instance()->SetOptionsGeneralTimeouts(defaults);
        sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageGeneralTimeouts);
        // A fatal failure here skips the test body, so the tests can use sheet and page without
        // checking them again. TearDown still runs.
        ASSERT_NE(sheet, nullptr);
        page = dynamic_cast<Page*>(sheet->GetOptionsPage(CPropSheetOptions::ePageGeneralTimeouts));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
    }
    void TearDown() override
    {
        // Looked up again instead of using the sheet member, because a test may have destroyed the
        // sheet itself and the pointer would then be stale.
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&kSheetId))
            open->DestroyWindow();
        CPropSheetOptions::SetPageTable(m_previous);
    }

    void Type(UINT id, const wchar_t* text) { page->GetDlgItem(static_cast<int>(id))->SetWindowTextW(text); }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
    static unsigned int Current(unsigned int id)
    {
        return CKezDbManagerOptions::Instance()->GetOptionsGeneralTimeouts()->GetValue<unsigned int>(id);
    }
    unsigned int Working(unsigned int id) const { return page->GetWorkingOptions().GetValue<unsigned int>(id); }
    bool SetDefaultsEnabled() const { return page->GetDlgItem(Page::IDC_PB_SET_DEFAULTS)->IsWindowEnabled() != FALSE; }
    void PressApply()
    {
        auto* apply = dynamic_cast<CButton*>(sheet->GetDlgItem(ID_APPLY_NOW));
        // The fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(apply, nullptr);
        apply->Button()->click();
    }

    kez::test::MessageBoxResponder boxes;
    CPropSheetOptions* sheet = nullptr;
    Page* page = nullptr;

private:
    std::span<const CPropSheetOptions::SPageEntry> m_previous;
};

TEST_F(TimeoutsPageTest, ShowsTheStoredValuesAndAppliesThemToOptionsAndLibrary)
{
    EXPECT_EQ(Text(Page::IDC_ED_COMMUNICATION_TIMEOUT), L"30");
    EXPECT_EQ(Text(Page::IDC_ED_OPEN_TIMEOUT), L"15");
    EXPECT_EQ(Text(Page::IDC_ED_FAILOVER_TIMEOUT), L"15");
    EXPECT_EQ(Text(Page::IDC_ED_TRANSFER_BUFFER_SIZE), L"1");
    EXPECT_EQ(Text(Page::IDC_ST_TRANSFER_BUFFER_SIZE), L"(50.00 KB)");
    EXPECT_FALSE(SetDefaultsEnabled());
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    Type(Page::IDC_ED_COMMUNICATION_TIMEOUT, L"45");
    Type(Page::IDC_ED_OPEN_TIMEOUT, L"20");
    Type(Page::IDC_ED_FAILOVER_TIMEOUT, L"9");
    Type(Page::IDC_ED_TRANSFER_BUFFER_SIZE, L"21");
    // The multiplier counts units of 50 KB: 21 of them are 1050 KB, shown as 1050 / 1024 = 1.03
    // MB.
    EXPECT_EQ(Text(Page::IDC_ST_TRANSFER_BUFFER_SIZE), L"(1.03 MB)");
    EXPECT_TRUE(SetDefaultsEnabled());
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    // Only the working copy changed so far.
    EXPECT_EQ(Current(Timeouts::idServerCommunicationTimeoutInSeconds), 30u);

    PressApply();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Current(Timeouts::idServerCommunicationTimeoutInSeconds), 45u);
    EXPECT_EQ(Current(Timeouts::idServerOpenTimeoutInSeconds), 20u);
    EXPECT_EQ(Current(Timeouts::idClusterFailoverTimeoutInSeconds), 9u);
    EXPECT_EQ(Current(Timeouts::idTransferBufferSize), 21u);
    // Apply also passes the communication and open timeouts on to the library, beside storing
    // them.
    EXPECT_EQ(CKezDbI::GetGlobalTimeout(), 45u);
    EXPECT_EQ(CKezDbI::GetOpenServerTimeout(), 20u);
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    // Stored: a fresh set reads the values back.
    Timeouts stored;
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetValue<unsigned int>(Timeouts::idServerCommunicationTimeoutInSeconds), 45u);
    EXPECT_EQ(stored.GetValue<unsigned int>(Timeouts::idTransferBufferSize), 21u);
}

TEST_F(TimeoutsPageTest, TimeoutsBelowTheirMinimumAreRefusedOnTheirEdit)
{
    struct Case
    {
        UINT edit;
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {Page::IDC_ED_COMMUNICATION_TIMEOUT, L"14",
         L"The timeout for server communication must be at least 15 seconds!"},
        {Page::IDC_ED_COMMUNICATION_TIMEOUT, L"", L"The timeout for server communication must be at least 15 seconds!"},
        {Page::IDC_ED_OPEN_TIMEOUT, L"2",
         L"The timeout for establishing a server connection must be at least 3 seconds!"},
        {Page::IDC_ED_FAILOVER_TIMEOUT, L"0", L"The cluster failover timout must be at least 3 seconds!"},
        // Exactly the minimum passes.
        {Page::IDC_ED_COMMUNICATION_TIMEOUT, L"15", nullptr},
        {Page::IDC_ED_OPEN_TIMEOUT, L"3", nullptr},
        {Page::IDC_ED_FAILOVER_TIMEOUT, L"3", nullptr},
    };
    // After a refusal the earlier text is put back, so the next case has a single bad edit and a
    // single message. Accepted values stay, which is why the options end at 15 and 3. An empty
    // edit is refused with the same message as a number below the minimum.
    for (const Case& c : cases) {
        boxes.Clear();
        const std::wstring before = Text(c.edit);
        Type(c.edit, c.text);
        // Read after typing but before Apply, so that a refusal which stored the value all the
        // same would show.
        const unsigned int communication = Current(Timeouts::idServerCommunicationTimeoutInSeconds);
        PressApply();
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.text;
            EXPECT_EQ(boxes.Last().text, c.message);
            EXPECT_EQ(sheet->GetActivePage(), page);
            // The focus must land in the edit at fault, not merely on its page.
            EXPECT_EQ(sheet->GetWidget()->focusWidget(), page->GetDlgItem(static_cast<int>(c.edit))->GetWidget());
            EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
            EXPECT_EQ(Current(Timeouts::idServerCommunicationTimeoutInSeconds), communication);
            Type(c.edit, before.c_str());
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.text;
        }
    }
    EXPECT_EQ(Current(Timeouts::idServerCommunicationTimeoutInSeconds), 15u);
    EXPECT_EQ(Current(Timeouts::idClusterFailoverTimeoutInSeconds), 3u);
}

TEST_F(TimeoutsPageTest, MultiplierOutsideItsRangeIsPromptedAndChangesNothing)
{
    // Starts from 4 instead of the default 1, so that a rejected text falling back to the default
    // would be noticed.
    Type(Page::IDC_ED_TRANSFER_BUFFER_SIZE, L"4");
    ASSERT_EQ(Working(Timeouts::idTransferBufferSize), 4u);
    struct Case
    {
        const wchar_t* text;
        bool prompted;
        unsigned int stored;
        const wchar_t* label;
    };
    // The rejected texts come first, while 4 is still the working value and the label reads 4 x 50
    // = 200 KB. Then both ends of the range are accepted: 100 gives 5000 KB, or 4.88 MB, and 1
    // gives 50 KB.
    const Case cases[] = {
        {L"0", true, 4, L"(200.00 KB)"},    {L"101", true, 4, L"(200.00 KB)"}, {L"", true, 4, L"(200.00 KB)"},
        {L"100", false, 100, L"(4.88 MB)"}, {L"1", false, 1, L"(50.00 KB)"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        Type(Page::IDC_ED_TRANSFER_BUFFER_SIZE, c.text);
        // Apply is not pressed in this test: the prompt has to appear during the typing itself.
        EXPECT_EQ(boxes.Count(), c.prompted ? 1u : 0u) << c.text;
        EXPECT_EQ(Working(Timeouts::idTransferBufferSize), c.stored) << c.text;
        EXPECT_EQ(Text(Page::IDC_ST_TRANSFER_BUFFER_SIZE), c.label) << c.text;
    }
    EXPECT_EQ(Page::FormatBufferSize(100), L"(4.88 MB)");
}

TEST_F(TimeoutsPageTest, SetDefaultsAndModifiedFollowTheComparisons)
{
    // Back to the stored value: clean again.
    Type(Page::IDC_ED_OPEN_TIMEOUT, L"16");
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    Type(Page::IDC_ED_OPEN_TIMEOUT, L"15");
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(SetDefaultsEnabled());

    // Stored values that are not the defaults: defaults make the page modified.
    Type(Page::IDC_ED_OPEN_TIMEOUT, L"40");
    PressApply();
    ASSERT_EQ(Current(Timeouts::idServerOpenTimeoutInSeconds), 40u);
    // The two buttons compare with different sets, Apply with the stored values and Set defaults
    // with the defaults. With 40 applied the page is clean but not at its defaults; the click on
    // Set defaults below turns both states round.
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_TRUE(SetDefaultsEnabled());

    auto* defaults = dynamic_cast<CButton*>(page->GetDlgItem(Page::IDC_PB_SET_DEFAULTS));
    ASSERT_NE(defaults, nullptr);
    defaults->Button()->click();
    EXPECT_EQ(Text(Page::IDC_ED_OPEN_TIMEOUT), L"15");
    EXPECT_EQ(Working(Timeouts::idServerOpenTimeoutInSeconds), 15u);
    EXPECT_FALSE(SetDefaultsEnabled());
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
}

TEST_F(TimeoutsPageTest, APageNeverShownAppliesNothing)
{
    // TearDown copes with the missing sheet because it asks the window manager for it.
    sheet->DestroyWindow();
    Page unshown;
    EXPECT_TRUE(unshown.OnValidate());
    EXPECT_TRUE(unshown.OnApply());
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace generaltimeouts
