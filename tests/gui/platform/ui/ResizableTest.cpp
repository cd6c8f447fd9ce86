/*
 * Checks that anchored controls follow the size of their window, that size limits and the size
 * grip hold, and that a window's rectangle and maximised state are kept in the registry as one
 * line of text. CAnchoredDialog supplies a 400 x 300 dialog with four controls whose places can be
 * worked out by hand; tests resize it through its Qt widget and run the event loop until the
 * layout has caught up. The registry tests set the section before Create, because restoring
 * happens in OnInitDialog, and destroy the dialog before they read what was stored. A child frame
 * and a sheet with one page cover further window kinds.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Registry.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/ResizableFrame.h"

#include <QSizeGrip>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr int IDC_TITLE = 1001;
constexpr int IDC_LIST = 1002;
constexpr int IDC_BUTTON = 1003;
constexpr int IDC_HALF = 1004;
constexpr int IDC_PAGE_LIST = 1101;

constexpr wchar_t kResizableSection[] = L"settings\\resizable test\\layout\\resizable state";
constexpr wchar_t kValueName[] = L"window rect";

std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A control that does not exist gives a default CRect, so the caller's comparison or wait fails
// and no null pointer is followed.
CRect ControlRect(CWnd& parent, int nID)
{
    CWnd* control = parent.GetDlgItem(nID);
    return control ? kez::ui::GetRectInAncestor(*control, parent) : CRect();
}

// The far edges are computed from width and height because QRect::right() is left + width - 1,
// whereas the right edge of a RECT lies one past the last pixel.
CRect WidgetGeometry(const CWnd& wnd)
{
    const QRect g = wnd.GetWidget()->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void WriteState(const std::wstring& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kResizableSection, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    // The byte count includes the terminating zero, as REG_SZ data should, so an empty text still
    // stores one character.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    RegCloseKey(key);
}

// Gives a marker text when the key or the value cannot be read, so a failed comparison shows which
// of them it was.
std::wstring ReadState()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kResizableSection, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t buffer[128] = {};
    // One character less than the buffer is offered. The last element stays zero and ends the
    // string even if the stored data has no terminator.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<no value>";
}

// A 400 x 300 dialog with four anchored controls.
class CAnchoredDialog : public CResizableDialog
{
public:
    CAnchoredDialog() { m_rcInitial = RECT{100, 100, 500, 400}; }

    // The order of the steps matters. A control must exist and stand in its place before
    // AddAnchor, which takes the margins from there, and the anchors must be set before the
    // restore, so that the restored size moves the controls too.
    BOOL OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        for (const auto& [id, rect] : std::vector<std::pair<int, RECT>>{{IDC_TITLE, {10, 10, 110, 30}},
                                                                        {IDC_LIST, {10, 40, 390, 250}},
                                                                        {IDC_BUTTON, {310, 260, 390, 290}},
                                                                        {IDC_HALF, {200, 60, 390, 80}}}) {
            auto* control = new CWnd;
            control->Create(nullptr, nullptr, WS_VISIBLE, rect, this, static_cast<UINT>(id));
            m_controls.emplace_back(control);
        }
        // The first anchor holds the top-left corner, the second the bottom-right one. Both lie on
        // the top edge here, so the title grows in width only: at a width of 600 its right edge is
        // 110 + 200 = 310.
        AddAnchor(IDC_TITLE, TOP_LEFT, TOP_RIGHT);
        AddAnchor(IDC_LIST, TOP_LEFT, BOTTOM_RIGHT);
        // One anchor for both corners moves the button without changing its size: at 600 x 500 it
        // goes from 310, 260 to 510, 460.
        AddAnchor(GetDlgItem(IDC_BUTTON), BOTTOM_RIGHT);
        // The left edge takes half of the growth in width, the right edge all of it, and top and
        // bottom a fifth of the growth in height. At 600 x 500 that gives left 200 + 100, right
        // 390 + 200 and top 60 + 40.
        AddAnchor(GetDlgItem(IDC_HALF)->GetSafeHwnd(), ANCHOR(50, 20), ANCHOR(100, 20));
        if (!section.empty())
            restored = EnableSaveRestore(section.c_str(), rectOnly);
        return TRUE;
    }

    void Resize(int cx, int cy) { GetWidget()->resize(cx, cy); }

    using CResizableLayout::ArrangeLayout;

    // Read in OnInitDialog, so it has to be set before Create. While it is empty the dialog
    // neither restores nor saves through EnableSaveRestore.
    std::wstring section;
    BOOL rectOnly = FALSE;
    // The answer of EnableSaveRestore: TRUE once a stored state was found and applied.
    BOOL restored = FALSE;

private:
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

class ResizableDialogTest : public ::testing::Test
{
protected:
    // Removes the key above the section, so no test starts with a rectangle that another one
    // stored.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"settings\\resizable test"); }

    // Waits until the dialog's client has the size and its layout ran for it.
    static bool ResizeAndWait(CAnchoredDialog& dialog, int cx, int cy)
    {
        dialog.Resize(cx, cy);
        // The size is read back instead of using cx and cy, because the minimum may have stopped
        // the request: asking for 300 x 200 leaves 400 x 300, and waiting for the smaller layout
        // would never end well.
        const int w = dialog.GetWidget()->width();
        const int h = dialog.GetWidget()->height();
        // The list keeps 10 pixels to the right and 50 to the bottom of the client, so its edges
        // tell when the layout has run: at 600 x 500 they lie at 590 and 450.
        return RunLoopUntil([&] { return ControlRect(dialog, IDC_LIST).right == 390 + (w - 400); }) &&
               RunLoopUntil([&] { return ControlRect(dialog, IDC_LIST).bottom == 250 + (h - 300); });
    }
};

TEST_F(ResizableDialogTest, CornersFollowTheirAnchorsAndTheMinimumSizeHolds)
{
    struct Case
    {
        const char* name;
        int cx, cy;
        // The client size after the resize: smaller requests stop at the 400 x 300 minimum.
        int expectCx, expectCy;
        RECT title, list, button, half;
    };
    const std::vector<Case> cases = {
        {"initial",
         400,
         300,
         400,
         300,
         {10, 10, 110, 30},
         {10, 40, 390, 250},
         {310, 260, 390, 290},
         {200, 60, 390, 80}},
        {"larger",
         600,
         500,
         600,
         500,
         {10, 10, 310, 30},
         {10, 40, 590, 450},
         {510, 460, 590, 490},
         {300, 100, 590, 120}},
        {"wider only",
         800,
         300,
         800,
         300,
         {10, 10, 510, 30},
         {10, 40, 790, 250},
         {710, 260, 790, 290},
         {400, 60, 790, 80}},
        // Anchor points round to the nearest pixel: 50 % of 401 is 200.5, 20 % of 303 is 60.6.
        {"odd", 401, 303, 401, 303, {10, 10, 111, 30}, {10, 40, 391, 253}, {311, 263, 391, 293}, {201, 61, 391, 81}},
        {"below minimum",
         300,
         200,
         400,
         300,
         {10, 10, 110, 30},
         {10, 40, 390, 250},
         {310, 260, 390, 290},
         {200, 60, 390, 80}},
    };

    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    // Moved away first, so each case's layout is a real move.
    ASSERT_TRUE(ResizeAndWait(dialog, 700, 700));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ResizeAndWait(dialog, c.cx, c.cy));
        EXPECT_EQ(c.expectCx, dialog.GetWidget()->width());
        EXPECT_EQ(c.expectCy, dialog.GetWidget()->height());
        for (const auto& [id, expected] : std::vector<std::pair<int, RECT>>{
                 {IDC_TITLE, c.title}, {IDC_LIST, c.list}, {IDC_BUTTON, c.button}, {IDC_HALF, c.half}}) {
            const CRect actual = ControlRect(dialog, id);
            EXPECT_TRUE(SameRect(expected, actual)) << id << ": " << Describe(actual);
        }
        ASSERT_TRUE(ResizeAndWait(dialog, 700, 700));
    }
    dialog.DestroyWindow();
}

TEST_F(ResizableDialogTest, RemovedAnchorsStayAndReaddedAnchorsTakeNewMargins)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    EXPECT_EQ(4, dialog.GetAnchorCount());
    // Only the first removal finds an anchor. Repeating it, or naming an id that no control has,
    // returns FALSE and changes nothing.
    EXPECT_TRUE(dialog.RemoveAnchor(IDC_TITLE));
    EXPECT_FALSE(dialog.RemoveAnchor(IDC_TITLE));
    EXPECT_FALSE(dialog.RemoveAnchor(9999));

    // The program moves the button up 20 pixels and gives it the same anchors again.
    CWnd* button = dialog.GetDlgItem(IDC_BUTTON);
    kez::ui::MoveInAncestor(*button, dialog, CRect(310, 240, 390, 270));
    // Adding a control again replaces its entry, so the count stays at 3. The margins come from
    // the new place: 310, 240 at 400 x 300 becomes 410, 340 at 500 x 400.
    dialog.AddAnchor(IDC_BUTTON, BOTTOM_RIGHT);
    EXPECT_EQ(3, dialog.GetAnchorCount());

    ASSERT_TRUE(ResizeAndWait(dialog, 500, 400));
    // The title lost its anchor, so it keeps the rectangle it was created with.
    EXPECT_TRUE(SameRect(CRect(10, 10, 110, 30), ControlRect(dialog, IDC_TITLE)));
    EXPECT_TRUE(SameRect(CRect(410, 340, 490, 370), ControlRect(dialog, IDC_BUTTON)))
        << Describe(ControlRect(dialog, IDC_BUTTON));

    // A destroyed control drops out of the layout instead of being moved.
    dialog.GetDlgItem(IDC_HALF)->DestroyWindow();
    dialog.ArrangeLayout();
    EXPECT_EQ(2, dialog.GetAnchorCount());

    dialog.RemoveAllAnchors();
    EXPECT_EQ(0, dialog.GetAnchorCount());
    dialog.Resize(600, 500);
    // Without anchors the list no longer shows whether a resize has arrived, so the wait looks at
    // the width. The list must then still have the rectangle it got at 500 x 400.
    ASSERT_TRUE(RunLoopUntil([&] { return dialog.GetWidget()->width() == 600; }));
    EXPECT_TRUE(SameRect(CRect(10, 40, 490, 350), ControlRect(dialog, IDC_LIST)));
    dialog.DestroyWindow();
}

TEST_F(ResizableDialogTest, TrackSizesLimitTheWindow)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    // Track sizes are of the window rectangle, the frame included.
    QWidget* widget = dialog.GetWidget();
    // What the window frame adds to the client size. Taking it off a track size gives the widget
    // size to expect.
    const QSize frame = widget->frameGeometry().size() - widget->size();
    dialog.SetMaxTrackSize(CSize(500, 450));
    dialog.Resize(900, 900);
    EXPECT_EQ(QSize(500, 450) - frame, widget->size());

    // Lifts the upper limit first, or the later resize to 900 x 900 would stop at it.
    dialog.ResetMaxTrackSize();
    dialog.SetMinTrackSize(CSize(450, 350));
    dialog.Resize(100, 100);
    EXPECT_EQ(QSize(450, 350) - frame, widget->size());
    dialog.Resize(900, 900);
    EXPECT_EQ(QSize(900, 900), widget->size());

    // After the reset even the opening size is no lower limit any more, as 120 x 90 shows.
    dialog.ResetMinTrackSize();
    dialog.Resize(120, 90);
    EXPECT_EQ(QSize(120, 90), dialog.GetWidget()->size());
    dialog.DestroyWindow();
}

TEST_F(ResizableDialogTest, SizeGripSitsInTheCornerUnlessTheFrameIsFixed)
{
    {
        CAnchoredDialog dialog;
        ASSERT_TRUE(dialog.Create(500));
        EXPECT_TRUE(dialog.IsSizeGripShown());
        QSizeGrip* grip = dialog.GetSizeGrip();
        ASSERT_NE(nullptr, grip);
        for (const QSize& size : {QSize(400, 300), QSize(640, 480), QSize(455, 333)}) {
            ASSERT_TRUE(ResizeAndWait(dialog, size.width(), size.height()));
            // QRect::bottomRight() is the last pixel inside the grip, so one pixel is added in
            // each direction to reach the client's corner.
            EXPECT_EQ(QPoint(size.width(), size.height()), grip->geometry().bottomRight() + QPoint(1, 1));
            EXPECT_TRUE(grip->isVisible());
        }
        dialog.ShowSizeGrip(FALSE);
        EXPECT_FALSE(grip->isVisible());
        dialog.DestroyWindow();
    }
    {
        CAnchoredDialog fixed;
        // Cleared before Create, so the window is made without a sizing border.
        fixed.m_dwStyle &= ~WS_THICKFRAME;
        ASSERT_TRUE(fixed.Create(500));
        EXPECT_FALSE(fixed.IsSizeGripShown());
        // Either no grip object or a hidden one is accepted for a fixed frame.
        EXPECT_TRUE(fixed.GetSizeGrip() == nullptr || !fixed.GetSizeGrip()->isVisible());
        fixed.DestroyWindow();
    }
}

TEST_F(ResizableDialogTest, WindowRectangleRoundTripsThroughTheRegistry)
{
    // This is 620 x 440, so 220 wider and 140 taller than the opening size; the control positions
    // expected after the restore add these two numbers.
    const CRect moved(150, 120, 770, 560);
    {
        CAnchoredDialog dialog;
        dialog.section = kResizableSection;
        ASSERT_TRUE(dialog.Create(500));
        // Nothing is stored yet on the first run, so the restore reports FALSE and the dialog
        // opens as usual.
        EXPECT_FALSE(dialog.restored);
        dialog.GetWidget()->setGeometry(moved.left, moved.top, moved.Width(), moved.Height());
        ASSERT_TRUE(RunLoopUntil([&] { return SameRect(moved, WidgetGeometry(dialog)); }));
        dialog.DestroyWindow();
    }
    // Left, top, right and bottom, then 1 for maximised or 0. The text is read after
    // DestroyWindow, by which time it has been written.
    EXPECT_EQ(L"150,120,770,560,0", ReadState());
    {
        CAnchoredDialog dialog;
        dialog.section = kResizableSection;
        ASSERT_TRUE(dialog.Create(500));
        EXPECT_TRUE(dialog.restored);
        EXPECT_TRUE(SameRect(moved, WidgetGeometry(dialog))) << Describe(WidgetGeometry(dialog));
        // The restored size went through the layout as well.
        ASSERT_TRUE(RunLoopUntil([&] { return ControlRect(dialog, IDC_LIST).right == 390 + 220; }));
        EXPECT_TRUE(SameRect(CRect(310 + 220, 260 + 140, 390 + 220, 290 + 140), ControlRect(dialog, IDC_BUTTON)));
        dialog.DestroyWindow();
    }
}

TEST_F(ResizableDialogTest, MaximisedStateIsKeptUnlessRectOnly)
{
    struct Case
    {
        BOOL rectOnly;
        const wchar_t* stored;
        bool restoredMaximized;
    };
    const CRect normal(150, 120, 770, 560);
    for (const Case& c : std::vector<Case>{{FALSE, L"150,120,770,560,1", true}, {TRUE, L"150,120,770,560,0", false}}) {
        SCOPED_TRACE(c.rectOnly);
        // SetUp runs once per test, not per case, so the state stored by the first case is removed
        // here.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"settings\\resizable test");
        {
            CAnchoredDialog dialog;
            dialog.section = kResizableSection;
            dialog.rectOnly = c.rectOnly;
            ASSERT_TRUE(dialog.Create(500));
            dialog.GetWidget()->setGeometry(normal.left, normal.top, normal.Width(), normal.Height());
            // The normal geometry must have arrived before the dialog is maximised, since it is
            // the rectangle expected in the registry.
            ASSERT_TRUE(RunLoopUntil([&] { return SameRect(normal, WidgetGeometry(dialog)); }));
            dialog.ShowWindow(SW_SHOWMAXIMIZED);
            ASSERT_TRUE(RunLoopUntil([&] { return dialog.GetWidget()->isMaximized(); }));
            dialog.DestroyWindow();
        }
        // The normal rectangle is what is kept, whatever the maximised one was.
        EXPECT_EQ(c.stored, ReadState());
        CAnchoredDialog dialog;
        dialog.section = kResizableSection;
        dialog.rectOnly = c.rectOnly;
        ASSERT_TRUE(dialog.Create(500));
        EXPECT_TRUE(dialog.restored);
        EXPECT_EQ(c.restoredMaximized, dialog.GetWidget()->isMaximized());
        // A maximised widget has the geometry of its maximised state, so the normal rectangle can
        // be compared only in the other case.
        if (!c.restoredMaximized) {
            EXPECT_TRUE(SameRect(normal, WidgetGeometry(dialog)));
        }
        dialog.DestroyWindow();
    }
}

TEST_F(ResizableDialogTest, StoredTextsThatDoNotReadAreIgnored)
{
    // Covers wrong field counts, rectangles that are inverted or have no width, a leading space or
    // plus sign, a flag that is not 0 or 1, a wrong separator, an empty last field and a number
    // beyond 32 bits.
    const std::vector<std::wstring> texts = {
        L"",
        L"garbage",
        L"1,2,3",
        L"1,2,3,4,0,9",
        L"10,10,5,5,0",
        L"10,10,10,90,0",
        L" 1,2,3,4,0",
        L"+1,2,300,400,0",
        L"1,2,300,400,x",
        L"1,2,300,400,2",
        L"1;2;300;400;0",
        L"1,2,300,400,",
        L"-99999999999,0,300,400,0",
    };
    for (const std::wstring& text : texts) {
        // Copying character by character is enough for the trace, because the texts are plain
        // ASCII.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        WriteState(text);
        CAnchoredDialog dialog;
        dialog.section = kResizableSection;
        ASSERT_TRUE(dialog.Create(500));
        EXPECT_FALSE(dialog.restored);
        // A refused text must leave the dialog at its opening size, not at a partly read one.
        EXPECT_EQ(QSize(400, 300), dialog.GetWidget()->size());
        dialog.DestroyWindow();
    }
}

// A child frame has no window frame around it: its track sizes are its widget's sizes.
TEST(ResizableFrameTest, ChildTrackSizesAreTheWidgetSizes)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"Static", L"", WS_POPUP, CRect(0, 0, 600, 500), nullptr, 0));
    auto* frame = new CResizableFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), &parent, 1));
    frame->SetMinTrackSize(CSize(300, 200));
    // Equal minimum and maximum pin the width to 300, while the height may lie between 200 and
    // 400. The current 300 x 250 fits both limits, so the size must not change.
    frame->SetMaxTrackSize(CSize(300, 400));
    EXPECT_EQ(frame->GetWidget()->minimumSize(), QSize(300, 200));
    EXPECT_EQ(frame->GetWidget()->maximumSize(), QSize(300, 400));
    EXPECT_EQ(frame->GetWidget()->size(), QSize(300, 250));
    parent.DestroyWindow();
}

TEST(ResizableStateText, FormatsAndParsesTheOwnForm)
{
    struct Case
    {
        RECT rect;
        bool maximized;
        const wchar_t* text;
    };
    // The second row has negative coordinates, as a window on a monitor to the left of the primary
    // one has; its right edge, -600, is still greater than its left, -1280.
    for (const Case& c : std::vector<Case>{{{0, 0, 640, 480}, false, L"0,0,640,480,0"},
                                           {{-1280, -20, -600, 500}, true, L"-1280,-20,-600,500,1"}}) {
        EXPECT_EQ(c.text, CResizableState::FormatWindowState(c.rect, c.maximized));
        RECT rect{};
        // Starts as the opposite of the expected flag, so a parser that does not write it cannot
        // pass.
        bool maximized = !c.maximized;
        ASSERT_TRUE(CResizableState::ParseWindowState(c.text, rect, maximized)) << c.text;
        EXPECT_TRUE(SameRect(c.rect, rect));
        EXPECT_EQ(c.maximized, maximized);
    }
}

// A resizable page with a list filling it less a 10-pixel margin.
class CListPage : public CResizablePage
{
public:
    CListPage() : CResizablePage(601) { m_strCaption = L"List"; }

    BOOL OnInitDialog() override
    {
        CResizablePage::OnInitDialog();
        CRect client;
        GetClientRect(&client);
        // Placed from the real client area, so the 10-pixel margins are in place when AddAnchor
        // takes them.
        m_list.Create(nullptr, nullptr, WS_VISIBLE, CRect(10, 10, client.right - 10, client.bottom - 10), this,
                      IDC_PAGE_LIST);
        AddAnchor(IDC_PAGE_LIST, TOP_LEFT, BOTTOM_RIGHT);
        return TRUE;
    }

    CWnd m_list;
};

TEST(ResizableSheetTest, PageAndButtonsFollowTheSheet)
{
    // Declared before the sheet and so destroyed after it, because the sheet is given the page's
    // address.
    CListPage page;
    CResizableSheet sheet(L"Options");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    ASSERT_NE(nullptr, page.GetSafeHwnd());
    QWidget* sheetWidget = sheet.GetWidget();
    QWidget* pageWidget = page.GetWidget();
    ASSERT_NE(nullptr, sheetWidget->findChild<QSizeGrip*>());

    const QSize start = sheetWidget->size();
    // Where OK stands at the opening size. Each resize below compares its distance to the
    // bottom-right corner with this one.
    const CRect okStart = ControlRect(sheet, IDOK);
    ASSERT_FALSE(okStart.IsRectEmpty());
    // Each growth is added to the opening size and not to the previous one, so the sheet also
    // shrinks between the cases, from 200 x 150 more to 40 x 0 more.
    for (const QSize& grow : {QSize(200, 150), QSize(40, 0), QSize(0, 90)}) {
        const QSize size = start + grow;
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        sheetWidget->resize(size);
        // The list keeps its margins inside the page, whose area grew with the sheet.
        ASSERT_TRUE(RunLoopUntil([&] {
            const CRect list = kez::ui::GetRectInAncestor(page.m_list, page);
            return sheetWidget->size() == size && list.right == pageWidget->width() - 10 &&
                   list.bottom == pageWidget->height() - 10;
        }));
        EXPECT_TRUE(SameRect(CRect(10, 10, pageWidget->width() - 10, pageWidget->height() - 10),
                             kez::ui::GetRectInAncestor(page.m_list, page)));
        // OK keeps its distance to the bottom-right corner.
        ASSERT_TRUE(RunLoopUntil([&] {
            const CRect ok = ControlRect(sheet, IDOK);
            return ok.right - size.width() == okStart.right - start.width() &&
                   ok.bottom - size.height() == okStart.bottom - start.height();
        }));
        QSizeGrip* grip = sheetWidget->findChild<QSizeGrip*>();
        EXPECT_EQ(QPoint(size.width(), size.height()), grip->geometry().bottomRight() + QPoint(1, 1));
    }
    // Not below the size it opened with.
    sheetWidget->resize(start - QSize(100, 100));
    EXPECT_EQ(start, sheetWidget->size());
    sheet.DestroyWindow();
}

} // namespace
