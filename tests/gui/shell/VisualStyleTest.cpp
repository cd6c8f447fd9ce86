/*
 * Checks the look of the application: which visual manager and settings each stored style number
 * selects, and how rebar backgrounds and splitters are painted. The style tests write a style into
 * the options, call ApplyVisualStyle with a recording host, and read the result from that host and
 * from the global visual and tooltip managers. Because those globals and the registry outlive a
 * test, the fixture resets them before and after. The painting tests need no options; they draw
 * into an image and compare single pixels.
 */
#include "gui/shell/panes/VisualStyle.h"
#include "gui/shell/panes/SplitterDrawing.h"
#include "gui/shell/panes/VisualManagersEx.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Registry.h"
#include "gui/platform/ui/Wnd.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::shell;

namespace {

// Records what the look asks of the panes, the docking and the main frame.
class RecordingHost : public ILookHost
{
public:
    // These two are what the host tells the code under test; a test changes them before the call.
    // The members below hold what the code did.
    int bitsPerPixel = 32;
    bool frame = true;

    std::vector<std::string> calls;
    // No tab style has been set yet; -1 differs from the expected styles, so a missing call shows.
    int tabStyle = -1;
    // Starts true, so an expected false proves that the code switched it off. smartDocking starts
    // false for the opposite reason.
    bool highColor = true;
    bool smartDocking = false;
    bool dockedTabColors = false;

    void SetTabbedPaneTabStyle(int style) override
    {
        tabStyle = style;
        calls.push_back("tabstyle " + std::to_string(style));
    }
    void ResetTabbedPaneTabs() override { calls.push_back("resettabs"); }
    void SetSmartDocking() override { smartDocking = true; }
    void SetHighColorDisplay(bool value) override { highColor = value; }
    int ScreenBitsPerPixel() const override { return bitsPerPixel; }
    bool HasMainFrame() const override { return frame; }
    void LockFrameUpdates() override { calls.push_back("lock"); }
    void ApplyLook(bool tabColors) override
    {
        dockedTabColors = tabColors;
        calls.push_back("applylook");
    }
    void UnlockAndRedrawFrame() override { calls.push_back("redraw"); }
};

class VisualStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options object is dropped before its registry key is deleted, so the next Instance()
        // starts from an empty store and not from values kept in memory.
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        // Static switches of the manager classes: a style applied earlier in the process would
        // otherwise leave them on.
        CMFCVisualManagerWindows::m_b3DTabsXPTheme = FALSE;
        CMFCVisualManagerVS2005::m_bRoundedAutohideButtons = FALSE;
    }
    void TearDown() override
    {
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        // The current manager and the tooltip settings are global too, and go back to the plain
        // ones for later tests.
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_ALL);
    }

    static CKezDbManagerOptions& Options() { return *CKezDbManagerOptions::Instance(); }

    static void StoreLook(unsigned char style, bool dockedTabColors = false)
    {
        // Edits a copy and hands it back, so the remaining look options keep their values.
        COptionsGeneralLook look(*Options().GetOptionsGeneralLook());
        look.SetOptionValue<unsigned char>(COptionsGeneralLook::idVisualStyle, style);
        look.SetOptionValue<bool>(COptionsGeneralLook::idDockedTabColors, dockedTabColors);
        Options().SetOptionsGeneralLook(look);
    }

    // The style as a fresh set loads it from the store.
    static unsigned char StoredStyle()
    {
        COptionsGeneralLook stored(HKEY_CURRENT_USER);
        // Seeds the fresh set with 0, so that a 5 found afterwards can only come from loading.
        stored.SetOptionValue<unsigned char>(COptionsGeneralLook::idVisualStyle, 0);
        // An ASSERT would not compile here, since it returns without a value from a function that
        // must give one.
        EXPECT_TRUE(stored.LockAndLoad());
        return stored.CopyValue<unsigned char>(COptionsGeneralLook::idVisualStyle);
    }
};

// One row per style number with the results expected on a 32-bit screen with a main frame, the
// defaults of RecordingHost.
struct StyleCase
{
    unsigned char style;
    const CRuntimeClass* manager;
    int office2007Style; // -1: not an Office 2007 look
    int tabStyle;
    bool xpTabs;
    bool roundedAutohide;
    bool highColor;
    bool tooltipColors;
};

TEST_F(VisualStyleTest, EveryStylePicksItsManagerAndSettings)
{
    using O7 = CMFCVisualManagerOffice2007;
    // Styles 6 to 9 share one manager and differ only in the Office 2007 colour style. Styles 1
    // and 2 are the ones without high colour, style 3 alone has XP tabs, 5 alone has rounded tabs
    // and autohide buttons, and 11 alone sets tooltip colours.
    const std::vector<StyleCase> cases = {
        {1, RUNTIME_CLASS(CMFCVisualManager), -1, kTabStyle3D, false, false, false, false},
        {2, RUNTIME_CLASS(CMFCVisualManagerOfficeXP), -1, kTabStyle3D, false, false, false, false},
        {3, RUNTIME_CLASS(CMFCVisualManagerWindowsEx), -1, kTabStyle3D, true, false, true, false},
        {4, RUNTIME_CLASS(CMFCVisualManagerOffice2003), -1, kTabStyle3D, false, false, true, false},
        {5, RUNTIME_CLASS(CMFCVisualManagerVS2005), -1, kTabStyle3DRounded, false, true, true, false},
        {6, RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex), O7::Office2007_LunaBlue, kTabStyle3D, false, false, true,
         false},
        {7, RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex), O7::Office2007_ObsidianBlack, kTabStyle3D, false, false, true,
         false},
        {8, RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex), O7::Office2007_Silver, kTabStyle3D, false, false, true,
         false},
        {9, RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex), O7::Office2007_Aqua, kTabStyle3D, false, false, true, false},
        {10, RUNTIME_CLASS(CMFCVisualManagerVS2008), -1, kTabStyle3D, false, false, true, false},
        {11, RUNTIME_CLASS(CMFCVisualManagerWindows7Ex), -1, kTabStyle3D, false, false, true, true},
    };
    for (const StyleCase& c : cases) {
        // Called by hand so that each row starts with empty options and reset switches; GoogleTest
        // itself calls it only once for the whole test.
        SetUp();
        StoreLook(c.style);
        RecordingHost host;
        EXPECT_EQ(ApplyVisualStyle(host), c.style);
        const int s = c.style;
        EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), c.manager) << s;
        // For the other looks the Office 2007 style has no meaning and may still hold the value of
        // an earlier row.
        if (c.office2007Style >= 0) {
            EXPECT_EQ(CMFCVisualManagerOffice2007::GetStyle(), c.office2007Style) << s;
        }
        EXPECT_EQ(host.tabStyle, c.tabStyle) << s;
        EXPECT_EQ(CMFCVisualManagerWindows::m_b3DTabsXPTheme != FALSE, c.xpTabs) << s;
        EXPECT_EQ(CMFCVisualManagerVS2005::m_bRoundedAutohideButtons != FALSE, c.roundedAutohide) << s;
        EXPECT_EQ(host.highColor, c.highColor) << s;
        // Styles 1 and 2 leave smart docking alone; from 3 upwards it is switched on.
        EXPECT_EQ(host.smartDocking, c.style >= 3) << s;

        for (UINT type : {AFX_TOOLTIP_TYPE_DEFAULT, AFX_TOOLTIP_TYPE_TAB, AFX_TOOLTIP_TYPE_CAPTIONBAR}) {
            const CMFCToolTipInfo tip = CTooltipManager::GetTooltipParams(type);
            EXPECT_EQ(tip.m_nMaxDescrWidth, 200) << s;
            // The value -1 stands for no colour of its own. Only style 11 replaces it, with white,
            // button text and button shadow.
            EXPECT_EQ(tip.m_clrFill, c.tooltipColors ? RGB(255, 255, 255) : static_cast<COLORREF>(-1)) << s;
            EXPECT_EQ(tip.m_clrText, c.tooltipColors ? GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(-1)) << s;
            EXPECT_EQ(tip.m_clrBorder, c.tooltipColors ? GetSysColor(COLOR_BTNSHADOW) : static_cast<COLORREF>(-1)) << s;
        }
        TearDown();
    }
}

TEST_F(VisualStyleTest, StylesOutsideTheRangeBecomeTheDefaultAndAreStored)
{
    // The values next to the valid range 1 to 11 on either side, and the largest an unsigned char
    // can hold.
    for (unsigned char style : {0, 12, 255}) {
        SetUp();
        StoreLook(style, true);
        RecordingHost host;
        EXPECT_EQ(ApplyVisualStyle(host), 5) << int(style);
        EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerVS2005));
        // The corrected style must reach the store as well; otherwise the bad number would be met
        // again at the next start.
        EXPECT_EQ(StoredStyle(), 5) << int(style);
        const COptionsGeneralLook* current = Options().GetOptionsGeneralLook();
        EXPECT_EQ(current->CopyValue<unsigned char>(COptionsGeneralLook::idVisualStyle), 5) << int(style);
        // Correcting the style must not lose the other look options: the flag stored as true above
        // is still true.
        EXPECT_TRUE(current->CopyValue<bool>(COptionsGeneralLook::idDockedTabColors)) << int(style);
        TearDown();
    }
}

TEST_F(VisualStyleTest, SwitchingFromTheDefaultToPlainResetsTabsAndHighColor)
{
    // One host for both calls, so the second has to undo what the first left: rounded tabs and
    // high colour.
    RecordingHost host;
    StoreLook(5);
    ApplyVisualStyle(host);
    EXPECT_EQ(host.tabStyle, kTabStyle3DRounded);
    EXPECT_TRUE(host.highColor);

    // Drops the calls of the first style; the list below is that of the switch alone.
    host.calls.clear();
    StoreLook(1);
    ApplyVisualStyle(host);
    EXPECT_EQ(host.tabStyle, kTabStyle3D);
    EXPECT_FALSE(host.highColor);
    // The order matters: the frame is locked before tabs and look change, and unlocked and redrawn
    // last. The "0" is the number of kTabStyle3D.
    const std::vector<std::string> expected = {"lock", "tabstyle 0", "resettabs", "applylook", "redraw"};
    EXPECT_EQ(host.calls, expected);
}

TEST_F(VisualStyleTest, LowColorScreenNeverSetsHighColor)
{
    // Includes styles 3 to 11, which do set high colour at 32 bits per pixel; at 8 bits the screen
    // overrules the style.
    for (unsigned char style = kFirstVisualStyle; style <= kLastVisualStyle; ++style) {
        StoreLook(style);
        RecordingHost host;
        host.bitsPerPixel = 8;
        ApplyVisualStyle(host);
        EXPECT_FALSE(host.highColor) << int(style);
    }
}

// Without a main frame the tab settings are still applied, but nothing is locked, passed on or
// redrawn.
TEST_F(VisualStyleTest, FrameGetsDockedTabColorsOnlyWhenItExists)
{
    StoreLook(4, true);
    RecordingHost withFrame;
    ApplyVisualStyle(withFrame);
    EXPECT_TRUE(withFrame.dockedTabColors);
    EXPECT_EQ(withFrame.calls.back(), "redraw");

    // A new host with an empty record; the calls for the first one would otherwise stand in front
    // of the expected two.
    RecordingHost noFrame;
    noFrame.frame = false;
    ApplyVisualStyle(noFrame);
    const std::vector<std::string> expected = {"tabstyle 0", "resettabs"};
    EXPECT_EQ(noFrame.calls, expected);
}

TEST(ReBarFillTest, WidensToTheFrame)
{
    struct Case
    {
        const char* name;
        CRect client;
        CRect frame;
        bool docked;
        CRect expected;
    };
    // Right and bottom are the larger of client and frame: 50 and 200 give 200, 20 and 40 give 40,
    // while a frame of 30 by 10 leaves 50 by 20. Left and top come from the frame only when
    // docked, here -10 and -5.
    const std::vector<Case> cases = {
        {"docked takes the frame's corner", {0, 0, 50, 20}, {-10, -5, 200, 40}, true, {-10, -5, 200, 40}},
        {"floating keeps its corner", {0, 0, 50, 20}, {-10, -5, 200, 40}, false, {0, 0, 200, 40}},
        {"a smaller frame does not shrink it", {0, 0, 50, 20}, {2, 3, 30, 10}, false, {0, 0, 50, 20}},
    };
    for (const Case& c : cases) {
        const CRect fill = ReBarFillRect(c.client, c.frame, c.docked);
        EXPECT_EQ(fill.left, c.expected.left) << c.name;
        EXPECT_EQ(fill.top, c.expected.top) << c.name;
        EXPECT_EQ(fill.right, c.expected.right) << c.name;
        EXPECT_EQ(fill.bottom, c.expected.bottom) << c.name;
    }
}

TEST(ReBarFillTest, WindowsLooksPaintAcrossTheWholeFrame)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_OVERLAPPED, RECT{0, 0, 200, 60}, nullptr, 0));
    // The bar starts at (20,10) in a frame of 200 by 60. Seen from the bar, and leaving borders
    // aside, the frame reaches to about (180,50), so the whole image of 120 by 40 lies within it.
    CWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, L"bar", WS_CHILD | WS_VISIBLE, RECT{20, 10, 100, 30}, &frame, 1));
    const std::vector<const CRuntimeClass*> looks = {RUNTIME_CLASS(CMFCVisualManagerWindowsEx),
                                                     RUNTIME_CLASS(CMFCVisualManagerWindows7Ex)};
    for (const CRuntimeClass* look : looks) {
        CMFCVisualManager::SetDefaultManager(look);
        QImage image(120, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The device context lives only in this block, so painting has ended before the pixels
            // are read.
            CDC dc(&image);
            CMFCVisualManager::GetInstance()->FillReBarPane(&dc, &bar, CRect(0, 0, 80, 20));
        }
        // Beyond the pane's own rectangle, inside the frame's.
        EXPECT_NE(image.pixelColor(110, 35), QColor(Qt::black)) << look->m_lpszClassName;
        EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::black)) << look->m_lpszClassName;
    }
    frame.DestroyWindow();
    // This test has no fixture to restore the global manager, so it does so itself.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
}

TEST(SplitterDrawingTest, ElementsAreDrawnFlat)
{
    // Set explicitly, because the drawing may depend on the manager an earlier test left behind.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The black of the untouched image; a pixel of this colour was not painted.
    const COLORREF none = RGB(0, 0, 0);
    // If the face colour equalled an edge colour, the pixel checks could not tell an edge from the
    // inside.
    ASSERT_NE(face, shadow);
    ASSERT_NE(face, light);

    struct Pixel
    {
        int x, y;
        COLORREF color;
    };
    // Right and bottom of the rectangle are exclusive: the last pixel inside is 9, and 10 must
    // stay black. A split box leaves its outermost ring unpainted, has its edges at 1 and 8 and
    // its face from 2 to 7. A split border has edges at 0 and 9, face at 1 and 8, and an untouched
    // middle. Bar and intersection are filled with the face colour.
    struct Case
    {
        SplitElement element;
        std::vector<Pixel> pixels;
    };
    // The element covers (0,0)-(10,10) of a 12 by 12 black image.
    const std::vector<Case> cases = {
        {SplitElement::splitBox,
         {{0, 0, none}, {1, 1, light}, {8, 1, shadow}, {8, 8, shadow}, {2, 2, face}, {7, 7, face}, {9, 9, none}}},
        {SplitElement::splitBorder,
         {{0, 0, shadow}, {9, 0, light}, {9, 9, light}, {1, 1, face}, {8, 8, face}, {5, 5, none}}},
        {SplitElement::splitBar, {{0, 0, face}, {9, 9, face}, {5, 5, face}, {10, 10, none}}},
        {SplitElement::splitIntersection, {{0, 0, face}, {9, 9, face}, {10, 0, none}}},
    };
    for (const Case& c : cases) {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            CDC dc(&image);
            // The last argument is null here, so the element is drawn without any further object
            // to lean on.
            DrawDecentSplitter(&dc, c.element, CRect(0, 0, 10, 10), nullptr);
        }
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(FromQColor(image.pixelColor(p.x, p.y)), p.color)
                << static_cast<int>(c.element) << " at " << p.x << "," << p.y;
    }
    // With no device context there is nothing to compare; the call only has to return.
    DrawDecentSplitter(nullptr, SplitElement::splitBar, CRect(0, 0, 10, 10), nullptr);
}

} // namespace
