/*
 * Checks the life of modeless property sheets: making them, their buttons, page changes with
 * validation and focus, and how they end. The fixture's Open allocates a sheet with two pages on
 * the heap, and the sheet deletes itself and its pages when it ends. The tests therefore follow
 * deletions through two global counters raised in the destructors. An end by button or message
 * hides the sheet, and the tests run the message loop until the delete has happened; DestroyWindow
 * deletes at once.
 */
#include "gui/controls/VPropSheetBase.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "support/UiTestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kez::controls::test {
namespace {

using kez::ui::test::RunLoopUntil;

constexpr UINT kNotify = WM_USER + 0x321;

// Global, because the objects are gone by the time a test asks; SetUp sets both to 0, and some
// loops do so between cases.
int g_pagesDeleted = 0;
int g_sheetsDeleted = 0;

// A page with two edits that refuses to be left while told to.
class CCheckedPage : public CVPropPageBase
{
public:
    CCheckedPage(CPropertySheet* sheet, UINT id, const wchar_t* caption) : CVPropPageBase(sheet, id)
    {
        m_strCaption = caption;
    }
    ~CCheckedPage() override { ++g_pagesDeleted; }

    BOOL OnInitDialog() override
    {
        const BOOL result = CVPropPageBase::OnInitDialog();
        // The edits need the page's window as parent, so they are made after the base call and
        // have no window before the page is initialised.
        first.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 5, 100, 25}, this, 11);
        second.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{5, 30, 100, 50}, this, 12);
        return result;
    }
    bool Validate() override
    {
        // Counted even when the answer is false, so a refused change still shows as one call.
        ++validations;
        return valid;
    }

    CEdit first;
    CEdit second;
    int validations = 0;
    bool valid = true;
};

class CCountedSheet : public CVPropSheetBase
{
public:
    using CVPropSheetBase::CVPropSheetBase;
    ~CCountedSheet() override { ++g_sheetsDeleted; }
};

// A sheet whose window refuses to be made.
class CRefusedSheet : public CCountedSheet
{
public:
    using CCountedSheet::CCountedSheet;
    // Returning -1 from WM_CREATE makes window creation fail. The handler is reached through the
    // message map below, not by a virtual call.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusedSheet, CCountedSheet)
ON_WM_CREATE()
END_MESSAGE_MAP()

class COpener : public CWnd
{
public:
    int notifications = 0;
    LRESULT OnNotifyEnd(WPARAM, LPARAM)
    {
        ++notifications;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COpener, CWnd)
ON_MESSAGE(kNotify, &COpener::OnNotifyEnd)
END_MESSAGE_MAP()

struct SheetOptions
{
    bool wizard = false;
    bool tree = true;
    bool viewOnly = false;
    bool keepButtons = false;
    // 0 means that no message is posted and that the sheet has no notify window.
    UINT notify = kNotify;
};

class VPropSheetBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pagesDeleted = 0;
        g_sheetsDeleted = 0;
        ASSERT_TRUE(opener.CreateEx(0, L"Opener", L"Opener", WS_OVERLAPPED, RECT{0, 0, 100, 100}, nullptr, 0));
    }

    // A modeless sheet with two pages; it deletes itself and its pages when it ends.
    CCountedSheet* Open(const SheetOptions& options)
    {
        auto* sheet = new CCountedSheet(L"Properties", &opener, options.notify, options.wizard, options.tree, true,
                                        options.viewOnly, options.keepButtons, 0);
        // a and b name the pages of the sheet opened last; they dangle once it is deleted, and a
        // second Open leaves the first sheet's pages without a name.
        a = new CCheckedPage(sheet, 301, L"A");
        b = new CCheckedPage(sheet, 302, L"Group::B");
        sheet->AddPage(a);
        sheet->AddPage(b);
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
        EXPECT_TRUE(sheet->Create(&opener));
        return sheet;
    }
    static QPushButton* Button(CWnd& sheet, int id)
    {
        // Null means that the control is missing or isn't a button; the Apply check uses that to
        // see whether the button exists.
        auto* button = dynamic_cast<CButton*>(sheet.GetDlgItem(id));
        return button ? button->Button() : nullptr;
    }

    COpener opener;
    CCheckedPage* a = nullptr;
    CCheckedPage* b = nullptr;
};

TEST_F(VPropSheetBaseTest, ButtonsOfViewOnlyAndEditingSheets)
{
    struct Case
    {
        bool viewOnly;
        bool keepButtons;
        bool okShown;
        const char* cancelText;
        bool apply;
    };
    // keepButtons matters on view-only sheets alone: there it brings back OK and Cancel and adds
    // Apply, while an editing sheet looks the same either way.
    const Case cases[] = {
        {true, false, false, "Close", false},
        {true, true, true, "Cancel", true},
        {false, false, true, "Cancel", false},
        {false, true, true, "Cancel", false},
    };
    for (const Case& c : cases) {
        SheetOptions options;
        options.viewOnly = c.viewOnly;
        options.keepButtons = c.keepButtons;
        CCountedSheet* sheet = Open(options);
        ASSERT_NE(Button(*sheet, IDOK), nullptr);
        EXPECT_EQ(!Button(*sheet, IDOK)->isHidden(), c.okShown) << c.viewOnly << c.keepButtons;
        EXPECT_EQ(Button(*sheet, IDCANCEL)->text().toStdString(), c.cancelText);
        EXPECT_EQ(Button(*sheet, ID_APPLY_NOW) != nullptr, c.apply);
        sheet->DestroyWindow();
        EXPECT_EQ(g_sheetsDeleted, 1);
        g_sheetsDeleted = 0;
    }
}

TEST_F(VPropSheetBaseTest, EveryEndPostsTheNotifyMessageOnceAndDeletesThePages)
{
    struct Case
    {
        const char* name;
        UINT notify;
        std::function<void(CCountedSheet&)> end;
    };
    const Case cases[] = {
        {"ok", kNotify, [](CCountedSheet& s) { Button(s, IDOK)->click(); }},
        {"cancel", kNotify, [](CCountedSheet& s) { Button(s, IDCANCEL)->click(); }},
        {"finish", kNotify, [](CCountedSheet& s) { s.SendMessage(WM_COMMAND, ID_WIZFINISH, 0); }},
        {"close", kNotify, [](CCountedSheet& s) { s.SendMessage(WM_CLOSE); }},
        {"no message", 0, [](CCountedSheet& s) { Button(s, IDOK)->click(); }},
    };
    for (const Case& c : cases) {
        opener.notifications = 0;
        g_pagesDeleted = 0;
        g_sheetsDeleted = 0;
        SheetOptions options;
        options.notify = c.notify;
        CCountedSheet* sheet = Open(options);
        EXPECT_EQ(sheet->GetNotifyWindow(), c.notify ? opener.GetSafeHwnd() : nullptr);
        c.end(*sheet);
        // The sheet is still read here, so ending it must not delete it before the loop runs.
        EXPECT_FALSE(sheet->GetWidget()->isVisible()) << c.name;
        // Ending twice tells nothing more.
        if (g_sheetsDeleted == 0 && sheet->GetSafeHwnd())
            sheet->SendMessage(WM_CLOSE);
        ASSERT_TRUE(RunLoopUntil([] { return g_sheetsDeleted == 1; }, 2000)) << c.name;
        // The condition is never met, so the loop runs for the full 20 ms; a second notification
        // still in the queue would arrive and be counted.
        RunLoopUntil([] { return false; }, 20);
        EXPECT_EQ(opener.notifications, c.notify ? 1 : 0) << c.name;
        EXPECT_EQ(g_pagesDeleted, 2) << c.name;
    }
}

TEST_F(VPropSheetBaseTest, ASheetDestroyedRightAfterItsEndLeavesTheNextSheetAlone)
{
    CCountedSheet* first = Open({});
    Button(*first, IDOK)->click();
    first->DestroyWindow();
    ASSERT_EQ(g_sheetsDeleted, 1);
    CCountedSheet* second = Open({});
    // Kept as a handle, so the lookup below can tell whether the second sheet lives without
    // reading through its pointer.
    const HWND secondWindow = second->GetSafeHwnd();
    // Gives whatever the first sheet's end left in the queue time to run; it must not reach the
    // second sheet.
    RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(g_sheetsDeleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(secondWindow), second);
    second->DestroyWindow();
    EXPECT_EQ(g_sheetsDeleted, 2);
}

TEST_F(VPropSheetBaseTest, AModelessSheetIsMadeOrGoneWithItsPages)
{
    auto* shown = new CCountedSheet(L"Shown", &opener, kNotify, false, true, true, false, false, 0);
    shown->AddPage(new CCheckedPage(shown, 301, L"A"));
    ASSERT_TRUE(CVPropSheetBase::CreateModeless(shown, &opener, static_cast<DWORD>(-1)));
    EXPECT_NE(shown->GetSafeHwnd(), nullptr);
    shown->DestroyWindow();
    EXPECT_EQ(g_sheetsDeleted, 1);
    EXPECT_EQ(g_pagesDeleted, 1);

    // The refused window deletes the sheet while it is being made; nothing is touched after.
    auto* refused = new CRefusedSheet(L"Refused", &opener, kNotify, false, true, true, false, false, 0);
    refused->AddPage(new CCheckedPage(refused, 301, L"A"));
    refused->AddPage(new CCheckedPage(refused, 302, L"B"));
    EXPECT_FALSE(CVPropSheetBase::CreateModeless(refused, &opener, static_cast<DWORD>(-1)));
    EXPECT_EQ(g_sheetsDeleted, 2);
    // The counters run on from the first part: one page from the shown sheet and two from the
    // refused one.
    EXPECT_EQ(g_pagesDeleted, 3);
}

TEST_F(VPropSheetBaseTest, OnlyAWizardValidatesWhenAPageIsLeft)
{
    CCountedSheet* sheet = Open({});
    a->valid = false;
    // Page A would refuse, yet the change goes through without asking it.
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(a->validations, 0);
    // Never shown: valid without asking.
    CCountedSheet* other = Open({});
    EXPECT_TRUE(b->OnValidate());
    EXPECT_EQ(b->validations, 0);
    other->DestroyWindow();
    sheet->DestroyWindow();

    SheetOptions wizard;
    wizard.wizard = true;
    sheet = Open(wizard);
    a->valid = false;
    sheet->SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
    EXPECT_EQ(a->validations, 1);
    // Asked once and refused, so the wizard stays on page 0.
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    a->valid = true;
    sheet->SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(a->OnValidate());
    sheet->DestroyWindow();
}

TEST_F(VPropSheetBaseTest, ReturningToAPageRestoresItsFocus)
{
    CCountedSheet* sheet = Open({});
    sheet->GetWidget()->activateWindow();
    a->second.GetWidget()->setFocus();
    // Focus arrives through the event loop, and page A can only remember it if it has it when
    // left.
    ASSERT_TRUE(RunLoopUntil([&] { return a->second.GetWidget()->hasFocus(); }));
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(a->GetRememberedFocus(), a->second.GetSafeHwnd());
    // Moves the focus away, so that its return to A's second edit can only come from the page
    // change.
    b->first.GetWidget()->setFocus();
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_TRUE(RunLoopUntil([&] { return a->second.GetWidget()->hasFocus(); }));
    sheet->DestroyWindow();
}

TEST_F(VPropSheetBaseTest, TheSheetHasAPageTreeAndIdleGoesToThePage)
{
    CCountedSheet* sheet = Open({});
    ASSERT_NE(sheet->GetPageTreeControl(), nullptr);
    EXPECT_NE(dynamic_cast<CVTreeCtrlEx*>(sheet->GetPageTreeControl()), nullptr);
    EXPECT_FALSE(sheet->IsSplitterMovable());
    EXPECT_TRUE(sheet->IsAutoExpandTree());
    EXPECT_FALSE(sheet->HasTreeRootLines());
    // The page answers the idle kick; 0 from a page without an idle handler.
    EXPECT_EQ(sheet->SendMessage(WM_KICKIDLE, 0, 5), 0);
    sheet->DestroyWindow();
    SheetOptions plain;
    plain.tree = false;
    sheet = Open(plain);
    EXPECT_EQ(sheet->GetPageTreeControl(), nullptr);
    sheet->DestroyWindow();
}

} // namespace
} // namespace kez::controls::test
