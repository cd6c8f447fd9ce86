/*
 * Runs the preferences sheet on a table of fake pages and checks how it opens, validates, applies,
 * closes and keeps its deploy agents. The fakes write their calls to a global log, which lets a
 * test compare the exact order in which the sheet asked them. Tests press the real buttons or send
 * window messages, and a responder answers the message boxes. The page table and the deploy-agent
 * row maker are global as well, so each is swapped in for a test and put back afterwards. A sheet
 * must be closed before the next test, as Display would otherwise return the open one.
 */
#include "gui/preferences/PropSheetOptions.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/options/VAgent.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/preferences/DeployAgentRows.h"
#include "gui/preferences/PropPageOptionsArchivesExport.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropPageOptionsKez.h"
#include "gui/preferences/PropPageOptionsLoginProfiles.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace optionssheet {
namespace {

using kez::ui::test::RunLoopUntil;

// Also passed to RefuseInput, which is how the focus finds its way to the edit of a refusing page.
constexpr UINT kEditId = 100;

// What the fake pages were asked, in order: "v2" validated page 2, "a2" applied it.
std::vector<std::string> g_calls;
// Counted in the fakes' destructor, to show that the sheet deletes its pages, including those
// never shown.
int g_pagesDeleted = 0;

// A page that validates and applies as told and counts what the sheet tells it.
class CFakePage : public CPropPageOptionsBase
{
public:
    // The index is the page's number in the table, not its position there: the fourth fake has
    // index 6 and so the id 906.
    explicit CFakePage(int index)
        : CPropPageOptionsBase(900 + static_cast<UINT>(index), Caption(index), 454), m_index(index)
    {
    }
    ~CFakePage() override { ++g_pagesDeleted; }

    // Any index from 3 up gets the last caption, which keeps the array access in range for page 6.
    static const wchar_t* Caption(int index)
    {
        static const wchar_t* const captions[] = {L"General::Login", L"General::Login::Login profiles",
                                                  L"General::Timeouts and buffer settings"};
        return index < 3 ? captions[index] : L"Import";
    }

    // Runs when the page gets its window, on first being shown. Until then the edit has no window
    // either.
    BOOL OnInitDialog() override
    {
        edit.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 5, 100, 25}, this, kEditId);
        return CPropPageOptionsBase::OnInitDialog();
    }
    // An unmodified page passes without a log entry, so the log names modified pages only.
    // RefuseInput runs only when the page is invalid; it shows the text, and its result makes the
    // sheet stop.
    bool OnValidate() override
    {
        if (!IsApplyEnabled())
            return true;
        g_calls.push_back("v" + std::to_string(m_index));
        return valid || RefuseInput(L"Refused " + std::to_wstring(m_index), kEditId);
    }
    // Logs before it answers, so a page that fails to apply still appears in the log.
    BOOL OnApply() override
    {
        if (!IsApplyEnabled())
            return TRUE;
        g_calls.push_back("a" + std::to_string(m_index));
        return applies ? TRUE : FALSE;
    }
    void OnAutoLoginServersChanged() override { ++serversChanged; }
    void OnDeployAgentsChanged() override { ++agentsChanged; }

    CEdit edit;
    bool valid = true;
    bool applies = true;
    int serversChanged = 0;
    int agentsChanged = 0;

private:
    int m_index;
};

// The table holds plain function pointers, which take no index. The template parameter gives each
// page a function of its own. The sheet takes over the new page and deletes it.
template <int Index> CPropPageOptionsBase* MakeFakePage()
{
    return new CFakePage(Index);
}

// Leaves out 3 to 5 on purpose, so that a lookup by index can be told from a lookup by position,
// and an index without a page can be tried.
constexpr CPropSheetOptions::SPageEntry kFakeTable[] = {
    {0, &MakeFakePage<0>},
    {1, &MakeFakePage<1>},
    {2, &MakeFakePage<2>},
    {6, &MakeFakePage<6>},
};

// A deploy-agent row that shows what it was made with.
class CFakeAgentRow : public CRowForVListCtrl
{
public:
    CFakeAgentRow(const CVAgent& agent, bool notAnswering)
        : address(agent.m_strIPAddress), name(agent.m_strName), red(notAnswering)
    {
    }
    std::wstring address;
    std::wstring name;
    bool red;
};

// Stands in for the real agent checks and counts them, so a test can tell a run of checks from
// rows made out of names alone.
class CFakeAgentRows : public kez::preferences::IDeployAgentRows
{
public:
    std::unique_ptr<CRowForVListCtrl> CreateRow(const CVAgent& agent, bool notAnswering) override
    {
        return std::make_unique<CFakeAgentRow>(agent, notAnswering);
    }
    void BeginChecks() override { ++runs; }
    bool CheckAgent(const CVAgent& agent, std::wstring& name) override
    {
        ++checks;
        const bool answers = agent.m_strIPAddress != L"10.0.0.9";
        name = answers ? L"agent-" + agent.m_strIPAddress : L"<N/A>";
        return answers;
    }
    int runs = 0;
    int checks = 0;
};

// An object instead of the bare macro, because the windows manager takes the id by address.
const unsigned kSheetId = IDW_MANAGED_PREFERENCES;

class PropSheetOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_pagesDeleted = 0;
        m_previous = CPropSheetOptions::SetPageTable(kFakeTable);
    }
    // Closes a sheet that a test left open, even after a failed ASSERT, and does so before the
    // page table changes back.
    void TearDown() override
    {
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&kSheetId))
            open->DestroyWindow();
        EXPECT_EQ(CVWindowsManager::FindManagedWindow(&kSheetId), nullptr);
        CPropSheetOptions::SetPageTable(m_previous);
    }

    // Null when the index has no page, or when the page there is not a fake.
    static CFakePage* Page(CPropSheetOptions& sheet, int index)
    {
        return dynamic_cast<CFakePage*>(sheet.GetOptionsPage(index));
    }
    static QPushButton* Button(CPropSheetOptions& sheet, int id)
    {
        auto* button = dynamic_cast<CButton*>(sheet.GetDlgItem(id));
        return button ? button->Button() : nullptr;
    }
    // Shows every page once, so each has its window, and marks them modified.
    static void ShowAndModifyAll(CPropSheetOptions& sheet)
    {
        for (int index : {0, 1, 2, 6}) {
            ASSERT_TRUE(sheet.SelectOptionsPage(index)) << index;
            Page(sheet, index)->SetModified(TRUE);
        }
    }
    static bool IsClosed() { return CVWindowsManager::FindManagedWindow(&kSheetId) == nullptr; }

    kez::test::MessageBoxResponder boxes;

private:
    // A view that owns nothing; the table behind it must outlive the test.
    std::span<const CPropSheetOptions::SPageEntry> m_previous;
};

TEST_F(PropSheetOptionsTest, DisplayOpensOnceAndSelectsThePage)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageGeneralTimeouts);
    // The table has four entries, so index 3 finds nothing although the sheet has a fourth page.
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(CVWindowsManager::GetManagedWnd(&kSheetId), sheet);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetOptionsPage(2));
    EXPECT_EQ(sheet->GetPageCount(), 4);
    EXPECT_EQ(sheet->GetOptionsPage(3), nullptr);
    EXPECT_EQ(sheet->m_strCaption, L"Preferences");
    EXPECT_TRUE(sheet->IsButtonEnabled(IDOK));
    EXPECT_NE(Button(*sheet, ID_APPLY_NOW), nullptr);
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    struct Case
    {
        int page;
        bool minimised;
        int shown;
    };
    // The cases run on one sheet and build on each other. The last asks for a page the table lacks
    // and so expects page 0, which the case before it selected.
    const Case cases[] = {
        {CPropSheetOptions::ePageImportGeneral, false, 6},
        {CPropSheetOptions::ePageGeneralLogin, true, 0},
        // No page of that index: the sheet stays on its page.
        {CPropSheetOptions::ePageKez, false, 0},
    };
    for (const Case& c : cases) {
        if (c.minimised)
            sheet->ShowWindow(SW_SHOWMINIMIZED);
        EXPECT_EQ(CPropSheetOptions::Display(nullptr, c.page), sheet) << c.page;
        EXPECT_EQ(sheet->GetActivePage(), sheet->GetOptionsPage(c.shown)) << c.page;
        EXPECT_FALSE(sheet->GetWidget()->isMinimized()) << c.page;
    }

    // The sheet never holds anything up.
    const unsigned command = 32993;
    EXPECT_TRUE(CVWindowsManager::CanCloseOnExit(&kSheetId));
    EXPECT_FALSE(CVWindowsManager::NotifyServerAttached(&kSheetId, nullptr, false));
    IVWindowManaged* managed = CVWindowsManager::FindManagedWindow(&kSheetId);
    ASSERT_NE(managed, nullptr);
    EXPECT_TRUE(managed->IsOpenForCommand(&command));

    sheet->DestroyWindow();
    EXPECT_TRUE(IsClosed());
    // Page 1 was never shown in this test and is deleted all the same.
    EXPECT_EQ(g_pagesDeleted, 4);
}

TEST_F(PropSheetOptionsTest, AnUnknownPageOpensOnTheFirstAndNoPagesOpenNothing)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 42);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetOptionsPage(0));
    // Needed so that the next Display builds a new sheet from the new table.
    sheet->DestroyWindow();

    // An entry without a maker yields no page. A sheet left with no pages is not opened, and the
    // manager must not know of one either.
    const CPropSheetOptions::SPageEntry none[] = {{3, nullptr}};
    CPropSheetOptions::SetPageTable(none);
    EXPECT_EQ(CPropSheetOptions::Display(nullptr, 3), nullptr);
    EXPECT_TRUE(IsClosed());
}

TEST_F(PropSheetOptionsTest, OkValidatesEveryPageBeforeApplyingAny)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 0);
    ASSERT_NE(sheet, nullptr);
    ShowAndModifyAll(*sheet);
    // Moves off page 2, so that its being active later can only come from the refusal.
    ASSERT_TRUE(sheet->SelectOptionsPage(0));
    Page(*sheet, 2)->valid = false;

    Button(*sheet, IDOK)->click();
    // Page 6 is missing: validation ends at the first refusal, and no page has been applied by
    // then.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v0", "v1", "v2"}));
    // The refusing page is shown with the focus in its control; nothing is applied.
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetOptionsPage(2));
    EXPECT_EQ(sheet->GetWidget()->focusWidget(), Page(*sheet, 2)->edit.GetWidget());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Refused 2");
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(IsClosed());

    g_calls.clear();
    Page(*sheet, 2)->valid = true;
    Button(*sheet, IDOK)->click();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v0", "v1", "v2", "v6", "a0", "a1", "a2", "a6"}));
    // The sheet closes through the event loop and not within the click, so the test has to let the
    // loop run.
    EXPECT_TRUE(RunLoopUntil([] { return IsClosed(); }, 2000));
    EXPECT_EQ(g_pagesDeleted, 4);
}

TEST_F(PropSheetOptionsTest, ApplyStopsAtAFailingPageAndLeavesTheSheetOpen)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 0);
    ASSERT_NE(sheet, nullptr);
    ShowAndModifyAll(*sheet);
    Page(*sheet, 1)->applies = false;

    Button(*sheet, ID_APPLY_NOW)->click();
    // All four pages validate first, then applying ends at page 1. Page 0 has been applied by
    // then, and that is not undone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v0", "v1", "v2", "v6", "a0", "a1"}));
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    // Applied pages are clean: once every page applies, Apply goes grey.
    g_calls.clear();
    Page(*sheet, 1)->applies = true;
    Button(*sheet, ID_APPLY_NOW)->click();
    // Page 0 is validated and applied a second time, although it went through in the failed run. A
    // page's OnApply must therefore bear being repeated.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v0", "v1", "v2", "v6", "a0", "a1", "a2", "a6"}));
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(IsClosed());
}

TEST_F(PropSheetOptionsTest, PagesNeverShownAreNeitherValidatedNorApplied)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 2);
    ASSERT_NE(sheet, nullptr);
    // Page 2 is the only one with a window here, so it alone can take part in Apply.
    Page(*sheet, 2)->SetModified(TRUE);
    Button(*sheet, ID_APPLY_NOW)->click();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v2", "a2"}));
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));
}

TEST_F(PropSheetOptionsTest, CloseAsksOnlyWhenSomethingChanged)
{
    struct Case
    {
        const char* name;
        bool modified;
        // 0 means that no message box is expected, and no answer is queued.
        int answer;
        bool closes;
    };
    const Case cases[] = {
        {"unchanged", false, 0, true},
        {"keep", true, IDNO, false},
        {"discard", true, IDYES, true},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        g_calls.clear();
        CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 2);
        ASSERT_NE(sheet, nullptr) << c.name;
        if (c.modified)
            Page(*sheet, 2)->SetModified(TRUE);
        if (c.answer)
            boxes.QueueAnswer(c.answer);
        sheet->SendMessage(WM_CLOSE);
        if (c.modified) {
            ASSERT_EQ(boxes.Count(), 1u) << c.name;
            EXPECT_EQ(boxes.Last().text,
                      L"You have done modifications to the preferences.\nDo you want to discard them?");
            // The second button, No, is the default, so a hasty Enter keeps the changes.
            EXPECT_EQ(boxes.Last().type, UINT{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST});
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.name;
        }
        // A sheet that should close gets a long limit and ends the wait as soon as it has. For one
        // that should stay, the whole time passes, so it is kept short.
        EXPECT_EQ(RunLoopUntil([] { return IsClosed(); }, c.closes ? 2000 : 50), c.closes) << c.name;
        // Closing neither validates nor applies, whatever the answer was.
        EXPECT_TRUE(g_calls.empty()) << c.name;
        // The kept sheet would be reused by the next Display, along with its modified page.
        if (!c.closes)
            sheet->DestroyWindow();
    }
}

TEST_F(PropSheetOptionsTest, DeployAgentRowsAreMarkedByNameOrByTheirCheck)
{
    CFakeAgentRows rows;
    kez::preferences::IDeployAgentRows* previous = kez::preferences::SetDeployAgentRows(&rows);
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 0);
    ASSERT_NE(sheet, nullptr);
    CFakePage* profiles = Page(*sheet, 1);
    const std::vector<CVAgent> agents = {
        CVAgent(L"10.0.0.1", L"one", 19392, 100, 1),
        CVAgent(L"10.0.0.9", L"<N/A>", 19392, 100, 1),
        CVAgent(L"10.0.0.3", L"<unknown>", 19392, 100, 1),
    };
    struct Expected
    {
        std::wstring name;
        bool red;
    };
    struct Case
    {
        bool check;
        std::vector<Expected> rows;
        // How often page 1 is told that the agents changed: once for rows made from names, not at
        // all in the checked case.
        int staleNotices;
    };
    const Case cases[] = {
        {false, {{L"one", false}, {L"<N/A>", true}, {L"<unknown>", false}}, 1},
        {true, {{L"agent-10.0.0.1", false}, {L"<N/A>", true}, {L"agent-10.0.0.3", false}}, 0},
    };
    for (const Case& c : cases) {
        profiles->agentsChanged = 0;
        sheet->SetDeployAgents(agents, c.check);
        EXPECT_TRUE(sheet->AreDeployAgentsLoaded());
        // The sheet owns the rows. These pointers are used within this round only, since the next
        // SetDeployAgents replaces the rows: the count stays at three and does not grow to six.
        const std::vector<CRowForVListCtrl*> made = sheet->GetDeployAgentRows();
        ASSERT_EQ(made.size(), c.rows.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            auto* row = dynamic_cast<CFakeAgentRow*>(made[i]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->address, agents[i].m_strIPAddress);
            EXPECT_EQ(row->name, c.rows[i].name) << c.check << i;
            EXPECT_EQ(row->red, c.rows[i].red) << c.check << i;
        }
        EXPECT_EQ(profiles->agentsChanged, c.staleNotices) << c.check;
    }
    // Both counts come from the second case alone: one run with three agents.
    EXPECT_EQ(rows.runs, 1);
    EXPECT_EQ(rows.checks, 3);

    // Loaded already: the options are not read and nobody is checked again.
    sheet->LoadDeployAgents();
    EXPECT_EQ(rows.checks, 3);

    profiles->agentsChanged = 0;
    auto* added = dynamic_cast<CFakeAgentRow*>(sheet->AddDeployAgent(CVAgent(L"10.0.0.7", L"<N/A>", 1, 1, 1)));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->red);
    EXPECT_EQ(sheet->GetDeployAgentRows().size(), 4u);
    EXPECT_EQ(profiles->agentsChanged, 1);

    // The fake row maker lives on this stack frame, while the sheet stays open until TearDown, so
    // it is taken out here. With the earlier one back, adding an agent gives no row.
    kez::preferences::SetDeployAgentRows(previous);
    EXPECT_EQ(sheet->AddDeployAgent(CVAgent()), nullptr);
}

TEST_F(PropSheetOptionsTest, FirstLoadOfDeployAgentsChecksTheConfiguredOnes)
{
    CFakeAgentRows rows;
    kez::preferences::IDeployAgentRows* previous = kez::preferences::SetDeployAgentRows(&rows);
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->AreDeployAgentsLoaded());
    sheet->LoadDeployAgents();
    sheet->LoadDeployAgents();
    EXPECT_TRUE(sheet->AreDeployAgentsLoaded());
    // The second load found the agents loaded and started no new run. The number of checks depends
    // on the configured agents, so it is not compared.
    EXPECT_EQ(rows.runs, 1);
    kez::preferences::SetDeployAgentRows(previous);
}

TEST_F(PropSheetOptionsTest, LoginProfilesComeFromThePageThatKeepsThem)
{
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, 0);
    ASSERT_NE(sheet, nullptr);
    // A non-null value that is never dereferenced. It shows that a failed call sets the pointer to
    // null and does not just leave it alone.
    COptionsLoginProfiles* profiles = reinterpret_cast<COptionsLoginProfiles*>(1);
    // The fake page keeps none.
    EXPECT_FALSE(sheet->GetLoginProfiles(&profiles));
    EXPECT_EQ(profiles, nullptr);
    // The page at its index is no login-profiles page.
    EXPECT_EQ(sheet->GetLoginProfilesPage(), nullptr);
}

TEST_F(PropSheetOptionsTest, TheProgramsPagesStandInIndexOrderUnderTheirTreePaths)
{
    // Switches from the fakes to the program's own table. The result can be dropped, because SetUp
    // has already saved the table that TearDown puts back.
    CPropSheetOptions::SetPageTable({});
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageGeneralTimeouts);
    ASSERT_NE(sheet, nullptr);
    const std::wstring captions[] = {L"General::Login", L"General::Login::Login profiles",
                                     L"General::Timeouts and buffer settings"};
    for (int index = 0; index < 3; ++index) {
        CPropPageOptionsBase* page = sheet->GetOptionsPage(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(sheet->GetPageIndex(page), index);
        EXPECT_EQ(page->m_strCaption, captions[index]);
        EXPECT_EQ(page->GetTreeIconId(), 454u);
        EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
    }
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetOptionsPage(2));
    EXPECT_NE(dynamic_cast<CPropPageOptionsKez*>(sheet->GetOptionsPage(CPropSheetOptions::ePageKez)), nullptr);
    EXPECT_NE(
        dynamic_cast<CPropPageOptionsArchivesExport*>(sheet->GetOptionsPage(CPropSheetOptions::ePageArchivesExport)),
        nullptr);
    // The profiles page hands out its working copy without being shown.
    COptionsLoginProfiles* profiles = nullptr;
    EXPECT_TRUE(sheet->GetLoginProfiles(&profiles));
    EXPECT_NE(profiles, nullptr);
    // Only the timeouts page was opened, so the profiles page has no window yet. Its working copy
    // must therefore not depend on OnInitDialog having run.
    EXPECT_EQ(sheet->GetOptionsPage(1)->GetSafeHwnd(), nullptr);
    EXPECT_EQ(static_cast<CPropPageOptionsBase*>(sheet->GetLoginProfilesPage()), sheet->GetOptionsPage(1));
}

} // namespace
} // namespace optionssheet
