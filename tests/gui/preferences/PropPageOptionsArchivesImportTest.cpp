/*
 * Works the check boxes and lists of the import options page and compares controls, working
 * options and stored options. A table ties the check boxes to their options and labels, and
 * several tests loop over it, so a new box needs an entry there to be covered. The fixture is a
 * template over the page class, so that it also serves a variant without tool tips. Clicks change
 * the page's working copy and apply writes it to the stored set; tests that preset stored values
 * close the page first and open it afterwards.
 */
#include "gui/preferences/PropPageOptionsArchivesImport.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace archivesimport {
namespace {

using Page = CPropPageOptionsArchivesImport;
using Import = COptionsArchivesImport;

// The reference leads into the manager's own set, so writing through it changes the stored options
// without the page taking part.
Import& Current()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsArchivesImport();
}

// The base class depends on P, so inherited members have to be reached through this-> here; the
// tests themselves use a concrete fixture and need no prefix.
template <class P>
class ImportPageFixture : public kez::test::OptionsPageFixture<P, CPropSheetOptions::ePageArchivesImport>
{
protected:
    void ResetOptions() override
    {
        // A newly constructed set holds the defaults, which the tests also use as their measure.
        Import defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsArchivesImport(defaults);
    }
    const Import& Working() const { return this->page->GetWorkingOptions(); }
    // Pairs each text with its item data, since that number, not the row, is what gets stored. A
    // control that is no combo box gives an empty list, so the comparison fails instead of
    // crashing.
    std::vector<std::pair<std::wstring, int>> Entries(UINT id) const
    {
        auto* combo = dynamic_cast<CComboBox*>(this->page->GetDlgItem(static_cast<int>(id)));
        std::vector<std::pair<std::wstring, int>> entries;
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            entries.emplace_back(text, static_cast<int>(combo->GetItemData(i)));
        }
        return entries;
    }
    bool Hidden(UINT id) const
    {
        QWidget* widget = this->Widget(id);
        // A missing widget counts as not hidden, so a test that expects a hidden control also
        // notices when it is gone.
        return widget && widget->isHidden();
    }
};

using ImportPageTest = ImportPageFixture<Page>;

// Each check box with its option and label; the hidden ones have no label.
struct SBox
{
    UINT control;
    unsigned int option;
    const wchar_t* label;
};
constexpr SBox kBoxes[] = {
    {Page::IDC_CB_OVERWRITE_BY_NAME, Import::idDefaultOverwriteByName, L""},
    {Page::IDC_CB_FORCE_LINK_NAMES, Import::idDefaultForceLinkNameCreation, L"Force link name creation"},
    {Page::IDC_CB_TRY_CONTINUE, Import::idDefaultTryContinueAfterError, L""},
    {Page::IDC_CB_KEEP_NAMES, Import::idDefaultKeepOldNames, L"Overwrite name"},
    {Page::IDC_CB_KEEP_CREATE_DATE, Import::idDefaultKeepCreateDate, L"Overwrite creation date"},
    {Page::IDC_CB_KEEP_MODIFY_DATE, Import::idDefaultKeepModifyDate, L"Overwrite modification date"},
    {Page::IDC_CB_KEEP_OWNER, Import::idDefaultKeepFileOwner, L"Overwrite owner"},
    {Page::IDC_CB_KEEP_ACCESS_RIGHTS, Import::idDefaultKeepAccessRights, L"Overwrite access rights"},
    {Page::IDC_CB_IMPORT_ADD_ONS, Import::idDefaultImportAddOns, L"Import add-ons"},
    {Page::IDC_CB_IMPORT_KEYWORDS, Import::idDefaultImportKeywords, L"Import keywords"},
};

TEST_F(ImportPageTest, OpensOnTheDefaultsWithTheListsInTheirOrder)
{
    EXPECT_EQ(page->m_strCaption, L"Archives::Import");
    EXPECT_EQ(page->GetTreeIconId(), 922u);
    // The numbers are item data and do not follow the rows: the first import mode stands for 2,
    // the last for 1.
    const std::vector<std::pair<std::wstring, int>> modes = {{L"Rebuild original structure", 2},
                                                             {L"Rebuild structure under target folder", 3},
                                                             {L"Copy to target folder only", 1}};
    const std::vector<std::pair<std::wstring, int>> overwrites = {{L"Overwrite", 1}, {L"Duplicate", 2}, {L"Skip", 3}};
    EXPECT_EQ(Entries(Page::IDC_CB_IMPORT_MODE), modes);
    EXPECT_EQ(Entries(Page::IDC_CB_OVERWRITE_MODE), overwrites);
    EXPECT_EQ(SelectedText(Page::IDC_CB_IMPORT_MODE), L"Rebuild original structure");
    EXPECT_EQ(SelectedText(Page::IDC_CB_OVERWRITE_MODE), L"Overwrite");
    // The expected states come from a default set, not from literals, so this test follows a
    // changed default.
    const Import defaults(HKEY_CURRENT_USER);
    for (const SBox& box : kBoxes) {
        EXPECT_EQ(Checked(box.control), defaults.GetValue<bool>(box.option)) << box.control;
        std::wstring label;
        page->GetDlgItem(static_cast<int>(box.control))->GetWindowText(label);
        EXPECT_EQ(label, box.label) << box.control;
        // These two boxes are on the page but out of the user's sight; they still carry their
        // options.
        const bool hidden = box.control == Page::IDC_CB_OVERWRITE_BY_NAME || box.control == Page::IDC_CB_TRY_CONTINUE;
        EXPECT_EQ(Hidden(box.control), hidden) << box.control;
    }
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());

    CToolTipCtrl* tip = page->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTitle(), L"Info");
    EXPECT_EQ(tip->GetTitleIcon(), TTI_INFO);
    EXPECT_EQ(tip->GetToolCount(), 2);
    const std::pair<UINT, const wchar_t*> tips[] = {
        {Page::IDC_CB_KEEP_NAMES, L"'Overwrite name'\nKeep names from QZ instead of using the names from archive."},
        {Page::IDC_CB_FORCE_LINK_NAMES,
         L"'Force link name creation'\nThis will force link name creation for multiple names in entrypoints."},
    };
    // Each text is looked up by the control it belongs to, so a tip on the wrong box would show.
    for (const auto& [control, text] : tips) {
        std::wstring shown;
        tip->GetText(shown, page->GetDlgItem(static_cast<int>(control)));
        EXPECT_EQ(shown, text) << control;
    }
}

TEST_F(ImportPageTest, EveryBoxWritesItsOptionAndASecondClickRestoresIt)
{
    for (const SBox& box : kBoxes) {
        const bool before = Working().GetValue<bool>(box.option);
        Click(box.control);
        EXPECT_EQ(Working().GetValue<bool>(box.option), !before) << box.control;
        EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS)) << box.control;
        EXPECT_TRUE(ApplyEnabled()) << box.control;
        // The second click leaves every option as it was, so each box is tested alone. Both
        // buttons turning grey again shows that the page compares values and does not merely
        // remember that something was clicked.
        Click(box.control);
        EXPECT_EQ(Working().GetValue<bool>(box.option), before) << box.control;
        EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS)) << box.control;
        EXPECT_FALSE(ApplyEnabled()) << box.control;
    }
}

TEST_F(ImportPageTest, ListsStoreTheItemDataOfTheChosenEntry)
{
    struct Case
    {
        UINT list;
        unsigned int option;
        int index;
        int value;
    };
    // Each list is chosen from twice, and the last choice counts after apply: row 1 of the import
    // modes stores 3, row 1 of the overwrite modes stores 2.
    const Case cases[] = {
        {Page::IDC_CB_IMPORT_MODE, Import::idDefaultImportMode, 2, 1},
        {Page::IDC_CB_IMPORT_MODE, Import::idDefaultImportMode, 1, 3},
        {Page::IDC_CB_OVERWRITE_MODE, Import::idDefaultOverwriteMode, 2, 3},
        {Page::IDC_CB_OVERWRITE_MODE, Import::idDefaultOverwriteMode, 1, 2},
    };
    for (const Case& c : cases) {
        Choose(c.list, c.index);
        EXPECT_EQ(Working().GetValue<int>(c.option), c.value) << c.list << " " << c.index;
        EXPECT_TRUE(ApplyEnabled());
    }
    PressApply();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(ApplyEnabled());
    // A separate set is loaded here, so the check covers what apply saved and not just the object
    // the manager holds.
    Import stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetValue<int>(Import::idDefaultImportMode), 3);
    EXPECT_EQ(stored.GetValue<int>(Import::idDefaultOverwriteMode), 2);
    Reopen();
    EXPECT_EQ(SelectedText(Page::IDC_CB_IMPORT_MODE), L"Rebuild structure under target folder");
    EXPECT_EQ(SelectedText(Page::IDC_CB_OVERWRITE_MODE), L"Duplicate");
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
}

TEST_F(ImportPageTest, AStoredModeOfNoEntryShowsNoSelectionAndIsKeptUntilChosen)
{
    // Closed first, so the value is in place before the page loads its working copy.
    Close();
    Current().SetOptionValue<int>(Import::idDefaultOverwriteMode, Import::g_nOverwriteModeInteractive);
    Open();
    // The list offers 1, 2 and 3; the stored 4 matches no entry, so no row is selected.
    EXPECT_EQ(Selection(Page::IDC_CB_OVERWRITE_MODE), -1);
    EXPECT_EQ(Working().GetValue<int>(Import::idDefaultOverwriteMode), 4);
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    Click(Page::IDC_CB_IMPORT_KEYWORDS);
    PressApply();
    // Applying another change must not write the empty selection back, or the 4 would be lost.
    EXPECT_EQ(Current().GetValue<int>(Import::idDefaultOverwriteMode), 4);
    // The option is on by default, so the one click switched it off.
    EXPECT_FALSE(Current().GetValue<bool>(Import::idDefaultImportKeywords));
    Choose(Page::IDC_CB_OVERWRITE_MODE, 2);
    // Row 2 is "Skip", whose item data is 3.
    EXPECT_EQ(Working().GetValue<int>(Import::idDefaultOverwriteMode), 3);
}

// Twelve options are the ten check boxes and the two lists. Some are changed in the stored set
// beforehand and some by unsaved clicks, and both kinds have to go back.
TEST_F(ImportPageTest, SetDefaultsResetsAllTwelveAgainstTheStoredSet)
{
    Close();
    Current().SetOptionValue<bool>(Import::idDefaultOverwriteByName, true);
    Current().SetOptionValue<bool>(Import::idDefaultTryContinueAfterError, true);
    Current().SetOptionValue<int>(Import::idDefaultImportMode, 1);
    Open();
    Click(Page::IDC_CB_KEEP_OWNER);
    Choose(Page::IDC_CB_OVERWRITE_MODE, 2);

    Click(Page::IDC_PB_SET_DEFAULTS);
    // Compares the whole set, so the two boxes hidden from the user are covered as well.
    EXPECT_TRUE(Working() == Import(HKEY_CURRENT_USER));
    EXPECT_EQ(SelectedText(Page::IDC_CB_IMPORT_MODE), L"Rebuild original structure");
    EXPECT_EQ(SelectedText(Page::IDC_CB_OVERWRITE_MODE), L"Overwrite");
    EXPECT_FALSE(Checked(Page::IDC_CB_OVERWRITE_BY_NAME));
    // On by default: the click above cleared it and the reset sets it again.
    EXPECT_TRUE(Checked(Page::IDC_CB_KEEP_OWNER));
    // The two buttons answer different questions: this one compares the working copy with the
    // defaults, Apply compares it with the stored set.
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // The stored set is not the defaults.
    EXPECT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_TRUE(Current() == Import(HKEY_CURRENT_USER));

    // Against a stored set that is the defaults, the page is clean after Set defaults.
    Click(Page::IDC_CB_KEEP_NAMES);
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(ImportPageTest, APageNeverShownAppliesNothing)
{
    Close();
    // Built but never opened, so it has no edits of the user to hand over.
    Page unshown;
    // Differs from the default and is set after the page was built, so a page that wrote its own
    // values back would be noticed.
    Current().SetOptionValue<bool>(Import::idDefaultImportAddOns, false);
    EXPECT_TRUE(unshown.OnValidate());
    // Applying still has to report success, although nothing is written.
    EXPECT_TRUE(unshown.OnApply());
    EXPECT_FALSE(Current().GetValue<bool>(Import::idDefaultImportAddOns));
}

TEST_F(ImportPageTest, TheProgramsSheetHoldsThePage)
{
    Close();
    // An empty table is passed first, so the page found below is not one that a table entry
    // supplied.
    CPropSheetOptions::SetPageTable({});
    CPropSheetOptions* programs = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageArchivesImport);
    ASSERT_NE(programs, nullptr);
    EXPECT_NE(dynamic_cast<Page*>(programs->GetOptionsPage(CPropSheetOptions::ePageArchivesImport)), nullptr);
}

// Stands for the case that no tool tip control can be made; the page must then work with a null
// pointer.
class PageWithoutTips : public Page
{
protected:
    std::unique_ptr<CToolTipCtrl> CreateToolTip() override { return nullptr; }
};

using ImportPageWithoutTipsTest = ImportPageFixture<PageWithoutTips>;

TEST_F(ImportPageWithoutTipsTest, WorksWithoutTips)
{
    EXPECT_EQ(page->GetToolTip(), nullptr);
    // This box normally carries a tip, so it is one where the missing control could matter.
    Click(Page::IDC_CB_KEEP_NAMES);
    EXPECT_TRUE(Working().GetValue<bool>(Import::idDefaultKeepOldNames));
    PressApply();
    EXPECT_TRUE(Current().GetValue<bool>(Import::idDefaultKeepOldNames));
}

} // namespace
} // namespace archivesimport
