/*
 * Tests what the property sheet does by itself, with simple fake pages in place of real ones:
 * which pages OK checks and applies, how it closes, how keys and focus move between pages and who
 * frees what. The fake pages write their calls to g_calls and count their destruction in
 * g_pagesDeleted, so a test compares plain values. MakeSheet creates a sheet that frees itself
 * with its window, and m_widget turns null when that window is gone.
 */
#include "gui/properties/DlgPropertySheet.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/shell/frame/PropertiesDispatcher.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;

// What the fake pages were asked, in order: "k1" OnKillActive of page 1, "a1" OnApply.
std::vector<std::string> g_calls;
// Counts destructor runs, since a freed page can no longer be asked. It is global like the log, so
// SetUp has to reset both.
int g_pagesDeleted = 0;

// A page with a header and two edit fields; the second field lets a test put the focus somewhere
// other than the start. Once added, it belongs to the sheet and is not deleted by the tests.
class CFakePage : public CDlgPropertyPageBase
{
public:
    // The letter is the key that chooses the page with Alt and also ends its title. The index
    // keeps the ids apart (900, 901 and so on) and marks the page's entries in the log.
    CFakePage(CDlgPropertySheet* sheet, char letter, int index)
        : CDlgPropertyPageBase(sheet, letter, 900 + static_cast<UINT>(index), std::wstring(L"Page ") + wchar_t(letter),
                               668),
          m_index(index)
    {
    }
    ~CFakePage() override { ++g_pagesDeleted; }

    BOOL OnInitDialog() override
    {
        // The controls are created before the base class sets up the page, and the header is
        // filled last because its controls have to exist by then.
        header.Create(*this);
        first.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 100, 100, 120}, this, 100);
        second.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 130, 100, 150}, this, 101);
        const BOOL result = CDlgPropertyPageBase::OnInitDialog();
        FillHeader(header);
        return result;
    }
    BOOL OnKillActive() override
    {
        // Logged before the base class runs, so the call is recorded whatever the base class
        // answers.
        g_calls.push_back("k" + std::to_string(m_index));
        return CDlgPropertyPageBase::OnKillActive();
    }
    BOOL OnApply() override
    {
        g_calls.push_back("a" + std::to_string(m_index));
        return applies ? TRUE : FALSE;
    }

    SPropPageHeader header;
    CEdit first;
    CEdit second;
    // Set to false, the page refuses its apply, like one whose change the server rejects.
    bool applies = true;

private:
    int m_index;
};

CRowFiles MakeRow(std::uint32_t first, const std::wstring& name)
{
    // Only the first eight hex digits of the UUID vary with the argument; the rest is fixed, so
    // its text can be predicted.
    return CRowFiles(1, CUUID(first, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}), name, 10, 0, false);
}

class DlgPropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_pagesDeleted = 0;
    }

    // A created sheet with pages of the letters; page i has index i.
    CDlgPropertySheet* MakeSheet(const std::string& letters, CRow* row = nullptr)
    {
        // A local is enough although the sheet outlives this function, because the sheet keeps
        // clones of its rows.
        CRowFiles own = MakeRow(0xAAAA0001, L"Scene one");
        // Not deleted by the tests: the sheet frees itself when its window is destroyed.
        auto* sheet = new CDlgPropertySheet(nullptr, L"Properties for 'Scene one'", row ? row : &own, 1);
        for (std::size_t i = 0; i < letters.size(); ++i)
            sheet->AddPage(new CFakePage(sheet, letters[i], static_cast<int>(i)));
        EXPECT_TRUE(sheet->GetSheetWindow().Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU));
        // A QPointer becomes null when its widget is destroyed. It is the one thing a test may
        // still ask after the sheet has freed itself.
        m_widget = sheet->GetWidget();
        return sheet;
    }
    static CFakePage* Page(CDlgPropertySheet& sheet, int index)
    {
        return dynamic_cast<CFakePage*>(sheet.GetPage(index));
    }
    // Runs the event loop until the widget is gone. For a sheet that stays open this takes the
    // full 500 ms.
    bool IsClosed() const
    {
        return RunLoopUntil([&] { return m_widget.isNull(); }, 500);
    }
    // The check has to come before the call: once the widget is gone, so is the sheet, and its
    // pointer must not be used.
    void Close(CDlgPropertySheet* sheet)
    {
        if (!m_widget.isNull())
            sheet->DestroyWindow();
    }
    // Hands a key message straight to PreTranslateMessage, so no real key or focus is needed. The
    // result tells whether the sheet consumed the key.
    static BOOL PressAlt(CDlgPropertySheet& sheet, char letter, UINT message = WM_SYSKEYDOWN)
    {
        MSG msg{};
        msg.hwnd = sheet.GetSafeHwnd();
        msg.message = message;
        msg.wParam = static_cast<WPARAM>(letter);
        // Bit 29 of a Windows key message says that Alt is held down.
        msg.lParam = static_cast<LPARAM>(1u << 29);
        return sheet.PreTranslateMessage(&msg);
    }

    kez::test::MessageBoxResponder boxes;
    QPointer<QWidget> m_widget;
};

// Null entries are passed over, but the first row that is not a CRowFiles ends the list: from a,
// other, c only a is kept, although c would fit again.
TEST_F(DlgPropertySheetTest, KeepsClonesOfTheFileRowsUpToTheFirstOtherRow)
{
    CRowFiles a = MakeRow(0xA1, L"a");
    CRowFiles b = MakeRow(0xB2, L"b");
    CRow other;
    CRowFiles c = MakeRow(0xC3, L"c");
    struct Case
    {
        std::vector<CRow*> rows;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {{nullptr, &a, &b}, {L"a", L"b"}},
        {{&a, &other, &c}, {L"a"}},
        {{nullptr}, {}},
    };
    for (const Case& c : cases) {
        // May stand on the stack because it never gets a window, whose destruction would make the
        // sheet delete itself.
        CDlgPropertySheet sheet(nullptr, L"t", c.rows, 3);
        std::vector<std::wstring> names;
        for (CRowFiles* row : sheet.m_vecRows) {
            // A kept row must be a copy with an address of its own, so that the caller's row may
            // go away.
            EXPECT_NE(row, &a);
            names.push_back(row->GetName().GetText());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(sheet.m_nSheetId, 3);
    }
}

// One modified page is enough to run all pages that have been shown: only page 2 is marked, yet
// page 0 is checked and applied first. A refusal ends the run and keeps the sheet open, but what
// earlier pages applied stays applied.
TEST_F(DlgPropertySheetTest, OkAppliesTheShownPagesInOrderAndStopsAtARefusal)
{
    struct Case
    {
        const char* name;
        bool modified;
        // Index of the page whose apply fails, or -1 for none.
        int refusing;
        std::vector<std::string> calls;
        bool closed;
    };
    const Case cases[] = {
        {"unmodified", false, -1, {}, true},
        {"all apply", true, -1, {"k0", "a0", "k2", "a2"}, true},
        {"first refuses", true, 0, {"k0", "a0"}, false},
        {"last refuses", true, 2, {"k0", "a0", "k2", "a2"}, false},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        CDlgPropertySheet* sheet = MakeSheet("GKT");
        // Page 1 is never shown, so it has no window and is neither validated nor applied.
        ASSERT_TRUE(sheet->SetActivePage(2)) << c.name;
        if (c.modified)
            Page(*sheet, 2)->SetModified(TRUE);
        if (c.refusing >= 0)
            Page(*sheet, c.refusing)->applies = false;
        // Emptied again because changing the page can log calls too; only those caused by OK are
        // to be compared.
        g_calls.clear();
        sheet->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(g_calls, c.calls) << c.name;
        EXPECT_EQ(IsClosed(), c.closed) << c.name;
        // A sheet left open has to go before the next round, in which MakeSheet points m_widget at
        // a new window.
        if (!c.closed)
            Close(sheet);
    }
}

TEST_F(DlgPropertySheetTest, AltAndAPageLetterChoosesThePage)
{
    CDlgPropertySheet* sheet = MakeSheet("GKRA");
    struct Case
    {
        char key;
        UINT message;
        BOOL handled;
        int active;
    };
    // The cases build on one another, as the sheet is not reset between them. "O" and "B" leave
    // page 3 active, which the "A" before them has chosen.
    const Case cases[] = {
        {'K', WM_SYSKEYDOWN, TRUE, 1},
        {'A', WM_KEYDOWN, TRUE, 3},
        // No Add-Ons page: swallowed all the same.
        {'O', WM_SYSKEYDOWN, TRUE, 3},
        // Not a page letter: the dialog's own handling.
        {'B', WM_SYSKEYDOWN, FALSE, 3},
        {'G', WM_SYSKEYDOWN, TRUE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PressAlt(*sheet, c.key, c.message), c.handled) << c.key;
        EXPECT_EQ(sheet->GetActiveIndex(), c.active) << c.key;
    }
    // Here lParam stays 0, so Alt is not held: a plain K belongs to the control that has the focus
    // and must not change the page.
    MSG plain{};
    plain.message = WM_KEYDOWN;
    plain.wParam = 'K';
    EXPECT_FALSE(sheet->PreTranslateMessage(&plain));
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    Close(sheet);
}

TEST_F(DlgPropertySheetTest, ClosingWithChangesAsksFirst)
{
    for (int answer : {IDNO, IDYES}) {
        g_calls.clear();
        CDlgPropertySheet* sheet = MakeSheet("GK");
        Page(*sheet, 0)->SetModified(TRUE);
        boxes.Clear();
        // Queued before the message is sent, because the box is answered while SendMessage is
        // still running.
        boxes.QueueAnswer(answer);
        sheet->SendMessage(WM_CLOSE, 0, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"You have done modifications to the properties.\nDo you want to discard them?");
        // The second button, No, is the default, so a hasty Enter keeps the changes.
        EXPECT_EQ(boxes.Last().type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
        // Neither answer may validate or apply a page: the question is only about discarding.
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(IsClosed(), answer == IDYES);
        if (answer == IDNO)
            Close(sheet);
    }
    // Without changes it closes at once.
    boxes.Clear();
    CDlgPropertySheet* sheet = MakeSheet("G");
    sheet->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(IsClosed());
}

TEST_F(DlgPropertySheetTest, CancelEndsTheSheetWithoutApplying)
{
    CDlgPropertySheet* sheet = MakeSheet("GK");
    sheet->ShowWindow(SW_SHOW);
    Page(*sheet, 0)->SetModified(TRUE);
    g_calls.clear();
    sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsClosed());
    EXPECT_TRUE(g_calls.empty());
    // Both pages are freed, also the second one, which was never shown.
    EXPECT_EQ(g_pagesDeleted, 2);
}

TEST_F(DlgPropertySheetTest, DestroyingTheWindowFreesThePagesAndTheSheet)
{
    CDlgPropertySheet* sheet = MakeSheet("GKR");
    Close(sheet);
    // Read without running the event loop, so the pages have to be gone when DestroyWindow
    // returns.
    EXPECT_EQ(g_pagesDeleted, 3);
    // Ended before it has a window, the sheet frees itself all the same.
    CRowFiles row = MakeRow(5, L"x");
    auto* unshown = new CDlgPropertySheet(nullptr, L"t", &row, 2);
    unshown->AddPage(new CFakePage(unshown, 'G', 0));
    // Frees the sheet together with its page, which raises the count from 3 to 4. The pointer must
    // not be used after this call.
    unshown->GetSheetWindow().EndDialog(IDCANCEL);
    EXPECT_EQ(g_pagesDeleted, 4);
}

TEST_F(DlgPropertySheetTest, APageGetsTheFocusBackWhereItWasLeft)
{
    CDlgPropertySheet* sheet = MakeSheet("GK");
    sheet->ShowWindow(SW_SHOW);
    // Qt gives the keyboard focus only to a widget of the active window, so the sheet has to be
    // made active first.
    QApplication::setActiveWindow(sheet->GetWidget());
    CFakePage* page = Page(*sheet, 0);
    page->second.SetFocus();
    ASSERT_TRUE(sheet->SetActivePage(1));
    // Leaving the page stores the field that had the focus; coming back reads it from there.
    EXPECT_EQ(page->m_pWndLastFocus, &page->second);
    ASSERT_TRUE(sheet->SetActivePage(0));
    // The focus may arrive only with later events, so it is waited for.
    EXPECT_TRUE(RunLoopUntil([&] { return CWnd::GetFocus() == &page->second; }));
    Close(sheet);
}

TEST_F(DlgPropertySheetTest, TheHeaderShowsTheFirstRowAndItsDefect)
{
    CRowFiles row = MakeRow(0x49DEE533, L"Scene one");
    CDlgPropertySheet* sheet = MakeSheet("GK", &row);
    CFakePage* page = Page(*sheet, 0);
    std::wstring text;
    page->header.stName.GetWindowText(text);
    EXPECT_EQ(text, L"Scene one");
    page->header.edUUID.GetWindowText(text);
    // The number 0x49DEE533 gives the first group, and the eight single bytes are split into two
    // and six: "0102" and "030405060708".
    EXPECT_EQ(text, L"49DEE533-1111-2222-0102-030405060708") << "shown as 8-4-4-4-12";
    EXPECT_EQ(page->header.stNameLabel.GetTextColor(), kPropLabelColor);
    EXPECT_EQ(page->header.stName.GetTextColor(), CLR_DEFAULT);

    // Set before page 1 is shown for the first time, because a page fills its header when it is
    // initialised. Page 0 has done so already, so the check uses page 1.
    sheet->m_bObjectDefect = true;
    ASSERT_TRUE(sheet->SetActivePage(1));
    CFakePage* second = Page(*sheet, 1);
    EXPECT_EQ(second->header.stName.GetTextColor(), kPropChangedColor);
    EXPECT_EQ(second->header.edUUID.GetTextColor(), kPropChangedColor);
    Close(sheet);
}

} // namespace
