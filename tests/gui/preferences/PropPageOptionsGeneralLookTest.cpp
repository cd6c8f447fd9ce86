/*
 * Operates the look page's combo box, check box and buttons as a user would, and checks what
 * reaches the working copy, the current options, the store and the look applier. A choice changes
 * the working copy first; Apply moves it into the current options and then has the look applied.
 * The applier is one global pointer, so the fixture swaps in a recorder for each test and puts the
 * previous one back afterwards.
 */
#include "gui/preferences/PropPageOptionsGeneralLook.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/preferences/LookApplier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace generallook {
namespace {

using Page = CPropPageOptionsGeneralLook;
using Look = COptionsGeneralLook;

// Records what the options said at each application of the look.
class CRecordingLookApplier : public kez::preferences::ILookApplier
{
public:
    // The values are read from the current options at the moment of the call. A recorded 8
    // therefore proves that the new style was in the options before the look was applied; the
    // reverse order would record the old style.
    void ApplyVisualStyle() override
    {
        const Look& current = *CKezDbManagerOptions::Instance()->GetOptionsGeneralLook();
        styles.push_back(current.GetValue<unsigned char>(Look::idVisualStyle));
        tabColors.push_back(current.GetValue<bool>(Look::idDockedTabColors));
    }
    std::vector<int> styles;
    std::vector<bool> tabColors;
};

class LookPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageGeneralLook>
{
protected:
    void SetUp() override
    {
        // Installed before the base SetUp, so that the page works with the recorder from the
        // start.
        m_previousApplier = kez::preferences::SetLookApplier(&applier);
        Reports().Reset();
        OptionsPageFixture::SetUp();
    }
    void TearDown() override
    {
        OptionsPageFixture::TearDown();
        // The recorder is a member of this fixture and the global pointer would outlive it, so the
        // previous applier must go back before the fixture is destroyed.
        kez::preferences::SetLookApplier(m_previousApplier);
        Reports().Reset();
    }
    void ResetOptions() override
    {
        Look defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsGeneralLook(defaults);
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
    static Look& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsGeneralLook(); }
    int WorkingStyle() const { return page->GetWorkingOptions().GetValue<unsigned char>(Look::idVisualStyle); }

    CRecordingLookApplier applier;

private:
    kez::preferences::ILookApplier* m_previousApplier = nullptr;
};

TEST_F(LookPageTest, ListsTheElevenStylesWithTheStoredOneSelected)
{
    const std::vector<std::wstring> expected = {L"Windows 2000",
                                                L"Office XP",
                                                L"Windows XP",
                                                L"Office 2003",
                                                L"Visual Studio 2005",
                                                L"Office 2007 - Blue",
                                                L"Office 2007 - Black",
                                                L"Office 2007 - Silver",
                                                L"Office 2007 - Aqua",
                                                L"Visual Studio 2008",
                                                L"Windows 7"};
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(Page::IDC_CB_VISUAL_STYLE));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 11);
    for (int i = 0; i < 11; ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        EXPECT_EQ(text, expected[static_cast<size_t>(i)]);
        // The item data carries the option value, which is one higher than the index: entry 0
        // stands for style 1, entry 10 for style 11. The default style 5 is therefore entry 4.
        EXPECT_EQ(combo->GetItemData(i), static_cast<DWORD_PTR>(i + 1));
    }
    EXPECT_EQ(SelectedText(Page::IDC_CB_VISUAL_STYLE), L"Visual Studio 2005");
    EXPECT_FALSE(Checked(Page::IDC_CB_DOCKED_TAB_COLORS));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

TEST_F(LookPageTest, ApplyingStoresTheChangeAndAppliesTheLookAtOnce)
{
    struct Case
    {
        int entry;      // -1: none chosen
        bool tabColors; // click the check box
        int style;
        bool colors;
    };
    // The cases build on each other, from style 5 with the colours off. Entry 7 gives style 8; the
    // first click turns the colours on and leaves the style at 8; entry 0 gives style 1 while the
    // second click turns the colours off again.
    const Case cases[] = {
        {7, false, 8, false}, // "Office 2007 - Silver"
        {-1, true, 8, true},  // only the tab colours: the look is applied all the same
        {0, true, 1, false},
    };
    size_t applied = 0;
    for (const Case& c : cases) {
        if (c.entry >= 0)
            Choose(Page::IDC_CB_VISUAL_STYLE, c.entry);
        if (c.tabColors)
            Click(Page::IDC_CB_DOCKED_TAB_COLORS);
        // Nothing applied while the user browses.
        EXPECT_EQ(applier.styles.size(), applied);
        ASSERT_TRUE(ApplyEnabled());
        PressApply();
        ++applied;
        ASSERT_EQ(applier.styles.size(), applied) << c.style;
        EXPECT_EQ(applier.styles.back(), c.style);
        EXPECT_EQ(applier.tabColors.back(), c.colors);
        EXPECT_FALSE(ApplyEnabled());
    }
    // A separate set loaded from the store, so that the last case is checked beyond the options in
    // memory.
    Look stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetValue<unsigned char>(Look::idVisualStyle), 1);
    EXPECT_FALSE(stored.GetValue<bool>(Look::idDockedTabColors));
}

TEST_F(LookPageTest, ChoosingTheStoredStyleAgainLeavesThePageClean)
{
    Choose(Page::IDC_CB_VISUAL_STYLE, 2);
    EXPECT_EQ(WorkingStyle(), 3);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // Entry 4 brings back style 5, which is both stored and default. The page compares values
    // instead of remembering that something was touched, so both buttons go off again.
    Choose(Page::IDC_CB_VISUAL_STYLE, 4);
    EXPECT_EQ(WorkingStyle(), 5);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
}

TEST_F(LookPageTest, SetDefaultsSelectsTheDefaultStyleAndClearsTabColors)
{
    // The change is applied and the page reopened first, so that the defaults meet a stored style
    // of 11. Afterwards the working copy differs from the store, which is why Apply ends up
    // enabled.
    Choose(Page::IDC_CB_VISUAL_STYLE, 10);
    Click(Page::IDC_CB_DOCKED_TAB_COLORS);
    PressApply();
    ASSERT_EQ(Current().GetValue<unsigned char>(Look::idVisualStyle), 11);
    Reopen();
    EXPECT_EQ(SelectedText(Page::IDC_CB_VISUAL_STYLE), L"Windows 7");
    EXPECT_TRUE(Checked(Page::IDC_CB_DOCKED_TAB_COLORS));
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));

    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_EQ(SelectedText(Page::IDC_CB_VISUAL_STYLE), L"Visual Studio 2005");
    EXPECT_FALSE(Checked(Page::IDC_CB_DOCKED_TAB_COLORS));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(LookPageTest, StoredStyleOfNoEntryIsReportedAndLeftToTheApplication)
{
    // The values just outside the valid range of 1 to 11.
    for (int style : {0, 12}) {
        // The style is checked when the page opens, so the page is closed while the value is
        // replaced. The reset after closing makes the report count belong to the new opening
        // alone.
        Close();
        Reports().Reset();
        Reports().SetEcho(false);
        Current().SetOptionValue<unsigned char>(Look::idVisualStyle, static_cast<unsigned char>(style));
        Open();
        ASSERT_EQ(Reports().GetReportCount(), 1u) << style;
        const KezDebug::SErrorReport report = Reports().GetLastReport().report;
        EXPECT_EQ(report.kind, KezDebug::eFailedPostcondition);
        EXPECT_TRUE(report.continuable);
        EXPECT_EQ(report.message, L"");
        EXPECT_NE(report.locationText.find(L"PropPageOptionsGeneralLook"), std::wstring::npos);
        EXPECT_EQ(Selection(Page::IDC_CB_VISUAL_STYLE), -1);
        EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
        // Applied without a choice: the value stays for the application to repair.
        Click(Page::IDC_CB_DOCKED_TAB_COLORS);
        // The click on the check box makes the page modified, so that Apply has something to do.
        // With no entry selected, the style must pass through unchanged, to the applier as well.
        PressApply();
        EXPECT_EQ(Current().GetValue<unsigned char>(Look::idVisualStyle), style);
        EXPECT_EQ(applier.styles.back(), style);
    }
}

TEST_F(LookPageTest, WithoutAnApplierTheChangeIsStoredOnly)
{
    // The recorder stays empty because it is no longer installed. TearDown still puts back the
    // applier from before the test.
    kez::preferences::SetLookApplier(nullptr);
    Choose(Page::IDC_CB_VISUAL_STYLE, 1);
    PressApply();
    EXPECT_EQ(Current().GetValue<unsigned char>(Look::idVisualStyle), 2);
    EXPECT_TRUE(applier.styles.empty());
}

} // namespace
} // namespace generallook
