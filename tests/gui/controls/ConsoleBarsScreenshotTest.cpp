// A frame with a search toolbar (label, server combo, sorted text combo, start button) at
// its top and the framework's status bar at its bottom. It checks that the bars show and
// paint where they should; with KEZ_SCREENSHOT=<file> it also saves the frame's picture.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "support/UiTestSupport.h"

#include <QImage>
#include <QMainWindow>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cstdlib>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT IDR_SEARCH_BAR = 60731;
constexpr UINT ID_LABEL = 33676;
constexpr UINT ID_SEARCH_SERVER = 33677;
constexpr UINT ID_SEARCH_TEXT = 33678;
constexpr UINT ID_SEARCH_START = 33679;

// Registered at namespace scope, so the template exists before the test loads it. The order of the
// ids fixes the button indexes used below: label 0, server 1, text 2, start 3.
const kez::ui::CToolBarTemplateRegistrar
    g_searchBar(IDR_SEARCH_BAR, {{ID_LABEL, ID_SEARCH_SERVER, ID_SEARCH_TEXT, ID_SEARCH_START}, 0, 1});

class CSearchBar : public CFMFCToolBar
{
public:
    // The test never calls this itself; it relies on loading the toolbar to run it. ReplaceButton
    // finds the place by command id, so the start button, which is not replaced, stays as the
    // template made it.
    void OnReset() override
    {
        ReplaceButton(ID_LABEL, CVMFCToolbarLabel(ID_LABEL, L"Search in:"));
        CFMFCToolBarComboBoxButton server(ID_SEARCH_SERVER, -1, CBS_DROPDOWNLIST, 210);
        // Items and selection are set before ReplaceButton because the bar keeps its own copy and
        // this local button ends with the method.
        server.AddItem(L"LOCALHOST", 1);
        server.SelectItem(0, FALSE);
        ReplaceButton(ID_SEARCH_SERVER, server);
        CVMFCToolBarComboBoxButtonCS text(ID_SEARCH_TEXT, -1, CBS_DROPDOWN, 126);
        for (const wchar_t* item : {L"render", L"Assets", L"backup"})
            text.AddItemSorted(item, 0);
        ReplaceButton(ID_SEARCH_TEXT, text);
    }
};

// Looks for one pixel with a grey value below 100, on a scale from 0 for black to 255 for white,
// and stops at the first. An empty image has none.
bool HasDarkPixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

TEST(ConsoleBarsScreenshot, BarsShowAndPaintInTheirFrame)
{
    // Allocated with new because an MFC frame deletes itself once its window is destroyed, so
    // DestroyWindow at the end also releases it.
    auto* frame = new CFrameWndEx;
    ASSERT_TRUE(frame->Create(nullptr, L"Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 900, 260}));
    frame->EnableDocking(CBRS_ALIGN_ANY);

    CSearchBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, 0x810, 0x50002804, CRect(1, 1, 1, 1), 214));
    ASSERT_TRUE(bar.LoadToolBar(IDR_SEARCH_BAR, 0, 0, TRUE));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // Docking has to be enabled on both the frame and the bar before this call.
    frame->DockPane(&bar, AFX_IDW_DOCKBAR_TOP);

    CFMFCStatusBar status;
    ASSERT_TRUE(status.Create(frame, 0x56008202, 213));
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    // Creates the three panes, so it must come before the calls that set their widths and texts by
    // index.
    ASSERT_TRUE(status.SetIndicators(indicators, 3));
    status.SetPaneInfo(0, ID_SEPARATOR, 0, 344);
    status.SetPaneInfo(1, ID_SEPARATOR, 0, 266);
    status.SetPaneInfo(2, ID_SEPARATOR, SBPS_STRETCH | SBPS_DISABLED, 0);
    status.SetPaneText(0, L"Ready");
    status.SetPaneText(1, L"LOCALHOST");
    ASSERT_TRUE(status.PlaceInMainWindow(frame->GetMainWindowWidget(), CBRS_ALIGN_BOTTOM));

    QMainWindow* main = frame->GetMainWindowWidget();
    ASSERT_NE(main, nullptr);
    main->show();
    auto* text = dynamic_cast<CVMFCToolBarComboBoxButtonCS*>(bar.GetButton(2));
    ASSERT_NE(text, nullptr);
    // Layout and showing happen in the event loop; measured earlier, the combo might not have its
    // final rectangle.
    ASSERT_TRUE(RunLoopUntil([&] { return text->GetComboBox()->IsWindowVisible() == TRUE; }));

    CRect combo;
    text->GetComboBox()->GetWindowRect(&combo);
    // The width passed to the button's constructor in OnReset must reach the real control.
    EXPECT_EQ(combo.Width(), 126);
    auto* labelAction = qobject_cast<QWidgetAction*>(bar.GetButton(0)->GetAction());
    ASSERT_NE(labelAction, nullptr);
    QWidget* labelFace = labelAction->defaultWidget();
    // Waits for a laid-out label, since grabbing it while still tiny could miss the text.
    ASSERT_TRUE(RunLoopUntil([&] { return labelFace->isVisible() && labelFace->width() > 30; }));
    EXPECT_TRUE(HasDarkPixels(labelFace->grab().toImage())) << "the label draws its text";

    CRect third;
    // The first two panes take 344 + 266 = 610 of the frame's 900 pixels, which leaves the
    // stretching pane at most 290; more than 100 shows that it did stretch.
    ASSERT_TRUE(RunLoopUntil([&] {
        status.GetItemRect(2, &third);
        return third.Width() > 100;
    }));

    const QImage shot = main->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // With the variable unset nothing is written, and the checks are the same either way.
    if (const char* file = std::getenv("KEZ_SCREENSHOT"))
        shot.save(QString::fromLocal8Bit(file));
    // Destroyed while the bar and the status bar, both locals, are still alive.
    frame->DestroyWindow();
}

} // namespace
