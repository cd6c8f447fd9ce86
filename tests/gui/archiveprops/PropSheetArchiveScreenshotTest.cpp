// The sheet of a full archive, each page shown and painted; with KEZ_SCREENSHOT=<file>.png it
// also saves each page's picture as <file>-<page>.png (run under Xvfb for the real look).

#include "PropSheetArchiveFixture.h"

#include <QPixmap>

#include <cstdlib>

namespace kez::archiveprops::test {
namespace {

TEST_F(PropSheetArchiveFixture, EveryPageShowsAndPaints)
{
    WriteFull("Spring catalogue.kza");
    Sheet* sheet = Open("Spring catalogue.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    QWidget* widget = sheet->GetWidget();
    ASSERT_NE(widget, nullptr);
    widget->resize(760, 600);
    const char* file = std::getenv("KEZ_SCREENSHOT");
    for (int page = 0; page < sheet->GetPageCount(); ++page) {
        ASSERT_TRUE(Show(*sheet, page)) << page;
        const QPixmap picture = widget->grab();
        EXPECT_FALSE(picture.isNull()) << page;
        if (file && *file) {
            QString path = QString::fromLocal8Bit(file);
            path.replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(page));
            EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        }
    }
}

} // namespace
} // namespace kez::archiveprops::test
