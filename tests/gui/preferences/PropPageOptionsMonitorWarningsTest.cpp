/*
 * Drives the monitor-warnings preferences page through its combo boxes and checks what each list
 * offers, what the page holds as its working copy and what Apply stores. The lists come in pairs
 * of a warning and an emergency value: a choice in one refills its partner, so the steps within a
 * test build on one another. The tests share the options singleton, the current user's registry
 * and a recorder of error reports. The fixture clears the recorder around each test and supplies
 * the default options, so that a result depends only on the test's own choices.
 */
#include "gui/preferences/PropPageOptionsMonitorWarnings.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

namespace monitorwarnings {
namespace {

using Page = CPropPageOptionsMonitorWarnings;
using W = COptionsMonitorWarnings;

// Both lists of each pair, so that one loop can prove that a repaired page has no list left
// without a selection.
constexpr UINT kCombos[] = {Page::IDC_CB_DISK_FREE_WARNING,  Page::IDC_CB_DISK_FREE_EMERGENCY,
                            Page::IDC_CB_DISK_LIMIT_WARNING, Page::IDC_CB_DISK_LIMIT_EMERGENCY,
                            Page::IDC_CB_MEMORY_WARNING,     Page::IDC_CB_MEMORY_EMERGENCY};

class MonitorWarningsPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageMonitorWarnings>
{
protected:
    // The recorder is cleared before the base opens the page, so a report raised while the page
    // fills its lists still counts against the test.
    void SetUp() override
    {
        Reports().Reset();
        OptionsPageFixture::SetUp();
    }
    // The reverse order of SetUp: the base closes the page first, and whatever that reports is
    // dropped before the next test.
    void TearDown() override
    {
        OptionsPageFixture::TearDown();
        Reports().Reset();
    }
    // A freshly constructed set holds the defaults, so storing one discards whatever an earlier
    // choice left in the singleton.
    void ResetOptions() override
    {
        W defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsMonitorWarnings(defaults);
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
    // Goes through Instance() on each call, so it still works after a test has deleted the
    // singleton. A reference kept across that deletion would not.
    static W& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsMonitorWarnings(); }

    // The id must name a combo box of the open page, since the result of the cast is dereferenced.
    CComboBox& Combo(UINT id) { return *dynamic_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id))); }
    // Reads the list in display order and checks the item data on the way. The conversion skips
    // leading blanks and stops at the percent sign, so " 5%" must carry 5 and "150%" must carry
    // 150.
    std::vector<std::wstring> Entries(UINT id)
    {
        std::vector<std::wstring> texts;
        CComboBox& combo = Combo(id);
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            texts.push_back(text);
            // Each entry's data is its value.
            EXPECT_EQ(combo.GetItemData(i), std::stoul(text)) << text;
        }
        return texts;
    }
    // Finds the entry by its whole text, so the leading blank of a one-digit value counts. A
    // failed ASSERT leaves only this helper. A caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void ChooseText(UINT id, const std::wstring& text)
    {
        const int index = Combo(id).FindStringExact(-1, text.c_str());
        ASSERT_GE(index, 0) << id;
        Choose(id, index);
    }
    std::wstring Text(UINT id)
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
};

// The expected state of one list: its entries in order and the text selected. An empty text stands
// for a list without a selection.
struct SOffered
{
    UINT combo;
    std::vector<std::wstring> entries;
    std::wstring selected;
};

// Free space and near-limit need the warning above the emergency value, memory needs it below, and
// equal values are not offered. With a free-space warning of 30, the emergency list is therefore
// 5, 10 and 20; once 20 is chosen there, the warning list shrinks to 30, 40 and 50.
TEST_F(MonitorWarningsPageTest, EachListOffersTheValuesThatKeepItsPairInOrder)
{
    struct Step
    {
        const char* what;
        UINT combo; // 0: the page as it opens
        std::wstring choice;
        // Names just the lists this step is about; the others are not compared.
        std::vector<SOffered> offered;
    };
    // The order matters, as each step starts from the selections the previous ones left. A refill
    // keeps the partner's selection: after the near-limit warning goes to 500, the emergency list
    // gains 150 and 250 but stays on 125.
    const std::vector<Step> steps = {
        {"the defaults",
         0,
         L"",
         {{Page::IDC_CB_DISK_FREE_WARNING, {L"10%", L"20%", L"30%", L"40%", L"50%"}, L"10%"},
          {Page::IDC_CB_DISK_FREE_EMERGENCY, {L" 5%"}, L" 5%"},
          {Page::IDC_CB_DISK_LIMIT_WARNING, {L"150%", L"250%", L"500%", L"750%"}, L"150%"},
          {Page::IDC_CB_DISK_LIMIT_EMERGENCY, {L"110%", L"125%"}, L"125%"},
          {Page::IDC_CB_MEMORY_WARNING, {L"50%", L"60%", L"70%", L"80%", L"85%", L"90%"}, L"90%"},
          {Page::IDC_CB_MEMORY_EMERGENCY, {L"95%"}, L"95%"}}},
        {"free-space warning 30 %",
         Page::IDC_CB_DISK_FREE_WARNING,
         L"30%",
         {{Page::IDC_CB_DISK_FREE_EMERGENCY, {L" 5%", L"10%", L"20%"}, L" 5%"},
          {Page::IDC_CB_DISK_FREE_WARNING, {L"10%", L"20%", L"30%", L"40%", L"50%"}, L"30%"}}},
        {"free-space emergency 20 %",
         Page::IDC_CB_DISK_FREE_EMERGENCY,
         L"20%",
         {{Page::IDC_CB_DISK_FREE_WARNING, {L"30%", L"40%", L"50%"}, L"30%"}}},
        {"near-limit warning 500 %",
         Page::IDC_CB_DISK_LIMIT_WARNING,
         L"500%",
         {{Page::IDC_CB_DISK_LIMIT_EMERGENCY, {L"110%", L"125%", L"150%", L"250%"}, L"125%"}}},
        {"near-limit emergency 250 %",
         Page::IDC_CB_DISK_LIMIT_EMERGENCY,
         L"250%",
         {{Page::IDC_CB_DISK_LIMIT_WARNING, {L"500%", L"750%"}, L"500%"}}},
        {"memory warning 60 %",
         Page::IDC_CB_MEMORY_WARNING,
         L"60%",
         {{Page::IDC_CB_MEMORY_EMERGENCY, {L"70%", L"80%", L"85%", L"90%", L"95%"}, L"95%"}}},
        {"memory emergency 70 %",
         Page::IDC_CB_MEMORY_EMERGENCY,
         L"70%",
         {{Page::IDC_CB_MEMORY_WARNING, {L"50%", L"60%"}, L"60%"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.combo != 0) {
            ASSERT_NO_FATAL_FAILURE(ChooseText(step.combo, step.choice));
        }
        for (const SOffered& o : step.offered) {
            EXPECT_EQ(Entries(o.combo), o.entries) << o.combo;
            EXPECT_EQ(SelectedText(o.combo), o.selected) << o.combo;
        }
    }
    // The choices have reached the working copy. The near-limit values are read as unsigned short
    // because 500 does not fit into an unsigned char.
    const W& working = page->GetWorkingOptions();
    EXPECT_EQ(working.GetValue<unsigned char>(W::idDiskFreePercentageWarning), 30);
    EXPECT_EQ(working.GetValue<unsigned char>(W::idDiskFreePercentageEmergency), 20);
    EXPECT_EQ(working.GetValue<unsigned short>(W::idDiskNearLimitWarning), 500);
    EXPECT_EQ(working.GetValue<unsigned short>(W::idDiskNearLimitEmergency), 250);
    EXPECT_EQ(working.GetValue<unsigned char>(W::idMemoryUsedPercentageWarning), 60);
    EXPECT_EQ(working.GetValue<unsigned char>(W::idMemoryUsedPercentageEmergency), 70);
    // Nothing is stored before Apply.
    EXPECT_EQ(Current(), W(HKEY_CURRENT_USER));
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // A list that cannot select its value raises a report, so zero shows that no step ever left a
    // pair out of order.
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

// A stored value can lie outside its list in two ways: no entry has it, or its partner's value
// filters it out. The page reports it and leaves the list unselected instead of picking a
// neighbour.
TEST_F(MonitorWarningsPageTest, AStoredValueNoEntryHasLeavesItsListUnselectedUntilChosen)
{
    struct Case
    {
        const char* what;
        unsigned int optionId;
        unsigned char value;
        std::vector<SOffered> offered;
        // One report per list without a selection.
        std::size_t reports;
        UINT repair;
        std::wstring choice;
    };
    // The first case leaves one list blank: 15 is no entry, while its partner still offers the
    // values below 15. The second blanks both: with warning 90 and emergency 85, the warnings stop
    // at 80 and the emergencies start at 95. Choosing 95 refills the warnings up to 90, which
    // selects the stored 90 again.
    const std::vector<Case> cases = {
        {"free-space warning 15 %",
         W::idDiskFreePercentageWarning,
         15,
         {{Page::IDC_CB_DISK_FREE_WARNING, {L"10%", L"20%", L"30%", L"40%", L"50%"}, L""},
          {Page::IDC_CB_DISK_FREE_EMERGENCY, {L" 5%", L"10%"}, L" 5%"}},
         1,
         Page::IDC_CB_DISK_FREE_WARNING,
         L"20%"},
        {"memory emergency below its warning",
         W::idMemoryUsedPercentageEmergency,
         85,
         {{Page::IDC_CB_MEMORY_WARNING, {L"50%", L"60%", L"70%", L"80%"}, L""},
          {Page::IDC_CB_MEMORY_EMERGENCY, {L"95%"}, L""}},
         2,
         Page::IDC_CB_MEMORY_EMERGENCY,
         L"95%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the defaults and changes one value, so the partner keeps its default.
        W stored(HKEY_CURRENT_USER);
        stored.SetOptionValue<unsigned char>(c.optionId, c.value);
        CKezDbManagerOptions::Instance()->SetOptionsMonitorWarnings(stored);
        // Cleared after storing, so the count covers the reopening alone.
        Reports().Reset();
        ASSERT_NO_FATAL_FAILURE(Reopen());
        // An ASSERT, because the next lines read the last report and need one to exist.
        ASSERT_EQ(Reports().GetReportCount(), c.reports);
        EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eFailedPostcondition);
        EXPECT_TRUE(Reports().GetLastReport().report.continuable);
        for (const SOffered& o : c.offered) {
            EXPECT_EQ(Entries(o.combo), o.entries) << o.combo;
            EXPECT_EQ(SelectedText(o.combo), o.selected) << o.combo;
        }
        // Choosing an entry mends the value; every list then has its selection.
        Reports().Reset();
        ASSERT_NO_FATAL_FAILURE(ChooseText(c.repair, c.choice));
        EXPECT_EQ(Reports().GetReportCount(), 0u);
        for (UINT id : kCombos)
            EXPECT_GE(Selection(id), 0) << id;
        // Stores the mended set, then puts the defaults back so that nothing of this case outlives
        // it.
        PressApply();
        ResetOptions();
    }
}

TEST_F(MonitorWarningsPageTest, SetDefaultsAndApplyStoreOnlyWhatDiffers)
{
    // From a tree without the set's values.
    Close();
    const std::wstring key = GetRegistryRootKeyPath() + L"\\options\\monitor\\warnings";
    // The result is ignored, since the key may not exist yet. The singleton is deleted after the
    // key, so that values it still held cannot stand in for the removed ones.
    SHDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    Open();
    // The button is enabled only while some value differs from its default.
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));

    ChooseText(Page::IDC_CB_DISK_FREE_WARNING, L"40%");
    ChooseText(Page::IDC_CB_MEMORY_WARNING, L"80%");
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    PressApply();
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(Current().GetValue<unsigned char>(W::idDiskFreePercentageWarning), 40);
    EXPECT_EQ(Current().GetValue<unsigned char>(W::idMemoryUsedPercentageWarning), 80);

    // The stored set shows again with the page.
    Reopen();
    EXPECT_EQ(SelectedText(Page::IDC_CB_DISK_FREE_WARNING), L"40%");
    EXPECT_EQ(SelectedText(Page::IDC_CB_MEMORY_WARNING), L"80%");
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));

    // Resets the working copy and refills the lists. With the memory warning back from 80 to 90,
    // the emergency list falls from 85, 90 and 95 to 95 alone. The stored set changes only with
    // the Apply below.
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_EQ(SelectedText(Page::IDC_CB_DISK_FREE_WARNING), L"10%");
    EXPECT_EQ(Entries(Page::IDC_CB_MEMORY_EMERGENCY), std::vector<std::wstring>{L"95%"});
    EXPECT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_EQ(Current(), W(HKEY_CURRENT_USER));

    // Loads a separate set from the registry, so the check does not rest on what the singleton has
    // in memory.
    W stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored, W(HKEY_CURRENT_USER));
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD size = 0;
    // Without a data buffer the query only tells whether the value exists. This one was written as
    // 40 and stays in the key after going back to its default.
    EXPECT_EQ(RegQueryValueExW(opened, L"DiskFreePercentageWarning", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Never changed, so never written.
    EXPECT_NE(RegQueryValueExW(opened, L"DiskNearLimitWarning", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(opened);
}

TEST_F(MonitorWarningsPageTest, ThePageIsPageEightAndItsTextsFit)
{
    EXPECT_EQ(page->m_strCaption, L"Monitor servers::Warnings");
    EXPECT_EQ(page->GetTreeIconId(), 457u);
    EXPECT_EQ(Text(Page::IDC_GB_DISK), L"Disk warnings");
    EXPECT_EQ(Text(Page::IDC_GB_MEMORY), L"Memory warnings");
    EXPECT_EQ(Text(Page::IDC_ST_DISK_FREE_EMERGENCY), L"Serious warning, if free disk space falls below");
    EXPECT_EQ(Text(Page::IDC_ST_DISK_LIMIT_WARNING_END), L"of server's disk limit.");
    EXPECT_EQ(Text(Page::IDC_ST_MEMORY_WARNING), L"Warn me, if used memory exceeds");
    EXPECT_EQ(Text(Page::IDC_ST_MEMORY_EMERGENCY_END), L"of total memory.");

    QWidget* pageWidget = page->GetWidget();
    // A widget's geometry is relative to its parent, which is why it is compared with the page's
    // own rectangle. Controls without a widget are passed over.
    for (CWnd* control : page->GetChildren()) {
        QWidget* widget = control->GetWidget();
        if (!widget)
            continue;
        EXPECT_TRUE(pageWidget->rect().contains(widget->geometry())) << control->GetDlgCtrlID();
    }
    // With room to spare: the fonts of other platforms run wider than the offscreen one.
    for (UINT id :
         {Page::IDC_ST_DISK_FREE_WARNING, Page::IDC_ST_DISK_FREE_EMERGENCY, Page::IDC_ST_DISK_LIMIT_EMERGENCY,
          Page::IDC_ST_DISK_LIMIT_EMERGENCY_END, Page::IDC_ST_MEMORY_EMERGENCY, Page::IDC_ST_DISK_FREE_WARNING_END}) {
        QWidget* widget = Widget(id);
        ASSERT_NE(widget, nullptr) << id;
        // Asks for a tenth of slack: a text 200 pixels wide needs a control of at least 220.
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(Text(id)));
        EXPECT_LE(advance + advance / 10, widget->width()) << id;
    }
    // The program's own sheet has the page at its index.
    Close();
    // An empty table selects the program's own pages. The fixture's sheet has to be closed first,
    // because Display reuses a sheet that is open. The earlier table goes back once this sheet is
    // closed too.
    const auto previous = CPropSheetOptions::SetPageTable({});
    CPropSheetOptions* programs = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageMonitorWarnings);
    ASSERT_NE(programs, nullptr);
    EXPECT_NE(dynamic_cast<Page*>(programs->GetOptionsPage(CPropSheetOptions::ePageMonitorWarnings)), nullptr);
    EXPECT_EQ(programs->GetActivePage(), programs->GetOptionsPage(CPropSheetOptions::ePageMonitorWarnings));
    Close();
    CPropSheetOptions::SetPageTable(previous);
}

} // namespace
} // namespace monitorwarnings
