/*
 * Exercises property sheets at three levels: the CPropertySheets factory called directly, the
 * registration that lets the shell offer sheets, and whole file sheets opened through the fixture.
 * The factory and registration cases run with the console logged in as paul, the file sheet cases
 * as the Administrator. The latter activate or measure the pages of a sheet that was created but
 * not shown by the case.
 */
#include "gui/properties/PropertySheets.h"

#include "PropertiesFixture.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/properties/DlgPropPageDuplicates.h"
#include "gui/properties/DlgPropPageHistory.h"
#include "gui/properties/PropPageAvailabilityList.h"
#include "gui/properties/PropPageLinksTree.h"
#include "gui/properties/PropPageTotalSizeTree.h"

#include <gtest/gtest.h>

namespace kez::properties::test {
namespace {

class PropertySheetsTest : public PropertiesFixture
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        PropertiesFixture::SetUp();
    }
};

TEST_F(PropertySheetsTest, ANewSheetKeepsItsOwnRowsUnderItsKey)
{
    // Proves that the name set in SetUp reached the login; otherwise the case would run as the
    // Administrator unnoticed.
    ASSERT_EQ(connection->GetUser().GetID(), paulId);
    const CUUID uuid = AddFile("scene");
    auto first = Row(uuid, L"scene");
    auto second = Row(folder, L"work", 1);
    CPropertySheets sheets;
    IPropertySheetWindow* window = sheets.NewSheet(nullptr, L"Properties", {first.get(), second.get()}, 7);
    ASSERT_NE(window, nullptr);
    // NewSheet builds the sheet object only, so there is no window to hand out yet.
    EXPECT_EQ(window->GetWnd(), nullptr);
    EXPECT_FALSE(window->IsShowVetoed());
    // Ended before its window exists, the sheet frees itself.
    window->EndDialog(IDCANCEL);
    // A list holding nothing but a null row gives no sheet, so there is nothing to end here.
    EXPECT_EQ(sheets.NewSheet(nullptr, L"Properties", {nullptr}, 8), nullptr);
}

TEST_F(PropertySheetsTest, InstallingMakesTheShellOfferSheets)
{
    // What is installed is state shared beyond this case. It has to start empty, and the removal
    // at the end leaves it empty for the next case.
    EXPECT_FALSE(kez::shell::GetPropertySheets().IsAvailable());
    kez::properties::InstallPropertySheets();
    EXPECT_TRUE(kez::shell::GetPropertySheets().IsAvailable());
    kez::properties::RemovePropertySheets();
    EXPECT_FALSE(kez::shell::GetPropertySheets().IsAvailable());
}

} // namespace
} // namespace kez::properties::test

namespace kez::properties::test {
namespace {

// The pages a file's sheet gets, as the dispatcher gives them.
class FileSheetTest : public PropertiesFixture
{
};

TEST_F(FileSheetTest, OpeningModifiesNothing)
{
    const CUUID uuid = AddFile("scene.scn");
    auto row = Row(uuid, L"scene.scn");
    CDlgPropertySheet* sheet =
        OpenSheet({row.get()}, {EPropertyPage::eGeneral, EPropertyPage::eKeywords, EPropertyPage::eRefsAndLinks,
                                EPropertyPage::eTotalFileSize, EPropertyPage::eContent, EPropertyPage::eHistory,
                                EPropertyPage::eAvailability, EPropertyPage::eAssignedAddOns});
    ASSERT_NE(sheet, nullptr);
    // The condition never holds, so this just runs the message loop for 300 ms and lets work
    // queued during opening finish before Apply is judged.
    kez::ui::test::RunLoopUntil([] { return false; }, 300);
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i)) << i;
        kez::ui::test::RunLoopUntil([] { return false; }, 100);
        EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW)) << "after showing page " << i;
    }
}

// The list or tree of a page fills the page down to its bottom margin, as the page opens.
TEST_F(FileSheetTest, ListsReachTheBottomOfTheirPage)
{
    const CUUID uuid = AddFile("scene.scn");
    auto row = Row(uuid, L"scene.scn");
    const struct
    {
        const char* what;
        EPropertyPage page;
        UINT list;
    } cases[] = {
        {"references and links", EPropertyPage::eRefsAndLinks, SLinksPageControls::IDC_TC_LINKS},
        {"duplicates", EPropertyPage::eDuplicates, CDlgPropPageDuplicates::IDC_TC_DUPLICATES},
        {"total size", EPropertyPage::eTotalFileSize, STotalSizeControls::IDC_TC_LINKS},
        {"history", EPropertyPage::eHistory, CDlgPropPageHistory::IDC_LC_HISTORY},
        {"availability", EPropertyPage::eAvailability, SAvailabilityControls::IDC_LC_AVAILABILITY},
    };
    // Seven vertical dialog units in pixels, plus 3 pixels of slack. If the units came to 11
    // pixels, gaps from 0 to 14 would pass.
    const RECT margin = ::DialogUnitsToPixels(0, 0, 0, 7);
    const int most = margin.bottom - margin.top + 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgPropertySheet* sheet = OpenSheet({row.get()}, {c.page});
        ASSERT_NE(sheet, nullptr);
        CPropertyPage* page = sheet->GetPage(0);
        CWnd* list = page->GetDlgItem(c.list);
        ASSERT_NE(list, nullptr);
        // Qt's bottom() is the last row inside the widget, hence the 1 taken off the height: a
        // page 200 high whose list ends on row 189 has a gap of 10.
        const int gap = page->GetWidget()->height() - 1 - list->GetWidget()->geometry().bottom();
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, most) << "an empty band below the list";
        // The fixture remembers the last sheet only, so this one must be gone before the next is
        // opened.
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

} // namespace
} // namespace kez::properties::test
