/*
 * Checks how the controls of three general preferences pages sit and move. For each page the sheet
 * is opened on it, the controls are tested to lie inside the page, their places are recorded, the
 * page is enlarged and the new places are compared with the recorded ones. What should happen to a
 * control is given by the list it stands in, so a new control is covered by adding its id to the
 * table.
 */
#include "gui/controls/WindowsManager.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropPageOptionsGeneralDDC.h"
#include "gui/preferences/PropPageOptionsGeneralLook.h"
#include "gui/preferences/PropPageOptionsGeneralStartup.h"
#include "gui/preferences/PropSheetOptions.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace generallayout {
namespace {

// The expectations for one page. The defaults button has a field of its own because it follows the
// lower right corner, unlike the controls in both lists.
struct LayoutCase
{
    int page;
    UINT setDefaults;
    std::vector<UINT> stretched; // grow with the page's width
    std::vector<UINT> fixed;     // keep place and size
};

using DDC = CPropPageOptionsGeneralDDC;
using Look = CPropPageOptionsGeneralLook;
using Startup = CPropPageOptionsGeneralStartup;

const LayoutCase kCases[] = {
    {CPropSheetOptions::ePageGeneralDDC,
     DDC::IDC_PB_SET_DEFAULTS,
     {DDC::IDC_GB_BEHAVIOR, DDC::IDC_CB_CREATION_DATE, DDC::IDC_CB_MODIFICATION_DATE, DDC::IDC_GB_MULTI_SERVER,
      DDC::IDC_RB_SERVERS_FILES, DDC::IDC_RB_FILES_SERVERS},
     {DDC::IDC_CB_COPY_MODE, DDC::IDC_CB_OVERWRITE, DDC::IDC_CB_OVERWRITE_REFERENCES, DDC::IDC_CB_SOURCE_OWNER}},
    {CPropSheetOptions::ePageGeneralLook,
     Look::IDC_PB_SET_DEFAULTS,
     {Look::IDC_GB_APPEARANCE, Look::IDC_CB_DOCKED_TAB_COLORS},
     {Look::IDC_ST_VISUAL_STYLE, Look::IDC_CB_VISUAL_STYLE}},
    {CPropSheetOptions::ePageGeneralStartup,
     Startup::IDC_PB_SET_DEFAULTS,
     {Startup::IDC_GB_AUTO_OPEN},
     {Startup::IDC_CB_ALL_LAST_OPENED, Startup::IDC_ST_NOTE, Startup::IDC_CB_MONITOR_SERVERS,
      Startup::IDC_CB_MONITOR_SERVERS_LAST, Startup::IDC_CB_TERMINALS_LAST}},
};

// A missing control gives a null rectangle instead of a crash.
QRect Geometry(CPropPageOptionsBase& page, UINT id)
{
    CWnd* control = page.GetDlgItem(static_cast<int>(id));
    return control && control->GetWidget() ? control->GetWidget()->geometry() : QRect();
}

TEST(GeneralPagesLayout, ControlsStayOnThePageAndFollowTheirAnchors)
{
    kez::test::MessageBoxResponder boxes;
    // Any box that appears while a sheet opens is handled by the responder above and does not
    // block the loop.
    for (const LayoutCase& c : kCases) {
        CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, c.page);
        ASSERT_NE(sheet, nullptr);
        CPropPageOptionsBase* page = sheet->GetOptionsPage(c.page);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
        QWidget* pageWidget = page->GetWidget();
        // Every control lies whole inside the page as the sheet shows it.
        for (CWnd* control : page->GetChildren()) {
            if (QWidget* widget = control->GetWidget()) {
                // A child's geometry() is relative to its parent and rect() starts at 0,0, so for
                // direct children of the page both use the same coordinates.
                EXPECT_TRUE(pageWidget->rect().contains(widget->geometry()))
                    << c.page << ": control " << control->GetDlgCtrlID();
            }
        }

        // Recorded before the resize, in the order of the id lists, because the comparison below
        // pairs them by index.
        std::vector<QRect> stretched, fixed;
        for (UINT id : c.stretched)
            stretched.push_back(Geometry(*page, id));
        for (UINT id : c.fixed)
            fixed.push_back(Geometry(*page, id));
        const QRect button = Geometry(*page, c.setDefaults);
        // Width and height grow by different amounts, so a control anchored to the wrong axis
        // cannot pass by chance.
        pageWidget->resize(pageWidget->size() + QSize(80, 40));
        // The condition is never true, so the loop runs for its whole limit and pending layout
        // events are handled before the places are read.
        kez::ui::test::RunLoopUntil([] { return false; }, 20);

        // The button moves by the full growth and keeps its size: one at 300,200 would be expected
        // at 380,240.
        EXPECT_EQ(Geometry(*page, c.setDefaults), button.translated(80, 40)) << c.page;
        // Only the right edge moves by 80. The left, top and bottom edges stay, as the last zero
        // of adjusted() says for the added height.
        for (size_t i = 0; i < c.stretched.size(); ++i)
            EXPECT_EQ(Geometry(*page, c.stretched[i]), stretched[i].adjusted(0, 0, 80, 0))
                << c.page << ": control " << c.stretched[i];
        for (size_t i = 0; i < c.fixed.size(); ++i)
            EXPECT_EQ(Geometry(*page, c.fixed[i]), fixed[i]) << c.page << ": control " << c.fixed[i];
        // The resized sheet is closed so that its size does not carry over into the next page's
        // round.
        sheet->DestroyWindow();
    }
}

} // namespace
} // namespace generallayout
