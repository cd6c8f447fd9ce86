#include "DlgImportFixture.h"

#include "base/platform/singles/WindowMarker.h"
#include "gui/shell/startup/ImportPreCheck.h"

namespace kez::import::test {
namespace {

namespace ids = kez::import::ids;

using DlgImportCoreTest = DlgImportTest;

TEST_F(DlgImportCoreTest, OpensOnTheConsolesServer)
{
    CDlgImport& dialog = Open();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(Text(dialog), L"Import into '" + dialog.GetTargetServerDisplayName() + L"'");
    EXPECT_NE(dialog.GetTargetServer(), nullptr);
}

} // namespace
} // namespace kez::import::test
