#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/PropertySheet.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

using Log = std::vector<std::string>;

// A page that records each call in a shared log and answers as configured.
class CTestPage : public CPropertyPage
{
public:
    CTestPage(UINT nIDTemplate, std::string name, Log* log)
        : CPropertyPage(nIDTemplate), m_name(std::move(name)), m_log(log)
    {
        m_strCaption = std::wstring(m_name.begin(), m_name.end());
    }

    BOOL OnInitDialog() override
    {
        ++initCount;
        Record("init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        Record("set");
        if (onSetActive)
            onSetActive(*this);
        return setActiveResult;
    }
    BOOL OnKillActive() override
    {
        Record("kill");
        return killResult;
    }
    BOOL OnApply() override
    {
        Record("apply");
        applySawApplyEnabled = IsButtonEnabled(ID_APPLY_NOW);
        return applyResult;
    }
    void OnReset() override { Record("reset"); }
    BOOL OnQueryCancel() override
    {
        Record("query");
        return queryCancelResult;
    }
    LRESULT OnWizardNext() override { return nextResult; }
    LRESULT OnWizardBack() override { return backResult; }
    BOOL OnWizardFinish() override
    {
        Record("finish");
        return finishResult;
    }

    int initCount = 0;
    BOOL setActiveResult = TRUE;
    BOOL killResult = TRUE;
    BOOL applyResult = TRUE;
    BOOL queryCancelResult = TRUE;
    BOOL finishResult = TRUE;
    BOOL applySawApplyEnabled = FALSE;
    LRESULT nextResult = 0;
    LRESULT backResult = 0;
    LRESULT siblingsAnswer = 0;
    std::function<void(CTestPage&)> onSetActive;

protected:
    LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam) { return siblingsAnswer; }

    DECLARE_MESSAGE_MAP()

private:
    void Record(const char* what)
    {
        if (m_log)
            m_log->push_back(std::string(what) + ":" + m_name);
    }

    std::string m_name;
    Log* m_log;
};

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
ON_MESSAGE(PSM_QUERYSIBLINGS, &CTestPage::OnQuerySiblings)
END_MESSAGE_MAP()

// A sheet that counts the idle kicks of its modal loop.
class CTestSheet : public CPropertySheet
{
public:
    CTestSheet() : CPropertySheet(L"Sheet") {}
    int kicks = 0;

protected:
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam)
    {
        ++kicks;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
ON_MESSAGE(WM_KICKIDLE, &CTestSheet::OnKickIdle)
END_MESSAGE_MAP()

QPushButton* Button(CWnd& sheet, int nID)
{
    auto* button = dynamic_cast<CButton*>(sheet.GetDlgItem(nID));
    return button ? button->Button() : nullptr;
}

void Click(CWnd& sheet, int nID)
{
    QPushButton* button = Button(sheet, nID);
    ASSERT_NE(nullptr, button) << nID;
    button->click();
}

// Three pages A, B and C with templates 101, 102 and 103 (and D, 104, for wizards).
class PropertySheetTest : public ::testing::Test
{
public:
    void AddPages(int count)
    {
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<CTestPage>(101 + i, names[i], &log));
            sheet.AddPage(pages.back().get());
        }
    }
    CTestPage& Page(int i) { return *pages[static_cast<std::size_t>(i)]; }

    Log log;
    CTestSheet sheet;
    std::vector<std::unique_ptr<CTestPage>> pages;
};

TEST_F(PropertySheetTest, OkAppliesOnlyCreatedPagesInOrderAndStopsAtFirstFalse)
{
    struct Case
    {
        const char* name;
        std::vector<int> visited;
        int failingKill;
        int failingApply;
        Log expected;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"start page only", {}, -1, -1, {"kill:A", "apply:A"}, true},
        {"skips the page never shown", {2}, -1, -1, {"kill:A", "apply:A", "kill:C", "apply:C"}, true},
        {"apply refused", {1, 2}, -1, 1, {"kill:A", "apply:A", "kill:B", "apply:B"}, false},
        {"validation refused", {1, 2}, 1, -1, {"kill:A", "apply:A", "kill:B"}, false},
        {"first page refuses", {1}, 0, -1, {"kill:A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        pages.clear();
        CTestSheet local;
        for (int i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<CTestPage>(101 + i, std::string(1, static_cast<char>('A' + i)), &log));
            local.AddPage(pages.back().get());
        }
        ASSERT_TRUE(local.Create());
        for (int index : c.visited)
            ASSERT_TRUE(local.SetActivePage(index));
        if (c.failingKill >= 0)
            Page(c.failingKill).killResult = FALSE;
        if (c.failingApply >= 0)
            Page(c.failingApply).applyResult = FALSE;
        log.clear();
        Click(local, IDOK);
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(!c.closes, local.IsWindowVisible() != FALSE);
        local.DestroyWindow();
    }
}

TEST_F(PropertySheetTest, ApplyButtonFollowsSetModified)
{
    AddPages(2);
    EXPECT_FALSE(Page(0).IsButtonEnabled(ID_APPLY_NOW)) << "a page without window sees no sheet";
    Page(0).SetModified(TRUE);
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(1));
    ASSERT_TRUE(sheet.SetActivePage(0));

    struct Step
    {
        const char* name;
        int page;
        BOOL modified;
        bool expected;
    };
    const std::vector<Step> steps = {
        {"fresh sheet", -1, FALSE, false},        {"A changed", 0, TRUE, true},     {"B changed", 1, TRUE, true},
        {"A unchanged, B still", 0, FALSE, true}, {"B unchanged", 1, FALSE, false}, {"A changed again", 0, TRUE, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.page >= 0)
            Page(step.page).SetModified(step.modified);
        EXPECT_EQ(step.expected, sheet.IsButtonEnabled(ID_APPLY_NOW) != FALSE);
        EXPECT_EQ(step.expected, Page(1).IsButtonEnabled(ID_APPLY_NOW) != FALSE);
    }

    // A refused apply leaves the changes recorded; one that goes through clears them,
    // after every page could still see the enabled button.
    Page(1).applyResult = FALSE;
    Click(sheet, ID_APPLY_NOW);
    EXPECT_TRUE(sheet.IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_TRUE(sheet.IsWindowVisible());
    Page(1).applyResult = TRUE;
    log.clear();
    Click(sheet, ID_APPLY_NOW);
    EXPECT_EQ((Log{"kill:A", "apply:A", "kill:B", "apply:B"}), log);
    EXPECT_TRUE(Page(0).applySawApplyEnabled);
    EXPECT_TRUE(Page(1).applySawApplyEnabled);
    EXPECT_FALSE(sheet.IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_TRUE(sheet.IsWindowVisible()) << "Apply keeps the sheet open";

    log.clear();
    Click(sheet, ID_APPLY_NOW);
    EXPECT_TRUE(log.empty()) << "a disabled Apply button does nothing";
}

TEST_F(PropertySheetTest, NoApplyNowAndHelpFlagsShapeTheButtonRow)
{
    AddPages(2);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    Page(1).m_psp.dwFlags &= ~PSP_HASHELP;
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(nullptr, sheet.GetDlgItem(ID_APPLY_NOW));
    EXPECT_FALSE(sheet.IsButtonEnabled(ID_APPLY_NOW));
    ASSERT_NE(nullptr, sheet.GetDlgItem(IDOK));
    ASSERT_NE(nullptr, sheet.GetDlgItem(IDCANCEL));
    EXPECT_TRUE(sheet.IsButtonEnabled(IDHELP));
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_FALSE(sheet.IsButtonEnabled(IDHELP)) << "the page cleared its help flag";
    EXPECT_EQ(nullptr, sheet.GetDlgItem(ID_WIZNEXT));
}

TEST_F(PropertySheetTest, PageInitDialogRunsOnceAtFirstActivation)
{
    AddPages(3);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(1, Page(0).initCount);
    EXPECT_EQ(0, Page(1).initCount);
    EXPECT_EQ(nullptr, Page(1).GetSafeHwnd());
    for (int index : {1, 0, 1, 0, 1})
        ASSERT_TRUE(sheet.SetActivePage(index));
    EXPECT_EQ(1, Page(0).initCount);
    EXPECT_EQ(1, Page(1).initCount);
    EXPECT_EQ(0, Page(2).initCount);
    EXPECT_EQ(nullptr, Page(2).GetSafeHwnd());
    EXPECT_EQ(&Page(1), sheet.GetActivePage());
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_EQ(&sheet, Page(1).GetParent());
    // Created on activation, before it is asked to become active.
    EXPECT_EQ((Log{"init:A", "set:A", "kill:A", "init:B", "set:B"}), Log(log.begin(), log.begin() + 5));
}

TEST_F(PropertySheetTest, TabsSwitchPagesAndARefusedKillKeepsThePage)
{
    AddPages(3);
    ASSERT_TRUE(sheet.Create());
    auto* tabs = sheet.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(3, tabs->count());
    EXPECT_EQ(QStringLiteral("B"), tabs->tabText(1));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(2, sheet.GetActiveIndex());
    Page(2).killResult = FALSE;
    tabs->setCurrentIndex(0);
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_EQ(2, tabs->currentIndex());
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_FALSE(sheet.SetActivePage(7));

    // A page that refuses activation leaves the old one active.
    Page(2).killResult = TRUE;
    Page(1).setActiveResult = FALSE;
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(2, sheet.GetActiveIndex());
}

TEST_F(PropertySheetTest, StartPageAndRemovePage)
{
    AddPages(3);
    EXPECT_TRUE(sheet.SetActivePage(2));
    EXPECT_EQ(3, sheet.GetPageCount());
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_EQ(0, Page(0).initCount);

    sheet.RemovePage(2);
    EXPECT_EQ(2, sheet.GetPageCount());
    EXPECT_EQ(nullptr, Page(2).GetSafeHwnd());
    EXPECT_EQ(&Page(1), sheet.GetActivePage());
    EXPECT_EQ(-1, sheet.GetPageIndex(&Page(2)));
    EXPECT_EQ(nullptr, sheet.GetPage(2));

    // A page object that goes away leaves the sheet.
    pages[0].reset();
    EXPECT_EQ(1, sheet.GetPageCount());
    EXPECT_EQ(&Page(1), sheet.GetPage(0));
}

TEST_F(PropertySheetTest, QuerySiblingsAsksPagesUntilOneAnswers)
{
    AddPages(3);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(0, Page(0).QuerySiblings(1, 2)) << "no page answers";
    ASSERT_TRUE(sheet.SetActivePage(2));
    Page(2).siblingsAnswer = 42;
    Page(1).siblingsAnswer = 7;
    EXPECT_EQ(42, Page(0).QuerySiblings(1, 2)) << "B has no window and is not asked";
    CTestPage loose(200, "loose", nullptr);
    EXPECT_EQ(0, loose.QuerySiblings(1, 2));
}

TEST_F(PropertySheetTest, CancelToCloseAndPressButton)
{
    AddPages(2);
    ASSERT_TRUE(sheet.Create());
    Page(0).SetModified(TRUE);
    EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
    EXPECT_FALSE(sheet.PressButton(42));
    ASSERT_TRUE(RunLoopUntil([&] { return !sheet.IsButtonEnabled(ID_APPLY_NOW); }));
    EXPECT_EQ((Log{"init:A", "set:A", "kill:A", "apply:A"}), log);

    sheet.CancelToClose();
    std::wstring text;
    sheet.GetDlgItem(IDOK)->GetWindowText(text);
    EXPECT_EQ(L"Close", text);
    EXPECT_EQ(QStringLiteral("Close"), Button(sheet, IDOK)->text());
    EXPECT_FALSE(sheet.IsButtonEnabled(IDCANCEL));
    log.clear();
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_TRUE(log.empty()) << "a disabled Cancel refuses Escape too";
    EXPECT_TRUE(sheet.IsWindowVisible());
}

TEST_F(PropertySheetTest, WizardNavigation)
{
    struct Case
    {
        const char* name;
        int start;
        bool next;
        LRESULT answer;
        int refusingSetActive;
        int refusingKill;
        int expected;
    };
    const std::vector<Case> cases = {
        {"next in order", 0, true, 0, -1, -1, 1},
        {"-1 stays", 0, true, -1, -1, -1, 0},
        {"jump by template id", 0, true, 104, -1, -1, 3},
        {"back in order", 2, false, 0, -1, -1, 1},
        {"back jumps by id", 3, false, 101, -1, -1, 0},
        {"unknown id stays", 1, true, 999, -1, -1, 1},
        {"past the last stays", 3, true, 0, -1, -1, 3},
        {"before the first stays", 0, false, 0, -1, -1, 0},
        {"refused activation skips on", 0, true, 0, 1, -1, 2},
        {"refused activation skips back", 3, false, 0, 2, -1, 1},
        {"refused validation stays", 1, true, 0, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        CTestSheet wizard;
        wizard.SetWizardMode();
        for (int i = 0; i < 4; ++i) {
            pages.push_back(std::make_unique<CTestPage>(101 + i, std::string(1, static_cast<char>('A' + i)), &log));
            wizard.AddPage(pages.back().get());
        }
        wizard.SetActivePage(c.start);
        ASSERT_TRUE(wizard.Create());
        ASSERT_EQ(c.start, wizard.GetActiveIndex());
        EXPECT_FALSE(wizard.GetWidget()->findChild<QTabBar*>()->isVisible());
        EXPECT_EQ(nullptr, wizard.GetDlgItem(IDOK));
        if (c.refusingSetActive >= 0)
            Page(c.refusingSetActive).setActiveResult = FALSE;
        if (c.refusingKill >= 0)
            Page(c.refusingKill).killResult = FALSE;
        Page(c.start).nextResult = c.next ? c.answer : 0;
        Page(c.start).backResult = c.next ? 0 : c.answer;
        wizard.SendMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
        Click(wizard, c.next ? ID_WIZNEXT : ID_WIZBACK);
        EXPECT_EQ(c.expected, wizard.GetActiveIndex());
        EXPECT_EQ(static_cast<QWidget*>(Page(c.expected).GetWidget()),
                  wizard.GetWidget()->findChild<QStackedWidget*>()->currentWidget());
        wizard.DestroyWindow();
    }
}

TEST_F(PropertySheetTest, AWizardWithoutACaptionIsTitledByItsPage)
{
    struct Case
    {
        const char* name;
        const wchar_t* caption;
        int start;
        std::wstring first;
        std::wstring afterNext;
    };
    const Case cases[] = {
        {"no caption, first page", L"", 0, L"A", L"B"},
        {"no caption, later start page", L"", 1, L"B", L"C"},
        {"its own caption stays", L"Import", 0, L"Import", L"Import"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        CPropertySheet wizard(c.caption);
        wizard.SetWizardMode();
        for (int i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<CTestPage>(101 + i, std::string(1, static_cast<char>('A' + i)), &log));
            wizard.AddPage(pages.back().get());
        }
        wizard.SetActivePage(c.start);
        ASSERT_TRUE(wizard.Create());
        std::wstring title;
        wizard.GetWindowText(title);
        EXPECT_EQ(title, c.first);
        Click(wizard, ID_WIZNEXT);
        wizard.GetWindowText(title);
        EXPECT_EQ(title, c.afterNext);
        wizard.DestroyWindow();
    }
}

TEST_F(PropertySheetTest, WizardButtonsFollowSetWizButtons)
{
    struct Case
    {
        const char* name;
        std::vector<DWORD> values;
        bool posted;
        bool back;
        bool nextShown;
        bool nextEnabled;
        bool finishShown;
        bool finishEnabled;
        bool cancel;
    };
    const std::vector<Case> cases = {
        {"3: back and next", {3}, true, true, true, true, false, false, true},
        {"4: finish only", {4}, true, false, false, false, true, true, true},
        {"5: back and finish", {5}, false, true, false, false, true, true, true},
        {"0x12: next and cancel", {0x12}, true, false, true, true, false, false, true},
        {"0x13: back, next and cancel", {0x13}, false, true, true, true, false, false, true},
        {"0x15: back, finish and cancel", {0x15}, true, true, false, false, true, true, true},
        {"4 after 0x13 drops cancel", {0x13, 4}, true, false, false, false, true, true, false},
        {"disabled finish", {PSWIZB_BACK | PSWIZB_DISABLEDFINISH}, false, true, false, false, true, false, true},
        {"last post wins", {5, 3}, true, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        CTestSheet wizard;
        wizard.m_psh.dwFlags |= PSH_WIZARD;
        pages.push_back(std::make_unique<CTestPage>(101, "A", &log));
        wizard.AddPage(pages.back().get());
        ASSERT_TRUE(wizard.Create());
        for (DWORD value : c.values) {
            if (c.posted)
                ASSERT_TRUE(::PostMessageW(wizard.GetSafeHwnd(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(value)));
            else
                wizard.SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(value));
        }
        if (c.posted) {
            bool seen = false;
            QTimer::singleShot(0, [&] { seen = true; });
            ASSERT_TRUE(RunLoopUntil([&] { return seen; }));
        }
        EXPECT_EQ(c.back, wizard.IsButtonEnabled(ID_WIZBACK) != FALSE);
        EXPECT_EQ(c.nextShown, wizard.GetDlgItem(ID_WIZNEXT)->IsWindowVisible() != FALSE);
        EXPECT_EQ(c.nextEnabled, wizard.IsButtonEnabled(ID_WIZNEXT) != FALSE);
        EXPECT_EQ(c.finishShown, wizard.GetDlgItem(ID_WIZFINISH)->IsWindowVisible() != FALSE);
        EXPECT_EQ(c.finishEnabled, wizard.IsButtonEnabled(ID_WIZFINISH) != FALSE);
        EXPECT_EQ(c.cancel, wizard.IsButtonEnabled(IDCANCEL) != FALSE);
        wizard.DestroyWindow();
    }
}

TEST_F(PropertySheetTest, FinishButtonIsRetitledThroughItsId)
{
    sheet.SetWizardMode();
    AddPages(1);
    Page(0).onSetActive = [](CTestPage& page) {
        page.GetParent()->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
        page.GetParent()->GetDlgItem(ID_WIZFINISH)->SetWindowText(L"Import...");
    };
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(RunLoopUntil([&] { return sheet.GetDlgItem(ID_WIZFINISH)->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(QStringLiteral("Import..."), Button(sheet, ID_WIZFINISH)->text());
    std::wstring text;
    sheet.GetDlgItem(ID_WIZFINISH)->GetWindowText(text);
    EXPECT_EQ(L"Import...", text);
    EXPECT_EQ(static_cast<DWORD>(ID_WIZFINISH), sheet.GetDefID());
}

TEST_F(PropertySheetTest, ModalRunsDrivenByClicks)
{
    // Not a button: activates the second page.
    constexpr int kShowSecond = -1;
    struct Case
    {
        const char* name;
        bool wizard;
        std::function<void(PropertySheetTest&)> prepare;
        std::vector<int> clicks;
        INT_PTR expected;
        Log expectedTail;
    };
    const std::vector<Case> cases = {
        {"OK", false, nullptr, {IDOK}, IDOK, {"kill:A", "apply:A"}},
        {"Cancel resets the created pages only",
         false,
         nullptr,
         {kShowSecond, IDCANCEL},
         IDCANCEL,
         {"query:B", "reset:A", "reset:B"}},
        {"refused Cancel, then OK",
         false,
         [](PropertySheetTest& t) { t.Page(0).queryCancelResult = FALSE; },
         {IDCANCEL, IDOK},
         IDOK,
         {"query:A", "kill:A", "apply:A"}},
        {"wizard to the end",
         true,
         nullptr,
         {ID_WIZNEXT, ID_WIZNEXT, ID_WIZFINISH},
         ID_WIZFINISH,
         {"set:C", "finish:C"}},
        {"wizard finish refused, then cancel",
         true,
         [](PropertySheetTest& t) {
             t.Page(0).finishResult = FALSE;
             t.Page(0).onSetActive = [](CTestPage& page) {
                 page.GetParent()->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH | PSWIZB_CANCEL);
             };
         },
         {ID_WIZFINISH, IDCANCEL},
         IDCANCEL,
         {"finish:A", "query:A", "reset:A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        pages.clear();
        CTestSheet modal;
        if (c.wizard)
            modal.SetWizardMode();
        for (int i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<CTestPage>(101 + i, std::string(1, static_cast<char>('A' + i)), &log));
            modal.AddPage(pages.back().get());
        }
        if (c.prepare)
            c.prepare(*this);
        if (c.wizard)
            Page(2).onSetActive = [](CTestPage& page) {
                page.GetParent()->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
            };
        bool kicked = false;
        // A timer, not a queued call, so the actions run outside any posted event.
        QTimer::singleShot(1, [&] {
            kicked = RunLoopUntil([&] { return modal.kicks > 0; });
            for (int id : c.clicks) {
                if (id == kShowSecond) {
                    modal.SetActivePage(1);
                    continue;
                }
                // A click waits for the button the page's posted request shows.
                RunLoopUntil([&] { return modal.IsButtonEnabled(id) && modal.GetDlgItem(id)->IsWindowVisible(); },
                             1000);
                if (modal.GetSafeHwnd())
                    Click(modal, id);
            }
        });
        QTimer::singleShot(8000, [&] {
            if (modal.GetSafeHwnd())
                modal.EndDialog(-2);
        });
        EXPECT_EQ(c.expected, modal.DoModal());
        EXPECT_TRUE(kicked);
        EXPECT_EQ(nullptr, modal.GetSafeHwnd());
        ASSERT_GE(log.size(), c.expectedTail.size());
        EXPECT_EQ(c.expectedTail, Log(log.end() - static_cast<std::ptrdiff_t>(c.expectedTail.size()), log.end()));
        for (const auto& page : pages)
            EXPECT_EQ(nullptr, page->GetSafeHwnd());
    }
}

} // namespace

// A caption id names a text of the string table; an unknown id leaves the caption empty.
TEST(PropertyPageCaption, CaptionIdLoadsItsText)
{
    const CPropertyPage known(0, 150);
    EXPECT_EQ(known.m_strCaption, L"All groups");
    const CPropertyPage unknown(0, 65000);
    EXPECT_EQ(unknown.m_strCaption, L"");
}
