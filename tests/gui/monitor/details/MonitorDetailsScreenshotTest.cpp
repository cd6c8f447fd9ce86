// The details dialog with its functions shown, named from a "Functions.txt" in the current
// folder. It checks that the names arrive and that the dialog paints; with
// KEZ_SCREENSHOT=<file> it also saves the dialog's picture there (run under Xvfb for the real
// look).

#include "MonitorDetailsFixture.h"

#include "base/platform/engineapi/EngineCallKind.h"

#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kez::monitor::test {
namespace {

TEST_F(MonitorDetailsTest, ShownFunctionsAreNamedFromTheCurrentFolderAndPaint)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "monitor-cwd";
    std::filesystem::create_directories(folder);
    {
        std::ofstream names(folder / "Functions.txt", std::ios::binary);
        for (const kez::engine::SEngineCallKind& kind : kez::engine::EngineCallKinds())
            names << static_cast<std::uint32_t>(kind.kind) << '#' << kind.name << "\r\n";
    }
    std::filesystem::current_path(folder);
    CMonitorDetailsDialog* dialog = Open();
    std::filesystem::current_path(previous);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetFunctionNames().size(), kez::engine::EngineCallKindCount());

    dialog->GetShowFunctionsCheck().SetCheck(BST_CHECKED);
    dialog->OnShowFunctions();
    ASSERT_TRUE(dialog->AreFunctionsShown());
    const CVListCtrl& list = dialog->GetFunctionsList();
    ASSERT_GT(list.GetRowCount(), 0u);
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowKezDbFunction*>(list.GetRowAt(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(kez::utils::WideToUtf8(row->GetName()), kez::engine::EngineCallName(row->GetFunctionId()));
    }

    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    const QPixmap picture = dialog->GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const QImage image = picture.toImage();
    bool varied = false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height() && !varied; y += 3)
        varied = image.pixel(image.width() * 2 / 3, y) != first;
    EXPECT_TRUE(varied);
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kez::monitor::test
