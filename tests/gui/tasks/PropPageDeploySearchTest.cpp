/*
 * Tests the search pages of the deploy sheet in three layers: the static helpers and plain
 * criteria records, the pages in a sheet without a server, and the pages against two logged-in
 * test servers. The page tests hand criteria to the pages before the sheet is created, change a
 * control, call its handler and then read the criteria, the label colours or the state of the
 * Apply button. The pages affect one another through the sheet, which holds pointers to them, so
 * both fixtures set these pointers before creating it. Destroying the sheet's window also deletes
 * the sheet and its pages, so page pointers are valid only between Open and TearDown.
 */
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "gui/tasks/DeployTaskStore.h"
#include "gui/tasks/PropPageDeploySearchCriteria.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Basic = CPropPageDeploySearchBasic;
using Advanced = CPropPageDeploySearchAdvanced;
using AddOnsData = CPropPageDeploySearchAssignedAddOns::SData;

// All bytes but the last are zero, so different arguments give different ids, and the split test
// counts on MakeUuid(2) being ordered before MakeUuid(3).
CUUID MakeUuid(unsigned char last)
{
    GUID guid{};
    guid.Data4[7] = last;
    return CUUID(guid);
}

// ---- Intervals of "Created/Modified within the last:" ----

TEST(DeploySearchIntervalTest, StoredValueShowsAsCountAndUnit)
{
    struct SCase
    {
        std::int64_t stored;
        std::uint32_t count;
        std::uint32_t unit;
    };
    // The largest unit that divides the seconds evenly wins: 7200 is shown as 2 hours, not 120
    // minutes, and 1209600 as 2 weeks, not 14 days. Values without such a unit (-90, -30), zero
    // and positive values fall back to one day, so the controls have something to show.
    const SCase cases[] = {
        {-7200, 2, Basic::eUnitHour},    {-90, 1, Basic::eUnitDay}, // not a whole number of minutes: one day
        {-1209600, 2, Basic::eUnitWeek}, {-60, 1, Basic::eUnitMinute}, {-86400 * 3, 3, Basic::eUnitDay},
        {-604800, 1, Basic::eUnitWeek},  {-30, 1, Basic::eUnitDay},    {0, 1, Basic::eUnitDay},
        {3600, 1, Basic::eUnitDay},
    };
    for (const SCase& c : cases) {
        std::uint32_t count = 0;
        std::uint32_t unit = 0;
        Basic::GetDisplayIntervalAndEIntervalUnitFromDateInterval(c.stored, count, unit);
        EXPECT_EQ(count, c.count) << c.stored;
        EXPECT_EQ(unit, c.unit) << c.stored;
    }
}

TEST(DeploySearchIntervalTest, CountAndUnitGiveNegativeSeconds)
{
    // The result is count times unit in seconds, negated because it reaches back from now: 3 *
    // 86400 gives -259200.
    EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(3, Basic::eUnitDay), -259200);
    EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(2, Basic::eUnitHour), -7200);
    EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(9999, Basic::eUnitMinute), -599940);
    // The unit 7 gives 0, the same value an interval has when its box is not ticked, so it does
    // not turn into some arbitrary period.
    EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(5, 7), 0);
    // Every value shown comes back as it was stored.
    for (std::int64_t stored : {-7200LL, -1209600LL, -60LL, -259200LL}) {
        // This holds for whole units only. A stored -90 is displayed as one day and would come
        // back as -86400.
        std::uint32_t count = 0;
        std::uint32_t unit = 0;
        Basic::GetDisplayIntervalAndEIntervalUnitFromDateInterval(stored, count, unit);
        EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(count, unit), stored);
    }
}

TEST(DeploySearchIntervalTest, CountBeyondTheCommandsRangeIsLimitedToWholeUnits)
{
    // The command keeps 32-bit seconds: 9999 weeks do not fit, 3550 weeks do.
    const std::int64_t value = Basic::GetDateIntervalFromDisplayInterval(9999, Basic::eUnitWeek);
    // 2147483647 / 604800 is a little over 3550, so the count is cut to 3550 weeks, which is
    // -2147040000 seconds and still within 32 bits.
    EXPECT_EQ(value, -3550LL * 604800);
    EXPECT_GE(value, -2147483647LL);
    // Cutting off at the 32-bit limit itself would leave a part of a week. Such a value is not a
    // whole number of minutes either and would be shown again as one day.
    EXPECT_EQ(value % 604800, 0);
    // 9999 days are 863913600 seconds and fit, so the limit must not touch them.
    EXPECT_EQ(Basic::GetDateIntervalFromDisplayInterval(9999, Basic::eUnitDay), -9999LL * 86400);
}

// ---- Criteria records ----

TEST(DeploySearchCriteriaTest, NewBasicCriteriaSearchFreeTextEverywhereWithSubfolders)
{
    // Zero means "not set" for the type, the dates and the size bounds, so a record made by
    // default restricts nothing.
    const SDeploySearchBasicCriteria basic;
    EXPECT_TRUE(basic.bFreeText);
    EXPECT_TRUE(basic.strText.empty());
    EXPECT_EQ(basic.usTypeValue, 0);
    EXPECT_EQ(basic.llCreatedFrom, 0);
    EXPECT_EQ(basic.llModifiedFrom, 0);
    EXPECT_FALSE(basic.bUseGroups);
    EXPECT_TRUE(basic.uuidFolder.IsNull());
    EXPECT_TRUE(basic.bIncludeSubfolders);
    // Mode 0 is the list entry "Everywhere (objects and add-ons)"; modes 1 and 2 narrow the search
    // and are written into the stored name.
    EXPECT_EQ(basic.uiWhereMode, 0u);

    const SDeploySearchAdvancedCriteria advanced;
    EXPECT_EQ(advanced.uiSizeFrom, 0u);
    EXPECT_EQ(advanced.uiSizeTo, 0u);
    EXPECT_TRUE(advanced.bKeywordsAll);
    EXPECT_TRUE(advanced.bReferencesAll);
    EXPECT_EQ(advanced.uiLinkType, 1u);
}

TEST(DeploySearchCriteriaTest, EqualityComparesEveryFieldAndTextCaseSensitively)
{
    // Each comparison starts again from a fresh copy, so exactly one field differs and a field
    // left out of the comparison cannot hide behind another.
    SDeploySearchBasicCriteria a;
    a.strText = L"Chair";
    SDeploySearchBasicCriteria b = a;
    EXPECT_EQ(a, b);
    b.strText = L"chair";
    EXPECT_NE(a, b);
    b = a;
    b.llCreatedTo = 5;
    EXPECT_NE(a, b);

    SDeploySearchAdvancedCriteria x;
    x.vecKeywords = {L"A", L"B"};
    SDeploySearchAdvancedCriteria y = x;
    EXPECT_EQ(x, y);
    // The order counts: the same keywords in another order are a different record. Code that
    // reorders a loaded list makes it differ from the original.
    y.vecKeywords = {L"B", L"A"};
    EXPECT_NE(x, y);
    y = x;
    y.vecReferences.push_back(MakeUuid(1));
    EXPECT_NE(x, y);
}

// ---- Advanced page helpers ----

TEST(DeploySearchRightsTest, BoxesSetUpperBitOrClearItAndSetLowerBit)
{
    struct SCase
    {
        std::uint16_t mask;
        std::uint16_t bit;
        bool ticked;
        std::uint16_t expected;
    };
    // Every box owns a pair of bits. Using it sets the lower bit, and the upper bit follows the
    // tick, while other pairs stay as they are: clearing GW in 0x0023 removes 0x0020, adds 0x0010
    // and gives 0x0013. A box that was ticked and cleared therefore leaves a trace that an
    // untouched box does not have.
    const SCase cases[] = {
        {0x0002, Advanced::kRightUW, false, 0x0001}, // clearing UW after ticking it
        {0x0001, Advanced::kRightUW, true, 0x0003},  // ticking it again keeps the lower bit
        {0x0000, Advanced::kRightGW, true, 0x0020},  {0x0023, Advanced::kRightGW, false, 0x0013},
        {0x0000, Advanced::kRightWW, false, 0x0100}, {0x0100, Advanced::kRightWW, true, 0x0300},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Advanced::ApplyRightsBox(c.mask, c.bit, c.ticked), c.expected)
            << std::hex << c.mask << " bit " << c.bit << " ticked " << c.ticked;
}

TEST(DeploySearchSizeTest, SizeModeFollowsTheBoundsThatAreSet)
{
    // There is no stored mode: it is worked out from which of the two bounds is non-zero, so a
    // bound of zero cannot be told from no bound.
    EXPECT_EQ(Advanced::GetSizeModeOf(0, 0), Advanced::eSizeAny);
    EXPECT_EQ(Advanced::GetSizeModeOf(0, 1048576), Advanced::eSizeAtMost);
    EXPECT_EQ(Advanced::GetSizeModeOf(102400, 0), Advanced::eSizeAtLeast);
    EXPECT_EQ(Advanced::GetSizeModeOf(102400, 204800), Advanced::eSizeBetween);
}

TEST(DeploySearchSizeTest, SizeTextKeepsDigitsAndDropsOneLeadingZero)
{
    struct SCase
    {
        std::wstring text;
        std::wstring cleaned;
        int caret;
        bool removed;
    };
    // A caret of -1 means that the text was fine and the caret can stay where it is. An empty
    // result becomes "0", as for "" and "x". Only characters other than digits count as removed:
    // dropping the zero of "07" or filling in a "0" does not set the flag.
    const SCase cases[] = {
        {L"12a3", L"123", 2, true}, // a letter pasted among digits: caret after the second digit
        {L"00", L"0", 1, false},    {L"07", L"7", 1, false},     {L"", L"0", 1, false},
        {L"x", L"0", 1, true},      {L"500", L"500", -1, false},
    };
    for (const SCase& c : cases) {
        // -2 is not an expected result in any case, so a call that forgets to set the caret is
        // noticed.
        int caret = -2;
        bool removed = false;
        EXPECT_EQ(Advanced::CleanSizeText(c.text, caret, removed), c.cleaned)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(caret, c.caret) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(removed, c.removed) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(DeploySearchKeywordsTest, PatternIsUpperCasedWithAnAsteriskUnlessItCannotBeSearched)
{
    struct SCase
    {
        std::wstring pattern;
        bool searched;
        std::wstring expected;
    };
    // The asterisk is added only if the pattern has none, so "a*b" just becomes "A*B", while a
    // closed bracket set such as "[ab]c" still gets one. An unclosed bracket or an empty text is
    // refused and has to stay exactly as typed, without upper-casing.
    const SCase cases[] = {
        {L"ab", true, L"AB*"},   {L"a*b", true, L"A*B"}, {L"[ab]c", true, L"[AB]C*"},
        {L"a[b", false, L"a[b"}, {L"", false, L""},
    };
    for (const SCase& c : cases) {
        std::wstring pattern = c.pattern;
        EXPECT_EQ(Advanced::PrepareKeywordPattern(pattern), c.searched);
        EXPECT_EQ(pattern, c.expected);
    }
}

// ---- Add-on criteria ----

TEST(DeploySearchAddOnsTest, AttributeTextIsKeptAndGivenBack)
{
    const std::string stored = "<a t=\"1\"><v>red</v></a>";
    // No editor is installed here, so the text cannot be split into values and setAddons stays
    // empty. The switch is still on because the text is not empty, and the text is kept word for
    // word, so saving the task again does not lose the criteria.
    const AddOnsData data(stored, 3);
    EXPECT_TRUE(data.bIsToUseSearchInAddOns);
    EXPECT_TRUE(data.setAddons.empty());
    std::string attribute = "old";
    EXPECT_TRUE(data.GetAttribute(attribute));
    EXPECT_EQ(attribute, stored);

    const AddOnsData none(std::string(), 3);
    EXPECT_FALSE(none.bIsToUseSearchInAddOns);
    EXPECT_FALSE(none.HasCriteria());
    // Having no criteria is a success, not a failure: the call returns true and clears the earlier
    // output.
    EXPECT_TRUE(none.GetAttribute(attribute));
    EXPECT_TRUE(attribute.empty());
}

TEST(DeploySearchAddOnsTest, ValuesWithoutAConverterGiveNoAttribute)
{
    AddOnsData data;
    data.bIsToUseSearchInAddOns = true;
    // Only the values are set, without any attribute text to fall back on. This is the state in
    // which criteria arrive from the search form.
    data.setAddons.insert({MakeUuid(1), MakeUuid(2), L"red", false});
    std::string attribute = "old";
    // No add-ons editor is installed: the values cannot be written, so no add-on criterion.
    EXPECT_FALSE(data.GetAttribute(attribute));
    // A failed call must clear the output as well, or the caller would go on with the text from
    // before.
    EXPECT_TRUE(attribute.empty());
}

TEST(DeploySearchAddOnsTest, EqualityComparesFlagTextAndValues)
{
    AddOnsData a("x", 1);
    AddOnsData b = a;
    EXPECT_EQ(a, b);
    b.bIsToUseSearchInAddOns = false;
    EXPECT_FALSE(a == b);
    b = a;
    b.setAddons.insert({MakeUuid(1), MakeUuid(2), L"red", false});
    EXPECT_FALSE(a == b);
    // With the same value in both sets the records are equal again, which shows that the values
    // caused the difference just before.
    a.setAddons = b.setAddons;
    EXPECT_EQ(a, b);
}

// ---- The search form's criteria ----

TEST(DeploySearchSplitTest, FormCriteriaReachTheThreePages)
{
    // The dates, user ids and sizes all have different values, so two fields swapped on the way to
    // the pages show up as a mismatch.
    SDeployTaskSearchCriteria form;
    form.freeText = false;
    form.searchText = L"chair*";
    form.objectType = 49;
    form.value1 = -3600;
    form.value2 = 7;
    form.value3 = -86400;
    form.value4 = 8;
    form.useGroups = true;
    form.ownerId = 4;
    form.lastModifierId = 5;
    form.checkedOutById = 6;
    form.startFolder = MakeUuid(9);
    form.searchInSubfolders = false;
    form.where = 2;
    form.sizeAtLeast = 1024;
    form.sizeAtMost = 4096;
    form.accessRights = true;
    form.accessMask = 0x0013;
    // Given as B, A and expected as A, B further down. The same holds for the references, where 3,
    // 2 arrives as 2, 3; the records compare by order, so the ascending order is part of the
    // result.
    form.keywords = {L"B", L"A"};
    form.allKeywords = false;
    form.references = {MakeUuid(3), MakeUuid(2)};
    form.allReferences = false;
    form.referenceDirection = 2;
    form.addOns = true;
    form.addOnValues.insert({MakeUuid(1), MakeUuid(2), L"red", false});

    SDeploySearchBasicCriteria basic;
    SDeploySearchAdvancedCriteria advanced;
    AddOnsData addOns;
    kez::tasks::SplitDeployTaskSearchCriteria(form, basic, advanced, addOns);

    SDeploySearchBasicCriteria expectedBasic;
    expectedBasic.bFreeText = false;
    expectedBasic.strText = L"chair*";
    expectedBasic.usTypeValue = 49;
    expectedBasic.llCreatedFrom = -3600;
    expectedBasic.llCreatedTo = 7;
    expectedBasic.llModifiedFrom = -86400;
    expectedBasic.llModifiedTo = 8;
    expectedBasic.bUseGroups = true;
    expectedBasic.usOwner = 4;
    expectedBasic.usModifier = 5;
    expectedBasic.usCheckedOutBy = 6;
    expectedBasic.uuidFolder = MakeUuid(9);
    expectedBasic.bIncludeSubfolders = false;
    expectedBasic.uiWhereMode = 2;
    EXPECT_EQ(basic, expectedBasic);

    SDeploySearchAdvancedCriteria expectedAdvanced;
    expectedAdvanced.uiSizeFrom = 1024;
    expectedAdvanced.uiSizeTo = 4096;
    expectedAdvanced.bUseRights = true;
    expectedAdvanced.usRights = 0x0013;
    expectedAdvanced.vecKeywords = {L"A", L"B"};
    expectedAdvanced.bKeywordsAll = false;
    expectedAdvanced.vecReferences = {MakeUuid(2), MakeUuid(3)};
    expectedAdvanced.bReferencesAll = false;
    expectedAdvanced.uiLinkType = 2;
    EXPECT_EQ(advanced, expectedAdvanced);

    EXPECT_TRUE(addOns.bIsToUseSearchInAddOns);
    EXPECT_EQ(addOns.setAddons.size(), 1u);
    // The form supplies values and no text. The text stays empty until an installed editor turns
    // the values into an attribute.
    EXPECT_TRUE(addOns.strAttribute.empty());
}

TEST(DeploySearchSplitTest, NoStartFolderSearchesSubfoldersOnceOneIsChosen)
{
    // The form is left at its defaults, so it has no start folder. The subfolder flag means
    // nothing yet but has to arrive as true, because the box on the page takes its first state
    // from it.
    SDeployTaskSearchCriteria form;
    SDeploySearchBasicCriteria basic;
    SDeploySearchAdvancedCriteria advanced;
    AddOnsData addOns;
    kez::tasks::SplitDeployTaskSearchCriteria(form, basic, advanced, addOns);
    EXPECT_TRUE(basic.uuidFolder.IsNull());
    EXPECT_TRUE(basic.bIncludeSubfolders);
    EXPECT_FALSE(addOns.bIsToUseSearchInAddOns);
}

} // namespace

// ---- The pages in a sheet ----

namespace {

// The first two values build the sheet of a new task and differ in the wizard flag. The other two
// build the sheet of an existing task and differ in whether it can be edited.
enum class ESheetMode
{
    eNew,
    eNewWizard,
    eExistingEditable,
    eExistingViewOnly,
};

class DeploySearchPagesTest : public ::testing::Test
{
protected:
    // Tests that loop over cases call this after each case as well; with sheet set to null, the
    // call by the test framework at the end does nothing more.
    void TearDown() override
    {
        if (sheet && sheet->GetSafeHwnd())
            sheet->DestroyWindow(); // the sheet deletes its pages and itself
        sheet = nullptr;
    }

    // A search-based sheet of server 255 (none) with the three search pages, each page's
    // window made.
    void Open(const SDeploySearchBasicCriteria& basic, const SDeploySearchAdvancedCriteria& advanced,
              const AddOnsData& addOns, ESheetMode mode = ESheetMode::eNew)
    {
        // The mode fills a different argument in each constructor: the wizard flag for a new task,
        // the editable flag for an existing one.
        if (mode == ESheetMode::eNew || mode == ESheetMode::eNewWizard)
            sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindSearchBased, L"Create a new search based deploy task",
                                         nullptr, 12, 255, mode == ESheetMode::eNewWizard, true, true, 0);
        else
            sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindSearchBased, L"Properties of deploy task 'T'", 12,
                                         nullptr, 255, true, true, mode == ESheetMode::eExistingEditable, 0, {});
        basicPage = new Basic(sheet);
        // Criteria are handed over before Create, so they become the loaded state. Label colours
        // and the Apply button are judged against that state later.
        basicPage->SetCriteria(basic);
        advancedPage = new Advanced(sheet);
        advancedPage->SetCriteria(advanced);
        addOnsPage = new CPropPageDeploySearchAssignedAddOns(sheet);
        addOnsPage->SetData(addOns);
        sheet->m_pPropPageDeploySearchBasic = basicPage;
        sheet->m_pPropPageDeploySearchAdvanced = advancedPage;
        sheet->m_pPropPageDeploySearchAssignedAddOns = addOnsPage;
        sheet->AddPage(basicPage);
        sheet->AddPage(advancedPage);
        sheet->AddPage(addOnsPage);
        ASSERT_TRUE(sheet->Create(nullptr));
        // A page gets its window when it is first activated, so each one is activated once. Going
        // from the last index down to 0 leaves the basic page active at the end. Without this
        // loop, GetDlgItem would find nothing on pages that were not opened.
        for (int i = sheet->GetPageCount(); i-- > 0;)
            sheet->SetActivePage(i);
        ASSERT_TRUE(basicPage->GetSafeHwnd() && advancedPage->GetSafeHwnd() && addOnsPage->GetSafeHwnd());
    }
    void Open() { Open(SDeploySearchBasicCriteria(), SDeploySearchAdvancedCriteria(), AddOnsData()); }

    // Finds a control and checks its class at the same time: a missing control and one of another
    // class are both reported with their id.
    template <class T> T& Control(CWnd& page, UINT id)
    {
        auto* control = dynamic_cast<T*>(page.GetDlgItem(id));
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }
    CComboBox& Combo(CWnd& page, UINT id) { return Control<CComboBox>(page, id); }
    CCheckButton& Check(CWnd& page, UINT id) { return Control<CCheckButton>(page, id); }
    // Works on pages that are not active, because it asks for the enabled state and not for
    // visibility. A missing control counts as not enabled.
    bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(id) && page.GetDlgItem(id)->IsWindowEnabled(); }
    // Visible once its page is the active one.
    bool Visible(CPropertyPage& page, UINT id)
    {
        // The page stays active after the call, so a check with Visible changes which page later
        // steps start from.
        sheet->SetActivePage(&page);
        return page.GetDlgItem(id) && page.GetDlgItem(id)->IsWindowVisible();
    }
    // The modified state is read from the Apply button, which is what a user sees. The tests use
    // this only with an editable existing task.
    bool Modified()
    {
        CWnd* apply = sheet->GetDlgItem(CPropSheetDeploy::kApplyCommandId);
        return apply && apply->IsWindowEnabled();
    }
    // With nothing selected the result is empty, so comparing it with an expected text also proves
    // that there is a selection.
    static std::wstring SelectedText(const CComboBox& combo)
    {
        std::wstring text;
        if (combo.GetCurSel() != CB_ERR)
            combo.GetLBText(combo.GetCurSel(), text);
        return text;
    }
    // Selects by the data of the item, so tests do not depend on the order of the list. Without a
    // match the selection stays as it was. The page is not told, so the caller has to run the
    // matching handler afterwards.
    static void Select(CComboBox& combo, DWORD_PTR data)
    {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetItemData(i) == data)
                combo.SetCurSel(i);
    }

    kez::test::MessageBoxResponder boxes{IDOK};
    CPropSheetDeploy* sheet = nullptr;
    Basic* basicPage = nullptr;
    Advanced* advancedPage = nullptr;
    CPropPageDeploySearchAssignedAddOns* addOnsPage = nullptr;
};

TEST_F(DeploySearchPagesTest, NewPageSearchesFreeTextEverywhereWithEveryCriterionOff)
{
    Open();
    Basic& page = *basicPage;
    EXPECT_EQ(SelectedText(Combo(page, Basic::IDC_CB_FREETEXT)), L"Freetext:");
    EXPECT_TRUE(sheet->IsToUseFreetext());
    EXPECT_EQ(SelectedText(Combo(page, Basic::IDC_CB_WHERE)), L"Everywhere (objects and add-ons)");
    EXPECT_TRUE(Visible(page, Basic::IDC_CB_WHERE));
    EXPECT_EQ(SelectedText(Combo(page, Basic::IDC_CB_TYPE)), L"Any type");
    EXPECT_EQ(Check(page, Basic::IDC_CB_CREATED).GetCheck(), BST_UNCHECKED);
    // The count field follows its box: as long as the box is not ticked the field is off.
    EXPECT_FALSE(Enabled(page, Basic::IDC_ED_CREATED));
    EXPECT_EQ(Check(page, Basic::IDC_CB_SEARCH_IN_SUBFOLDERS).GetCheck(), BST_CHECKED);
    // Free text: the user criteria are off.
    for (UINT id :
         {Basic::IDC_CB_USE_GROUPS, Basic::IDC_CB_OWNED_BY, Basic::IDC_CB_MODIFIED_BY, Basic::IDC_CB_CHECKED_OUT_BY})
        EXPECT_FALSE(Enabled(page, id)) << id;
    // Outside a wizard the "Proceed" group is hidden on both pages.
    EXPECT_FALSE(Visible(page, Basic::IDC_GB_PROCEED));
    EXPECT_FALSE(Visible(*advancedPage, Advanced::IDC_GB_PROCEED));
    EXPECT_EQ(addOnsPage->GetOriginalData(), AddOnsData());
    EXPECT_FALSE(sheet->IsToUseSearchInAddOns());
}

TEST_F(DeploySearchPagesTest, WizardShowsTheProceedGroupWhoseBoxSkipsTheAnalysis)
{
    Open(SDeploySearchBasicCriteria(), SDeploySearchAdvancedCriteria(), AddOnsData(), ESheetMode::eNewWizard);
    EXPECT_TRUE(Visible(*basicPage, Basic::IDC_GB_PROCEED));
    EXPECT_TRUE(Visible(*basicPage, Basic::IDC_CB_IS_TO_SEE_ANALYZE));
    EXPECT_TRUE(Visible(*advancedPage, Advanced::IDC_GB_PROCEED));
    auto& analysis = Check(*advancedPage, Advanced::IDC_CB_IS_TO_SEE_ANALYZE);
    EXPECT_EQ(analysis.GetCheck(), BST_CHECKED);
    // The box and the flag are opposites: the box asks to see the analysis, the flag skips it.
    // Clearing the box therefore sets m_bSkipAnalysis to true.
    analysis.SetCheck(BST_UNCHECKED);
    advancedPage->OnBnClickedCbIsToSeeAnalyze();
    EXPECT_TRUE(sheet->m_bSkipAnalysis);
    // The basic page's box follows the sheet's flag when it is shown again.
    sheet->SetActivePage(basicPage);
    EXPECT_EQ(Check(*basicPage, Basic::IDC_CB_IS_TO_SEE_ANALYZE).GetCheck(), BST_UNCHECKED);
}

TEST_F(DeploySearchPagesTest, CriteriaAreReadBackAsGiven)
{
    struct SCase
    {
        SDeploySearchBasicCriteria basic;
        SDeploySearchAdvancedCriteria advanced;
    };
    std::vector<SCase> cases(3);
    // The first record switches free text off and fills most fields. The other two leave it on,
    // which disables the size controls; their size criteria have to come back all the same.
    cases[0].basic.bFreeText = false;
    cases[0].basic.strText = L"chair*";
    cases[0].basic.usTypeValue = 49;
    // Both intervals are whole units, 2 hours and 2 weeks, so showing them as count and unit loses
    // nothing.
    cases[0].basic.llCreatedFrom = -7200;
    cases[0].basic.llModifiedFrom = -1209600;
    cases[0].basic.llModifiedTo = 3;
    cases[0].basic.bUseGroups = true;
    cases[0].basic.usOwner = 4;
    cases[0].advanced.uiSizeFrom = 102400;
    cases[0].advanced.uiSizeTo = 204800;
    cases[0].advanced.bUseRights = true;
    // 0x0213 has the upper WW bit without its lower one, the lower GW bit alone and both UW bits.
    // Using the boxes would not produce the first of these, yet a loaded mask has to be returned
    // unchanged.
    cases[0].advanced.usRights = 0x0213;
    cases[0].advanced.bKeywordsAll = false;
    cases[0].advanced.uiLinkType = 2;
    cases[1].basic.strText = L"Free Text";
    cases[1].basic.uiWhereMode = 1;
    cases[1].basic.bIncludeSubfolders = false;
    // The sizes in these records are multiples of 1024, the unit of the page's size fields, so
    // 1048576 appears as 1024 and can be turned back exactly.
    cases[1].advanced.uiSizeTo = 1048576;
    cases[1].advanced.bReferencesAll = false;
    cases[2].basic.uiWhereMode = 2;
    cases[2].basic.usTypeValue = 314;
    cases[2].advanced.uiSizeFrom = 2048;
    for (const SCase& c : cases) {
        Open(c.basic, c.advanced, AddOnsData());
        EXPECT_EQ(basicPage->GetCriteria(), c.basic) << std::string(c.basic.strText.begin(), c.basic.strText.end());
        EXPECT_TRUE(basicPage->Validate());
        EXPECT_TRUE(advancedPage->Validate());
        // The advanced criteria are compared after Validate, so anything the validation takes from
        // the controls has to agree with the given record too.
        EXPECT_EQ(advancedPage->GetCriteria(), c.advanced)
            << std::string(c.basic.strText.begin(), c.basic.strText.end());
        EXPECT_TRUE(addOnsPage->Validate());
        TearDown();
    }
}

TEST_F(DeploySearchPagesTest, StoredIntervalsShowAsCountAndUnit)
{
    SDeploySearchBasicCriteria basic;
    basic.llCreatedFrom = -7200;
    // 90 seconds are not a whole number of minutes, so the page falls back to 1 day, while the
    // 7200 seconds above give 2 hours.
    basic.llModifiedFrom = -90;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData());
    EXPECT_EQ(basicPage->GetCreatedCount(), 2u);
    EXPECT_EQ(SelectedText(Combo(*basicPage, Basic::IDC_CB_CREATED_UNIT)), L"hour(s)");
    EXPECT_EQ(Check(*basicPage, Basic::IDC_CB_CREATED).GetCheck(), BST_CHECKED);
    EXPECT_TRUE(Enabled(*basicPage, Basic::IDC_ED_CREATED));
    EXPECT_EQ(basicPage->GetModifiedCount(), 1u);
    EXPECT_EQ(SelectedText(Combo(*basicPage, Basic::IDC_CB_MODIFIED_UNIT)), L"day(s)");
}

TEST_F(DeploySearchPagesTest, IntervalEditsStoreSecondsColourTheBoxAndFollowTheModifiedState)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    basic.llCreatedFrom = -7200;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData(), ESheetMode::eExistingEditable);
    Basic& page = *basicPage;
    auto& box = Control<CColorCtrl<CCheckButton>>(page, Basic::IDC_CB_CREATED);
    EXPECT_EQ(box.GetTextColor(), Basic::kDefaultColor);
    EXPECT_FALSE(Modified());

    // 3 day(s).
    Control<CEdit>(page, Basic::IDC_ED_CREATED).SetWindowText(L"3");
    // The handlers are called directly, so the test does not depend on whether a change made by
    // code notifies the page. Count and unit have separate handlers, and both run before the
    // seconds are checked.
    page.OnEnChangeEdCreated();
    Select(Combo(page, Basic::IDC_CB_CREATED_UNIT), Basic::eUnitDay);
    page.OnSelchangeCbCreatedUnit();
    // 3 * 86400 seconds, negated. The old value of 2 hours is replaced completely once the count
    // and the unit are set.
    EXPECT_EQ(page.GetCriteria().llCreatedFrom, -259200);
    EXPECT_EQ(box.GetTextColor(), Basic::kChangedColor);
    EXPECT_TRUE(Modified());

    // Cleared: no criterion.
    box.SetCheck(BST_UNCHECKED);
    page.OnBnClickedCbCreated();
    // Clearing the box stores 0 and does not keep the 3 days as a hidden criterion.
    EXPECT_EQ(page.GetCriteria().llCreatedFrom, 0);
    EXPECT_FALSE(Enabled(page, Basic::IDC_CB_CREATED_UNIT));

    // Back to the loaded 2 hour(s): default colour, unmodified.
    box.SetCheck(BST_CHECKED);
    page.OnBnClickedCbCreated();
    Control<CEdit>(page, Basic::IDC_ED_CREATED).SetWindowText(L"2");
    page.OnEnChangeEdCreated();
    Select(Combo(page, Basic::IDC_CB_CREATED_UNIT), Basic::eUnitHour);
    page.OnSelchangeCbCreatedUnit();
    EXPECT_EQ(page.GetCriteria().llCreatedFrom, -7200);
    EXPECT_EQ(box.GetTextColor(), Basic::kDefaultColor);
    // The modified state comes from comparing with the loaded criteria, not from remembering that
    // something was edited, so entering the old value again switches Apply off.
    EXPECT_FALSE(Modified());
}

TEST_F(DeploySearchPagesTest, RefusedCountKeepsTheLastAcceptedOne)
{
    SDeploySearchBasicCriteria basic;
    basic.llCreatedFrom = -7200;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData());
    Basic& page = *basicPage;
    // 10000 is refused with a message box, which the fixture's responder answers; otherwise the
    // test would wait for a user.
    Control<CEdit>(page, Basic::IDC_ED_CREATED).SetWindowText(L"10000");
    page.OnEnChangeEdCreated();
    EXPECT_GE(boxes.Count(), 1u);
    // The field now holds a refused text, but the criterion still has the 2 hours accepted last,
    // neither 10000 hours nor 0.
    EXPECT_EQ(page.GetCriteria().llCreatedFrom, -7200);
}

TEST_F(DeploySearchPagesTest, FreeTextStateReachesTheAdvancedPageThroughTheSheet)
{
    Open();
    Basic& page = *basicPage;
    // Free text: the advanced criteria are off.
    EXPECT_FALSE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));
    EXPECT_FALSE(Enabled(*advancedPage, Advanced::IDC_CB_SEARCH_BY_KEYWORDS));

    // Index 0 of this list is the plain name search, index 1 the free-text search.
    Combo(page, Basic::IDC_CB_FREETEXT).SetCurSel(0);
    page.OnCbnSelchangeCbFreetext();
    EXPECT_FALSE(sheet->IsToUseFreetext());
    EXPECT_FALSE(page.GetCriteria().bFreeText);
    EXPECT_FALSE(Visible(page, Basic::IDC_CB_WHERE));
    EXPECT_TRUE(Enabled(page, Basic::IDC_CB_OWNED_BY));
    // The advanced page is not activated in between: it has to follow the change at once, not only
    // when it is shown the next time.
    EXPECT_TRUE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));
    EXPECT_TRUE(Enabled(*advancedPage, Advanced::IDC_CB_SEARCH_BY_REFERENCES));

    Combo(page, Basic::IDC_CB_FREETEXT).SetCurSel(1);
    page.OnCbnSelchangeCbFreetext();
    EXPECT_TRUE(sheet->IsToUseFreetext());
    EXPECT_TRUE(Visible(page, Basic::IDC_CB_WHERE));
    EXPECT_FALSE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));
}

TEST_F(DeploySearchPagesTest, FreeTextAndWhereModeRoundTripThroughTheStoredName)
{
    struct SCase
    {
        std::wstring text;
        bool freeText;
        std::uint32_t where;
        std::wstring stored;
    };
    // The stored name carries the flag and the mode in front of the text: the free-text marker,
    // then a second marker for mode 1 or 2 and none for mode 0. An empty free text is stored as
    // "*", and a plain name search has no marker at all.
    const SCase cases[] = {
        {L"chair", true, 1, L"$freetext$TreeViewOnly$chair"},
        {L"red car", true, 2, L"$freetext$AddOnOnly$red car"},
        {L"table", true, 0, L"$freetext$table"},
        {L"", true, 0, L"$freetext$*"},
        {L"chair*", false, 0, L"chair*"},
    };
    for (const SCase& c : cases) {
        SDeploySearchBasicCriteria basic;
        // Starting from the opposite state makes each selection a real change, so the test would
        // fail if the handler did not store the flag.
        basic.bFreeText = !c.freeText; // the page's lists set both
        Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData());
        Basic& page = *basicPage;
        Combo(page, Basic::IDC_CB_FREETEXT).SetCurSel(c.freeText ? 1 : 0);
        page.OnCbnSelchangeCbFreetext();
        Select(Combo(page, Basic::IDC_CB_WHERE), c.where);
        page.OnCbnSelchangeCbWhere();
        Control<CEdit>(page, Basic::IDC_ED_NAME).SetWindowText(c.text.c_str());
        page.OnEnChangeEdName();

        const SDeploySearchBasicCriteria& edited = page.GetCriteria();
        SDeployTaskSearchEntry entry;
        entry.Name = edited.strText;
        // Folds the free-text flag and the mode into entry.Name, which until now held only the
        // typed text.
        kez::tasks::FinishDeployTaskSearchEntry(entry, edited.bFreeText, edited.uiWhereMode);
        EXPECT_EQ(entry.Name, c.stored);

        std::wstring text;
        bool freeText = false;
        std::uint32_t where = 0;
        kez::search::ParseFreeTextSearchString(text, freeText, where, entry.Name);
        // Undoes the "*" that replaces an empty free text. This is limited to free text, because
        // in a plain name search an asterisk is a pattern the user typed.
        if (freeText && text == L"*")
            text.clear();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(freeText, c.freeText);
        // A plain name search has no place for the mode, so it always comes back as 0.
        EXPECT_EQ(where, c.freeText ? c.where : 0u);
        TearDown();
    }
}

TEST_F(DeploySearchPagesTest, SearchInAddOnsSwitchesTheOtherPagesCriteriaOff)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    // With an interval of one minute the box is ticked and the count field is enabled, so the
    // field can be seen going off and on again. With no interval it would be disabled all along.
    basic.llCreatedFrom = -60;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData());
    auto& use = Check(*addOnsPage, CPropPageDeploySearchAssignedAddOns::IDC_CB_USE_SEARCH_IN_ADDONS);
    EXPECT_EQ(use.GetCheck(), BST_UNCHECKED);
    use.SetCheck(BST_CHECKED);
    addOnsPage->OnBnClickedCbUseSearchInAddOns();
    // The switch is kept in the sheet, and the handler has both other pages updated without their
    // being activated.
    EXPECT_TRUE(sheet->IsToUseSearchInAddOns());
    for (UINT id :
         {Basic::IDC_ED_NAME, Basic::IDC_CB_TYPE, Basic::IDC_CB_CREATED, Basic::IDC_ED_CREATED, Basic::IDC_CB_MODIFIED})
        EXPECT_FALSE(Enabled(*basicPage, id)) << id;
    EXPECT_FALSE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));

    use.SetCheck(BST_UNCHECKED);
    addOnsPage->OnBnClickedCbUseSearchInAddOns();
    // Switching back has to restore each control to what its own criteria allow; the count field
    // comes back because the interval is still set.
    for (UINT id : {Basic::IDC_ED_NAME, Basic::IDC_CB_TYPE, Basic::IDC_CB_CREATED, Basic::IDC_ED_CREATED})
        EXPECT_TRUE(Enabled(*basicPage, id)) << id;
    EXPECT_TRUE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));
}

TEST_F(DeploySearchPagesTest, UsingGroupsResetsTheUserCriteria)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    // Two of the three user ids are set and usModifier is left at 0, so the colour checks below
    // can tell a criterion that was reset from one that did not change.
    basic.usOwner = 4;
    basic.usCheckedOutBy = 6;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData(), ESheetMode::eExistingEditable);
    Basic& page = *basicPage;
    Check(page, Basic::IDC_CB_USE_GROUPS).SetCheck(BST_CHECKED);
    page.OnBnClickedCbUseGroups();
    EXPECT_TRUE(page.GetCriteria().bUseGroups);
    // An id picked from the user list does not fit the list of groups, so the switch drops it to
    // 0, which the lists show as "any group".
    EXPECT_EQ(page.GetCriteria().usOwner, 0);
    EXPECT_EQ(page.GetCriteria().usCheckedOutBy, 0);
    for (UINT id : {Basic::IDC_CB_OWNED_BY, Basic::IDC_CB_MODIFIED_BY, Basic::IDC_CB_CHECKED_OUT_BY})
        EXPECT_EQ(SelectedText(Combo(page, id)), L"any group") << id;
    EXPECT_EQ(Control<CColorCtrl<CStatic>>(page, Basic::IDC_ST_OWNED_BY).GetTextColor(), Basic::kChangedColor);
    // Its loaded id was 0: only the switch itself changed.
    EXPECT_EQ(Control<CColorCtrl<CStatic>>(page, Basic::IDC_ST_MODIFIED_BY).GetTextColor(), Basic::kDefaultColor);
    EXPECT_TRUE(Modified());
}

TEST_F(DeploySearchPagesTest, SizeModesKeepTheValueAsTheNewBound)
{
    SDeploySearchAdvancedCriteria advanced;
    // 1048576 bytes are shown as 1024, since the field counts in units of 1024 bytes.
    advanced.uiSizeTo = 1048576;
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    Open(basic, advanced, AddOnsData());
    Advanced& page = *advancedPage;
    std::wstring text;
    Control<CEdit>(page, Advanced::IDC_ED_SIZE1).GetWindowText(text);
    EXPECT_EQ(SelectedText(Combo(page, Advanced::IDC_CB_SIZE)), L"at most");
    EXPECT_EQ(text, L"1024");
    EXPECT_FALSE(Visible(page, Advanced::IDC_ED_SIZE2));

    Select(Combo(page, Advanced::IDC_CB_SIZE), Advanced::eSizeAtLeast);
    page.OnSelchangeCbSize();
    // In "at most" and "at least" a single field is shown, and its value moves to the other bound
    // when the mode changes: the upper bound becomes the lower one, and the one left behind
    // returns to 0. If it stayed, both bounds would be set and the record would read as "between".
    EXPECT_EQ(page.GetCriteria().uiSizeFrom, 1048576u);
    EXPECT_EQ(page.GetCriteria().uiSizeTo, 0u);
    Select(Combo(page, Advanced::IDC_CB_SIZE), Advanced::eSizeAtMost);
    page.OnSelchangeCbSize();
    EXPECT_EQ(page.GetCriteria().uiSizeFrom, 0u);
    EXPECT_EQ(page.GetCriteria().uiSizeTo, 1048576u);
    Select(Combo(page, Advanced::IDC_CB_SIZE), Advanced::eSizeAny);
    page.OnSelchangeCbSize();
    // Validated first, so that a number still standing in the field cannot come back as a bound.
    EXPECT_TRUE(page.Validate());
    EXPECT_EQ(page.GetCriteria().uiSizeFrom, 0u);
    EXPECT_EQ(page.GetCriteria().uiSizeTo, 0u);
}

TEST_F(DeploySearchPagesTest, RightsBoxesEditTheMaskAndMarkTheExistingTaskModified)
{
    SDeploySearchAdvancedCriteria advanced;
    advanced.bUseRights = true;
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    Open(basic, advanced, AddOnsData(), ESheetMode::eExistingEditable);
    Advanced& page = *advancedPage;
    auto& uw = Check(page, Advanced::IDC_CB_UW);
    uw.SetCheck(BST_CHECKED);
    // One handler serves all the boxes, so the id of the clicked one is passed along.
    page.OnBnClickedCbAccessRight(Advanced::IDC_CB_UW);
    uw.SetCheck(BST_UNCHECKED);
    page.OnBnClickedCbAccessRight(Advanced::IDC_CB_UW);
    // Ticking and clearing does not lead back to 0x0000: the lower bit stays set. The box looks as
    // it did when the page was opened, but the mask differs from the loaded one, and so the task
    // counts as modified.
    EXPECT_EQ(page.GetCriteria().usRights, 0x0001);
    EXPECT_TRUE(Modified());
    uw.SetCheck(BST_CHECKED);
    page.OnBnClickedCbAccessRight(Advanced::IDC_CB_UW);
    EXPECT_EQ(page.GetCriteria().usRights, 0x0003);
}

TEST_F(DeploySearchPagesTest, DroppedFilesAreListedOnceWithoutFolders)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData());
    Advanced& page = *advancedPage;
    // While there are no references, the list shows its instructions instead of rows.
    EXPECT_TRUE(page.IsReferencesInstructionMode());
    const CRowFiles file(255, MakeUuid(1), L"a.png", 49, 10, false);
    // A second row object with the same server and file id, so duplicates have to be recognised by
    // id and not by address.
    const CRowFiles again(255, MakeUuid(1), L"a.png", 49, 10, false);
    const CRowFiles folder(255, MakeUuid(2), L"dir", CRowFiles::kTypeFolder, 0, false);
    const CRowFiles other(255, MakeUuid(3), L"b.geo", 50, 10, false);
    // The first drop holds a folder and a duplicate within itself, the second repeats a file that
    // is already listed. Of five rows, a.png and b.geo remain.
    page.AddDroppedReferences({&file, &folder, &again});
    page.AddDroppedReferences({&other, &file});
    EXPECT_FALSE(page.IsReferencesInstructionMode());
    EXPECT_EQ(page.GetCriteria().vecReferences.size(), 2u);
    // Nobody ticked this box: adding the first references switches the criterion on by itself.
    EXPECT_EQ(Check(page, Advanced::IDC_CB_SEARCH_BY_REFERENCES).GetCheck(), BST_CHECKED);
    page.OnBnClickedPbRemoveAllReferences();
    EXPECT_TRUE(page.GetCriteria().vecReferences.empty());
}

TEST_F(DeploySearchPagesTest, StoredAddOnCriteriaRoundTripAndTheirSwitchColoursTheLabel)
{
    const std::string stored = "<a t=\"1\"><v>red</v></a>";
    Open(SDeploySearchBasicCriteria(), SDeploySearchAdvancedCriteria(), AddOnsData(stored, 255),
         ESheetMode::eExistingEditable);
    CPropPageDeploySearchAssignedAddOns& page = *addOnsPage;
    auto& use = Check(page, CPropPageDeploySearchAssignedAddOns::IDC_CB_USE_SEARCH_IN_ADDONS);
    EXPECT_EQ(use.GetCheck(), BST_CHECKED);
    EXPECT_FALSE(page.IsEditorAvailable());
    EXPECT_TRUE(Visible(page, CPropPageDeploySearchAssignedAddOns::IDC_ST_NOT_AVAILABLE));
    std::string attribute;
    // Without an editor the page cannot decode the text, so it has to hand the stored text back
    // unchanged.
    page.GetAttributeFromAddons(attribute);
    EXPECT_EQ(attribute, stored);

    auto& label = Control<CColorCtrl<CStatic>>(page, CPropPageDeploySearchAssignedAddOns::IDC_ST_USE_SEARCH_IN_ADDONS);
    use.SetCheck(BST_UNCHECKED);
    page.OnBnClickedCbUseSearchInAddOns();
    EXPECT_FALSE(sheet->IsToUseSearchInAddOns());
    EXPECT_EQ(label.GetTextColor(), CPropPageDeploySearchAssignedAddOns::kChangedColor);
    EXPECT_TRUE(Modified());
    use.SetCheck(BST_CHECKED);
    page.OnBnClickedCbUseSearchInAddOns();
    EXPECT_EQ(label.GetTextColor(), CPropPageDeploySearchAssignedAddOns::kDefaultColor);
    // Switching off and on again returns to the loaded state, which also shows that the stored
    // text survived while the switch was off.
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(page.Validate());
}

TEST_F(DeploySearchPagesTest, StoredAddOnSearchOpensTheOtherCriteriaDisabled)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    // Any text that is not empty turns the add-on search on while loading, so "x" is enough. The
    // other pages have to open with their criteria off, and this setting up must not count as an
    // edit.
    Open(basic, SDeploySearchAdvancedCriteria(), AddOnsData("x", 255), ESheetMode::eExistingEditable);
    EXPECT_TRUE(sheet->IsToUseSearchInAddOns());
    EXPECT_FALSE(Enabled(*basicPage, Basic::IDC_ED_NAME));
    EXPECT_FALSE(Enabled(*advancedPage, Advanced::IDC_CB_SIZE));
    EXPECT_FALSE(Modified());
}

TEST_F(DeploySearchPagesTest, ViewOnlyTaskShowsThePagesDisabled)
{
    Open(SDeploySearchBasicCriteria(), SDeploySearchAdvancedCriteria(), AddOnsData("x", 255),
         ESheetMode::eExistingViewOnly);
    // The page windows themselves are disabled, which covers all their controls whatever the
    // criteria say.
    EXPECT_FALSE(basicPage->IsWindowEnabled());
    EXPECT_FALSE(advancedPage->IsWindowEnabled());
    EXPECT_FALSE(addOnsPage->IsWindowEnabled());
}

} // namespace

// ---- The pages on a logged-in server ----

namespace {

// Copies character by character without any decoding, which is correct for plain ASCII such as the
// names and passwords used here.
std::wstring WideOf(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// "Studio" and "Depot" logged in and attached to the server data, an engine session on
// "Studio" to make folders and files, and a search-based sheet on "Studio".
class DeploySearchServerTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    static constexpr std::uint16_t kTypeImage = 49;

    void SetUp() override
    {
        ShellAppTest::SetUp();
        // Installed before the application starts and removed only after the application has been
        // torn down, because the pointer refers to a member of this fixture.
        KezAD::SetServerDirectory(&directory);
        for (const char* name : {"Studio", "Depot"}) {
            CVDBConstants::DBERROR error;
            // The servers have to exist before the connections below can be opened.
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        }
        ASSERT_TRUE(Start());
        for (const char* name : {"Studio", "Depot"}) {
            auto connection = std::make_unique<CKezDbServer>(
                L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
            ASSERT_TRUE(connection->OpenServerAny(WideOf(name), L"localhost", kez::test::kPort))
                << connection->GetLastErrorStr();
            ASSERT_TRUE(connection->DoLogin(L"Administrator", WideOf(kez::test::kAdminPassword)));
            // The application gets only a raw pointer. The connection stays owned by this fixture,
            // so it has to outlive every registration made with it.
            ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
            // The frame records the ids of attached servers, so the last one belongs to the server
            // just added.
            const std::uint16_t id = frame.attached.back();
            ASSERT_TRUE(KezServerData::AttachServer(*connection, id));
            // ids, names and connections grow in step: index 0 is "Studio" and index 1 is "Depot".
            // Studio(), Depot() and TearDown rely on this order.
            ids.push_back(id);
            names.push_back(CKezDbServerBase::GetDisplayName(connection.get()));
            connections.push_back(std::move(connection));
        }
        CVDBConstants::DBERROR error;
        // A separate session on the engine makes folders, files and keywords. The pages do not use
        // it; they work through the connections above.
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "deploy search pages test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
    }

    void TearDown() override
    {
        if (sheet && sheet->GetSafeHwnd())
            sheet->DestroyWindow();
        sheet = nullptr;
        // The condition is never true, so the loop simply runs for its whole time and lets pending
        // events finish after the sheet is gone and before the connections go.
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
        // A fatal failure in SetUp still leads here, so the engine may be missing and there may be
        // fewer connections than servers.
        if (engine)
            engine->CloseSession(session, true);
        // The server data's receivers go with the app: detached first, so that no notification
        // of a connection still open reaches them.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            KezServerData::DetachServer(*connections[i], ids[i]);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        // Only now, with each connection detached and unregistered, can the connections be
        // destroyed; the calls before this need them alive.
        connections.clear();
        ShellAppTest::TearDown();
        KezAD::SetServerDirectory(nullptr);
    }

    std::uint16_t Studio() const { return ids[0]; }
    std::uint16_t Depot() const { return ids[1]; }

    // A null parent puts the folder at the top level. A failure is reported but does not stop the
    // test.
    CUUID AddContainer(const CUUID& parent, const std::string& name)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(session, parent, name, CRowFiles::kTypeFolder, uuid, error))
            << error.GetText();
        return uuid;
    }
    // Gives every file the same type and size, as only names and ids matter. A failure does not
    // stop the test, so callers check the number of ids before they use one.
    std::vector<CUUID> AddFiles(const CUUID& folder, const std::vector<std::string>& fileNames)
    {
        std::vector<kez::engine::NewFileRecord> files(fileNames.size());
        for (std::size_t i = 0; i < fileNames.size(); ++i) {
            files[i].name = fileNames[i];
            files[i].type = kTypeImage;
            files[i].size = 10;
        }
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
        return uuids;
    }

    // An editable existing task on "Studio" with the criteria; every page's window exists.
    void Open(const SDeploySearchBasicCriteria& basic, const SDeploySearchAdvancedCriteria& advanced)
    {
        sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindSearchBased, L"Properties of deploy task 'T'", 0, nullptr,
                                     Studio(), true, true, true, 0, {});
        basicPage = new Basic(sheet);
        basicPage->SetCriteria(basic);
        advancedPage = new Advanced(sheet);
        advancedPage->SetCriteria(advanced);
        // Gets no data, so the add-on search is off; otherwise it would disable the criteria on
        // the other two pages.
        auto* addOns = new CPropPageDeploySearchAssignedAddOns(sheet);
        sheet->m_pPropPageDeploySearchBasic = basicPage;
        sheet->m_pPropPageDeploySearchAdvanced = advancedPage;
        sheet->m_pPropPageDeploySearchAssignedAddOns = addOns;
        sheet->AddPage(basicPage);
        sheet->AddPage(advancedPage);
        sheet->AddPage(addOns);
        ASSERT_TRUE(sheet->Create(nullptr, CPropSheetDeploy::kModelessStyle, 0));
        // Opens each page once so that its window exists, ending on the basic page.
        for (int i = sheet->GetPageCount(); i-- > 0;)
            sheet->SetActivePage(i);
    }

    std::vector<std::wstring> ComboTexts(UINT id) const
    {
        std::vector<std::wstring> texts;
        auto* combo = dynamic_cast<CComboBox*>(basicPage->GetDlgItem(id));
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    CVTreeCtrlEx& Tree() const { return *dynamic_cast<CVTreeCtrlEx*>(basicPage->GetDlgItem(Basic::IDC_TC_FOLDERS)); }
    CColorCtrl<CStatic>& FolderLabel() const
    {
        return *dynamic_cast<CColorCtrl<CStatic>*>(basicPage->GetDlgItem(Basic::IDC_ST_SEARCH_IN_FOLDER));
    }
    CVListCtrl& References() const
    {
        return *dynamic_cast<CVListCtrl*>(advancedPage->GetDlgItem(Advanced::IDC_LC_REFERENCES));
    }
    // Skips rows that are not files and sorts the names, so comparisons do not depend on the order
    // of the list.
    std::vector<std::wstring> ReferenceNames() const
    {
        std::vector<std::wstring> result;
        for (const CRowForVListCtrl* row : References().GetRows())
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                result.push_back(file->GetName().GetText());
        std::sort(result.begin(), result.end());
        return result;
    }
    // Plays a drag from another list: the rows are packed into the clipboard format, put into a Qt
    // data object as bytes and given to the drop target directly, without any mouse events. The
    // target has to unpack them as it would for a real drop.
    void Drop(const std::wstring& source, const std::vector<CRowFiles>& rows)
    {
        ClipboardUtility::CKezDropTarget* target = advancedPage->GetDropTarget(&References());
        ASSERT_NE(target, nullptr);
        ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, false);
        for (const CRowFiles& row : rows)
            object.AddRow(row);
        // Called after the last row is added and before the object is written to bytes.
        object.PrepareHeader();
        const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
        QMimeData data;
        data.setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        COleDataObject dataObject(&data);
        // The target answers DROPEFFECT_NONE for accepted drops as well as refused ones, so the
        // result does not tell them apart. Tests look at the message box and the reference list
        // instead.
        EXPECT_EQ(target->OnDropEx(&References(), &dataObject, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 5)),
                  DROPEFFECT_NONE);
    }
    CRowFiles FileRow(std::uint16_t serverId, const CUUID& uuid, const std::wstring& name, unsigned short type,
                      const CUUID& from) const
    {
        CRowFiles row(serverId, uuid, name, type, 0, false);
        row.SetOrAddSourceFolderUUID(from);
        return row;
    }

    // Declared before the directory, the connections and the engine, and therefore destroyed after
    // them.
    kez::test::TestServerRoot root{"naming"};
    kez::shell::CServerDirectoryOfServers directory;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> ids;
    std::vector<std::wstring> names;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    CPropSheetDeploy* sheet = nullptr;
    Basic* basicPage = nullptr;
    Advanced* advancedPage = nullptr;
};

TEST_F(DeploySearchServerTest, StoredFolderOpensTheTreeDownToIt)
{
    // Day1 lies one level down, so the tree has to open Shots before it can select it. Archive is
    // another top-level folder that must not end up selected.
    const CUUID shots = AddContainer(CUUID(), "Shots");
    const CUUID day = AddContainer(shots, "Day1");
    AddContainer(CUUID(), "Archive");
    SDeploySearchBasicCriteria basic;
    // Each test of this fixture turns free text off, because it would disable the user lists and
    // the criteria of the advanced page.
    basic.bFreeText = false;
    basic.uuidFolder = day;
    Open(basic, SDeploySearchAdvancedCriteria());
    // The item data of the tree is a pointer to the row behind the item.
    const auto* selected = reinterpret_cast<const CRowFiles*>(Tree().GetItemData(Tree().GetSelectedItem()));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetUUID(), day);
    std::wstring text;
    FolderLabel().GetWindowText(text);
    EXPECT_EQ(text, L"Search in specified folder");
    EXPECT_EQ(FolderLabel().GetTextColor(), Basic::kDefaultColor);
    EXPECT_EQ(basicPage->GetCriteria().uuidFolder, day);
    // Selecting the stored folder while loading must not count as an edit, so the current and the
    // loaded criteria have to stay equal.
    EXPECT_EQ(basicPage->GetCriteria(), basicPage->GetLoadedCriteria());
}

TEST_F(DeploySearchServerTest, UnknownStoredFolderAsksForAnother)
{
    AddContainer(CUUID(), "Shots");
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    // No folder with this id was made on the server, so the tree has nothing to select.
    basic.uuidFolder = MakeUuid(77);
    Open(basic, SDeploySearchAdvancedCriteria());
    std::wstring text;
    FolderLabel().GetWindowText(text);
    EXPECT_EQ(text, L"Specify another folder");
    EXPECT_EQ(FolderLabel().GetTextColor(), Basic::kPromptColor);
    // The stored folder stays until another is chosen.
    EXPECT_EQ(basicPage->GetCriteria().uuidFolder, MakeUuid(77));
    // Clearing the box drops it and the prompt.
    auto* box = dynamic_cast<CCheckButton*>(basicPage->GetDlgItem(Basic::IDC_CB_SEARCH_IN_FOLDER));
    box->SetCheck(BST_UNCHECKED);
    basicPage->OnBnClickedCbSearchInFolder();
    EXPECT_TRUE(basicPage->GetCriteria().uuidFolder.IsNull());
    FolderLabel().GetWindowText(text);
    EXPECT_EQ(text, L"Search in specified folder");
    // The text is the normal one again, but the colour is that of a change: the folder is now null
    // while the loaded criteria still name one.
    EXPECT_EQ(FolderLabel().GetTextColor(), Basic::kChangedColor);
}

TEST_F(DeploySearchServerTest, UserListsOfferAnyoneOrAnyGroupAboveTheServersNames)
{
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    Open(basic, SDeploySearchAdvancedCriteria());
    std::vector<std::wstring> users = ComboTexts(Basic::IDC_CB_OWNED_BY);
    // One row for "anyone" and at least one for a user of the server.
    ASSERT_GE(users.size(), 2u);
    EXPECT_EQ(users.front(), L"anyone");
    EXPECT_NE(std::find(users.begin(), users.end(), L"Administrator"), users.end());

    auto* groups = dynamic_cast<CCheckButton*>(basicPage->GetDlgItem(Basic::IDC_CB_USE_GROUPS));
    groups->SetCheck(BST_CHECKED);
    basicPage->OnBnClickedCbUseGroups();
    EXPECT_EQ(ComboTexts(Basic::IDC_CB_CHECKED_OUT_BY).front(), L"any group");
}

TEST_F(DeploySearchServerTest, StoredReferencesAreListedWithTheirNames)
{
    const CUUID shots = AddContainer(CUUID(), "Shots");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png", "b.png"});
    ASSERT_EQ(files.size(), 2u);
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    SDeploySearchAdvancedCriteria advanced;
    advanced.vecReferences = files;
    Open(basic, advanced);
    EXPECT_FALSE(advancedPage->IsReferencesInstructionMode());
    // The criteria hold ids only, so these names must have been fetched from the server.
    EXPECT_EQ(ReferenceNames(), (std::vector<std::wstring>{L"a.png", L"b.png"}));
    EXPECT_EQ(advancedPage->GetCriteria().vecReferences, files);
}

TEST_F(DeploySearchServerTest, KeywordSearchKeepsCheckedKeywordsAboveNewMatches)
{
    std::vector<std::int16_t> keywordIds;
    for (const char* name : {"CAR", "CART", "DOG"}) {
        CVDBConstants::DBERROR error;
        std::int16_t id = 0;
        ASSERT_TRUE(engine->AddKeyword(session, name, id, error)) << error.GetText();
        keywordIds.push_back(id);
    }
    CVDBConstants::DBERROR error;
    std::int16_t unused = 0;
    // CARAVAN is made on the server but its id is not added to keywordIds, so no file carries it.
    // The search below must leave it out although it matches the pattern.
    ASSERT_TRUE(engine->AddKeyword(session, "CARAVAN", unused, error)) << error.GetText();
    const std::vector<CUUID> files = AddFiles(AddContainer(CUUID(), "Shots"), {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(engine->SetObjectKeywords(session, files[0], keywordIds, error)) << error.GetText();
    // New keywords reach the server data with some delay, so the loop runs until DOG is known; an
    // id of 0 means that it is not.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return CVQZServersData::GetServerKeywordIdByName(Studio(), L"DOG") != 0; }, 10000));

    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    SDeploySearchAdvancedCriteria advanced;
    // DOG exists on the server; GONE was never made.
    advanced.vecKeywords = {L"DOG", L"GONE"};
    Open(basic, advanced);
    auto& list = *dynamic_cast<CVListCtrl*>(advancedPage->GetDlgItem(Advanced::IDC_LC_KEYWORDS));
    auto texts = [&list]() {
        std::vector<std::wstring> result;
        for (const CRowForVListCtrl* row : list.GetRows())
            if (const auto* keyword = dynamic_cast<const CRowKeyword*>(row))
                result.push_back(keyword->GetKeyword() + (keyword->IsChecked() ? L"+" : L""));
        return result;
    };
    // A keyword the server does not know is not listed but stays in the criteria for now.
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"DOG+"}));
    EXPECT_EQ(advancedPage->GetCriteria().vecKeywords, advanced.vecKeywords);

    // The text is searched as "CA*", which matches CAR, CART and CARAVAN. Only the first two are
    // set on a file and appear; DOG does not match but stays on top because it is checked.
    dynamic_cast<CEdit*>(advancedPage->GetDlgItem(Advanced::IDC_ED_KEYWORD_SEARCH))->SetWindowText(L"ca");
    advancedPage->OnChangeEdKeywordSearch();
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"DOG+", L"CAR", L"CART"}));

    // Row 2 is CART, after DOG and CAR.
    list.GetRowAt(2)->SetCheck(true);
    advancedPage->OnNumberOfCheckedKeywordsChanged();
    // The change rebuilds the keywords from the checked rows in list order. This is where GONE
    // disappears, since it has no row.
    EXPECT_EQ(advancedPage->GetCriteria().vecKeywords, (std::vector<std::wstring>{L"DOG", L"CART"}));
    CWnd* apply = sheet->GetDlgItem(CPropSheetDeploy::kApplyCommandId);
    EXPECT_TRUE(apply && apply->IsWindowEnabled());
}

TEST_F(DeploySearchServerTest, DropsTakeFilesOfTheTasksServerOnlyAndSayWhyOthersAreRefused)
{
    const CUUID shots = AddContainer(CUUID(), "Shots");
    const std::vector<CUUID> files = AddFiles(shots, {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    SDeploySearchBasicCriteria basic;
    basic.bFreeText = false;
    Open(basic, SDeploySearchAdvancedCriteria());
    // The message names the server by its display name, as recorded in names, not by the plain
    // name it was created with.
    const std::wstring otherServer = L"Sorry,\nbut you can only drop files from server '" + names[0] + L"' here!";
    const std::wstring onlyFiles = L"Sorry,\nbut you can only drop files (no folders or projects) here!";
    struct SCase
    {
        const char* what;
        std::wstring source;
        std::vector<CRowFiles> rows;
        std::wstring message;
    };
    // The first case uses the id of a file that does exist on "Studio", but source and row say
    // "Depot", so the server decides and not the id. The second case comes from the right server
    // and fails only because it holds nothing but a folder.
    const SCase cases[] = {
        {"files of another server", names[1], {FileRow(Depot(), files[0], L"a.png", kTypeImage, shots)}, otherServer},
        {"only folders", names[0], {FileRow(Studio(), shots, L"Shots", CRowFiles::kTypeFolder, CUUID())}, onlyFiles},
    };
    std::size_t shown = 0;
    for (const SCase& c : cases) {
        Drop(c.source, c.rows);
        // The message appears through the event loop and not during the drop, so the test waits
        // for it. Boxes are counted across the cases, hence the comparison with the number already
        // seen.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > shown; }, 10000)) << c.what;
        ++shown;
        EXPECT_EQ(boxes.Last().text, c.message) << c.what;
        // A refused drop must leave no trace: the list still shows its instructions and the
        // criteria are empty.
        EXPECT_TRUE(advancedPage->IsReferencesInstructionMode()) << c.what;
        EXPECT_TRUE(advancedPage->GetCriteria().vecReferences.empty()) << c.what;
    }
    Drop(names[0], {FileRow(Studio(), files[0], L"a.png", kTypeImage, shots)});
    EXPECT_EQ(ReferenceNames(), (std::vector<std::wstring>{L"a.png"}));
    EXPECT_EQ(advancedPage->GetCriteria().vecReferences, files);
    // The accepted drop adds its file without a further message.
    EXPECT_EQ(boxes.Count(), shown);
}

} // namespace
