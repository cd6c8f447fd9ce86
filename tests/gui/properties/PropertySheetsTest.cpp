#include "gui/properties/PropertySheets.h"

#include "PropertiesFixture.h"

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
    ASSERT_EQ(connection->GetUser().GetID(), paulId);
    const CUUID uuid = AddFile("scene");
    auto first = Row(uuid, L"scene");
    auto second = Row(folder, L"work", 1);
    CPropertySheets sheets;
    IPropertySheetWindow* window = sheets.NewSheet(nullptr, L"Properties", {first.get(), second.get()}, 7);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWnd(), nullptr);
    EXPECT_FALSE(window->IsShowVetoed());
    // Ended before its window exists, the sheet frees itself.
    window->EndDialog(IDCANCEL);
    EXPECT_EQ(sheets.NewSheet(nullptr, L"Properties", {nullptr}, 8), nullptr);
}

TEST_F(PropertySheetsTest, InstallingMakesTheShellOfferSheets)
{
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
    kez::ui::test::RunLoopUntil([] { return false; }, 300);
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i)) << i;
        kez::ui::test::RunLoopUntil([] { return false; }, 100);
        EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW)) << "after showing page " << i;
    }
}

} // namespace
} // namespace kez::properties::test
