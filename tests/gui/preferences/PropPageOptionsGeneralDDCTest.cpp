/*
 * Drives the page through its own controls and compares what they show, the page's working options
 * and the set held by the options manager. Clicks and choices change the working options;
 * PressApply carries them into the manager's set, and a reopened page or a freshly loaded set
 * shows what was stored. Two buttons act as witnesses: Set defaults is enabled while the working
 * options differ from the defaults, Apply while they differ from the stored set.
 */
#include "gui/preferences/PropPageOptionsGeneralDDC.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace generalddc {
namespace {

using Page = CPropPageOptionsGeneralDDC;
using DDC = COptionsGeneralDDC;

class DDCPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageGeneralDDC>
{
protected:
    // The new set is not loaded, so it holds the defaults and not whatever an earlier test stored
    // in the registry.
    void ResetOptions() override
    {
        DDC defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsGeneralDDC(defaults);
    }
    static DDC& Current() { return *CKezDbManagerOptions::Instance()->GetDDCOptions(); }
    bool Working(unsigned int id) const { return page->GetWorkingOptions().GetValue<bool>(id); }
    int WorkingMode() const { return page->GetWorkingOptions().GetValue<int>(DDC::idDefaultCopyMode); }
    // Tests compare the whole vector, so the order counts: five check boxes, then the two radio
    // buttons, of which one is expected to be true.
    std::vector<bool> Boxes() const
    {
        return {Checked(Page::IDC_CB_OVERWRITE),         Checked(Page::IDC_CB_OVERWRITE_REFERENCES),
                Checked(Page::IDC_CB_SOURCE_OWNER),      Checked(Page::IDC_CB_CREATION_DATE),
                Checked(Page::IDC_CB_MODIFICATION_DATE), Checked(Page::IDC_RB_SERVERS_FILES),
                Checked(Page::IDC_RB_FILES_SERVERS)};
    }
};

TEST_F(DDCPageTest, DefaultsShowCleanWithTheListInItsOrder)
{
    EXPECT_EQ(SelectedText(Page::IDC_CB_COPY_MODE), L"Rebuild original structure");
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, false, false, true, false}));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(Page::IDC_CB_COPY_MODE));
    ASSERT_NE(combo, nullptr);
    // The row says nothing about the mode: row 0 carries 2, row 1 carries 3 and row 2 carries 1.
    // The item data is therefore checked along with the text.
    const std::vector<std::pair<std::wstring, int>> expected = {{L"Rebuild original structure", 2},
                                                                {L"Rebuild structure under target folder", 3},
                                                                {L"Copy to target folder only", 1}};
    ASSERT_EQ(combo->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        EXPECT_EQ(text, expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(static_cast<int>(combo->GetItemData(i)), expected[static_cast<size_t>(i)].second);
    }
}

TEST_F(DDCPageTest, EveryControlWritesItsOptionAndUndoingClearsTheModifiedState)
{
    struct Case
    {
        UINT control;
        unsigned int option;
        bool value; // the option after the first click
    };
    // Each value is the opposite of the default, as one click from a clean page gives it. The
    // radio button for files first has no option of its own; it turns the servers-first option
    // false.
    const Case cases[] = {
        {Page::IDC_CB_OVERWRITE, DDC::idDefaultUseOverwrite, false},
        {Page::IDC_CB_OVERWRITE_REFERENCES, DDC::idDefaultUseOverwriteReferences, false},
        {Page::IDC_CB_SOURCE_OWNER, DDC::idDefaultUseSourceOwner, false},
        {Page::IDC_CB_CREATION_DATE, DDC::idDefaultOverwriteCreationDate, true},
        {Page::IDC_CB_MODIFICATION_DATE, DDC::idDefaultOverwriteModificationDate, true},
        {Page::IDC_RB_FILES_SERVERS, DDC::idDefaultMultiServerProcessingServersFiles, false},
    };
    // A second click undoes a check box, but a radio button is undone only by clicking its
    // partner. Each pass ends clean, so the next one starts from the defaults again.
    for (const Case& c : cases) {
        Click(c.control);
        EXPECT_EQ(Working(c.option), c.value) << c.control;
        EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS)) << c.control;
        EXPECT_TRUE(ApplyEnabled()) << c.control;
        // Back again: clean, defaults disabled.
        Click(c.control == Page::IDC_RB_FILES_SERVERS ? static_cast<UINT>(Page::IDC_RB_SERVERS_FILES) : c.control);
        EXPECT_EQ(Working(c.option), !c.value) << c.control;
        EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS)) << c.control;
        EXPECT_FALSE(ApplyEnabled()) << c.control;
    }
    // The radio buttons stay exclusive.
    Click(Page::IDC_RB_FILES_SERVERS);
    EXPECT_FALSE(Checked(Page::IDC_RB_SERVERS_FILES));
    EXPECT_TRUE(Checked(Page::IDC_RB_FILES_SERVERS));
}

TEST_F(DDCPageTest, CopyModeIsTheChosenEntrysValue)
{
    // The last entry goes back to row 0, whose mode 2 is the stored one, so Apply is expected to
    // be disabled again there.
    const std::pair<int, int> cases[] = {{2, 1}, {1, 3}, {0, 2}};
    for (const auto& [index, mode] : cases) {
        Choose(Page::IDC_CB_COPY_MODE, index);
        EXPECT_EQ(WorkingMode(), mode) << index;
        EXPECT_EQ(ApplyEnabled(), mode != 2) << index;
    }
    Choose(Page::IDC_CB_COPY_MODE, 2);
    PressApply();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Current().GetValue<int>(DDC::idDefaultCopyMode), 1);
    EXPECT_FALSE(ApplyEnabled());
    // Stored: a fresh set reads it back, and the page opens on it.
    DDC stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetValue<int>(DDC::idDefaultCopyMode), 1);
    Reopen();
    EXPECT_EQ(SelectedText(Page::IDC_CB_COPY_MODE), L"Copy to target folder only");
    // Mode 1 is now the stored value but not the default 2, so Set defaults stays available on a
    // page without changes.
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
}

TEST_F(DDCPageTest, SetDefaultsRestoresEveryControlAgainstTheStoredSet)
{
    Choose(Page::IDC_CB_COPY_MODE, 1);
    Click(Page::IDC_CB_OVERWRITE);
    Click(Page::IDC_CB_CREATION_DATE);
    Click(Page::IDC_RB_FILES_SERVERS);
    PressApply();
    ASSERT_EQ(Current().GetValue<int>(DDC::idDefaultCopyMode), 3);
    ASSERT_FALSE(Current().GetValue<bool>(DDC::idDefaultMultiServerProcessingServersFiles));
    // This change stays unapplied, so Set defaults has to reset stored and pending differences
    // alike.
    Click(Page::IDC_CB_MODIFICATION_DATE);

    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_EQ(SelectedText(Page::IDC_CB_COPY_MODE), L"Rebuild original structure");
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, false, false, true, false}));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // The stored set is not the defaults: the page is modified until applied.
    EXPECT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_TRUE(Current() == DDC(HKEY_CURRENT_USER));
}

TEST_F(DDCPageTest, StoredModeOfNoEntryShowsNoSelectionAndStaysUnlessChosen)
{
    // The page is closed first so that it meets the value 7 while opening. The entries carry 2, 3
    // and 1, so none matches.
    Close();
    Current().SetOptionValue<int>(DDC::idDefaultCopyMode, 7);
    Open();
    EXPECT_EQ(Selection(Page::IDC_CB_COPY_MODE), -1);
    EXPECT_EQ(WorkingMode(), 7);
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    // Applying an unrelated change writes the page's options back; the missing selection must not
    // replace the 7 on the way.
    Click(Page::IDC_CB_SOURCE_OWNER);
    PressApply();
    EXPECT_EQ(Current().GetValue<int>(DDC::idDefaultCopyMode), 7);
    EXPECT_FALSE(Current().GetValue<bool>(DDC::idDefaultUseSourceOwner));
}

TEST_F(DDCPageTest, APageNeverShownAppliesNothing)
{
    Close();
    // This page is constructed without a window, so validating and applying have to succeed
    // without reading a control.
    Page unshown;
    EXPECT_TRUE(unshown.OnValidate());
    EXPECT_TRUE(unshown.OnApply());
}

} // namespace
} // namespace generalddc
