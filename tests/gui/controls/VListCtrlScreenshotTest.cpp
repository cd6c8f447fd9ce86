// A dialog with a list of a few thousand file rows: icons, a sort mark, coloured cells
// and a selection. It checks that the dialog shows and paints; with KEZ_SCREENSHOT=<file>
// it also saves the dialog's picture there (run under Xvfb for the real look).

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "support/UiTestSupport.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned short kListServer = 1;
constexpr std::size_t kRows = 3000;
constexpr RECT kListDialogRect{0, 0, 760, 460};

// Counts the paints of a widget.
class CPaintCounter : public QObject
{
public:
    int paints = 0;
    // Returning false lets the event go on to the watched widget. With true the filter would
    // swallow the paint, and the list would stay blank while the count rose.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

CVListCtrl::ColumnDefinitions FileColumns()
{
    static const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> s_nameLesser{ADLesserDataCaseRegarding(true)};
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(
        ADTexterDataLocaleDateTime(false, true, false, L" ", L"", L"N/A", true, false, false));
    // The id goes in twice, as the key of the definition and inside the column itself, so the two
    // can't drift apart. Whatever is not a parameter here is shared by all four columns.
    const auto column = [](CRowFiles::EColumn id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                           const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        const auto columnId = static_cast<std::int32_t>(id);
        return std::make_pair(
            columnId, SVListCtrlColumn(columnId, name, width, alignment, true,
                                       SVListCtrlColumnADInfo(texter, KezAD::GetGlobalDefaultNullTexter(), L"N/A"),
                                       SVListCtrlColumnNullInfo(lesser, KezAD::GetGlobalDefaultNullLesser()), false,
                                       0x000000, false, 0xF7F7F7, true, true, true));
    };
    return {
        column(CRowFiles::eColName, L"Name", 240, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(), s_nameLesser),
        column(CRowFiles::eColSizeAndType, L"Size", 110, SVListCtrlColumn::kAlignRight, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser()),
        column(CRowFiles::eColDateModified, L"Modified", 170, SVListCtrlColumn::kAlignLeft, dateTexter,
               KezAD::GetPlainLesser()),
        column(CRowFiles::eColTypeName, L"Type", 120, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser())};
}

// One small icon per kind of object: folder, project, file.
QPixmap Icon(QColor fill, bool container)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap starts with undefined pixels, so it needs a clear ground before anything is
    // drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    if (container) {
        // With the thin pen, drawRect reaches one pixel past its width and height: 1 + 14 = 15
        // across and 4 + 10 = 14 down, which still fits the 16 by 16 picture.
        painter.drawRect(1, 4, 14, 10);
        painter.drawRect(1, 2, 6, 2);
    } else {
        painter.drawRect(3, 1, 10, 14);
        painter.drawLine(5, 5, 11, 5);
        painter.drawLine(5, 8, 11, 8);
    }
    return pixmap;
}

TEST(VListCtrlScreenshot, FileListShowsAndPaints)
{
    kez::test::CFakeServerDataNames names;
    for (const auto& [id, text] : std::map<unsigned short, const wchar_t*>{
             {1, L"Folder"}, {2, L"Project"}, {7, L"Scene"}, {8, L"Texture"}, {9, L"Mesh"}, {10, L"Sound"}})
        names.AddType(kListServer, id, text);
    // Declared before the dialog and the list, and so destroyed after both; the list is given only
    // its address.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 3, 0));
    const int folderImage = images.Add(Icon(QColor(0xF2, 0xC1, 0x4E), true));
    const int projectImage = images.Add(Icon(QColor(0x4E, 0x9A, 0xF2), true));
    const int fileImage = images.Add(Icon(QColor(0xE8, 0xE8, 0xF0), false));

    CDialog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, L"Dialog", L"Files on QZ-MAIN@mediahost", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                kListDialogRect, nullptr, 0));
    CVListCtrl list;
    const RECT listRect{8, 8, kListDialogRect.right - 8, kListDialogRect.bottom - 8};
    // LVS_OWNERDATA makes the list virtual, which suits thousands of rows. LVS_SHOWSELALWAYS keeps
    // the selection drawn without the focus, so the picture shows it either way.
    ASSERT_TRUE(list.Create(L"ListView", nullptr,
                            WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, listRect, &dialog,
                            1001));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetColumns(FileColumns());
    list.DisplayAllColumns();

    const wchar_t* const stems[] = {L"Harbour", L"lighthouse", L"Station", L"bridge", L"Market", L"tunnel"};
    const unsigned short fileTypes[] = {7, 8, 9, 10};
    CVListCtrl::Rows rows;
    for (std::size_t i = 0; i < kRows; ++i) {
        // The order of the tests matters for row 0, which both moduli divide: it becomes a folder.
        // Below 3000 there are 31 multiples of 97 and 19 further multiples of 151, so 50 rows are
        // containers and the rest cycle through the four file types.
        const unsigned short type = i % 97 == 0    ? CRowFiles::kTypeFolder
                                    : i % 151 == 0 ? CRowFiles::kTypeProject
                                                   : fileTypes[i % std::size(fileTypes)];
        wchar_t name[48];
        // 7919 shares no factor with 10000, so the number differs for each row and no two names
        // are equal. Row 1 becomes lighthouse_7919.kzs and row 2 Station_5838.kzs. The longest
        // name has 19 characters, well within the buffer.
        std::swprintf(name, std::size(name), L"%ls_%04zu%ls", stems[i % std::size(stems)], (i * 7919) % 10000,
                      type <= CRowFiles::kTypeProject ? L"" : L".kzs");
        const std::uint8_t bytes[8] = {
            static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0, 0, 0, 0, 1};
        // The first UUID field, i + 1, already tells the rows apart. The large multiplier scatters
        // the values below 500000000, so they don't rise with the row number: row 1 gets
        // 154435761.
        auto* row =
            new CRowFilesForVListCtrlCoIS(kListServer, CUUID(static_cast<std::uint32_t>(i + 1), 0x1234, 0x5678, bytes),
                                          name, type, (i * 2654435761u) % 500000000u, true);
        row->AddDateModified(CTimeVQZA(1766000000 + static_cast<std::int64_t>(i) * 3571));
        row->SetImageSmall(type == CRowFiles::kTypeFolder    ? folderImage
                           : type == CRowFiles::kTypeProject ? projectImage
                                                             : fileImage);
        // The three colour rules overlap on purpose of their moduli, so single and combined marks
        // both occur: row 2 gets only the first, row 17 the first two, and row 367 all three.
        if (i % 5 == 2)
            row->SetColor(CVListCtrlColor(0x2020C0, true), CRowFiles::eColName, 1);
        if (i % 7 == 3)
            row->SetColor(CVListCtrlColor(0xD8F0D8, true), CRowFiles::eColSizeAndType, 2);
        if (i % 11 == 4)
            row->SetColor(CVListCtrlColor(0xE0E8FF, true), 0, 2);
        rows.push_back(row);
    }
    ASSERT_TRUE(list.AddRows(rows));
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(kRows));
    // Sorting has to come before the selection, because the indices below are positions in the
    // sorted list. With 50 containers in rows 0 to 49, the rows from 62 to 69 are files.
    list.SortByColumn(CRowFiles::eColName, true, false, false, true);
    // Past the folders and projects, which sort first.
    for (std::uint64_t index : {62u, 63u, 64u, 69u})
        ASSERT_TRUE(list.SelectRowAt(index, false, false));
    // Coming from the top, the list scrolls just far enough to show the whole of row 80, which
    // leaves the selected rows a little above it.
    list.EnsureVisible(80, FALSE);

    CPaintCounter counter;
    // The table paints its cells on the viewport, not on the view itself. The filter is in place
    // before the dialog is shown, so the first paint counts.
    list.View()->viewport()->installEventFilter(&counter);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return counter.paints > 0; }));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(list.GetSelectedCount(), 4u);

    // Grabbing renders the widgets and so causes paints of its own. That is why the wait for a
    // paint through the event loop comes first.
    const QPixmap picture = dialog.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), dialog.GetWidget()->width());
    // A painted list is more than one colour.
    const QImage image = picture.toImage();
    // One column of pixels, a third of the way across, is compared with the pixel in the middle.
    // Every third line is enough, and the search ends at the first difference.
    bool varied = false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height() && !varied; y += 3)
        varied = image.pixel(image.width() / 3, y) != first;
    EXPECT_TRUE(varied);

    // An unset variable gives null and is tested before the first character is read; an empty
    // value also means no picture. The format is PNG whatever the file's extension.
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }

    list.View()->viewport()->removeEventFilter(&counter);
}

} // namespace
