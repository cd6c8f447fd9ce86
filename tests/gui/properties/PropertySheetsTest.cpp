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
