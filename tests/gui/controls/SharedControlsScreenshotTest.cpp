// One dialog holding the shared controls side by side: a tree of servers and folders, the
// styled and the check combo box, a flex tree of typed values, the history graph and a list
// in icon view. It checks that each shows and paints; with KEZ_SCREENSHOT=<file> it also
// saves the dialog's picture there (run under Xvfb for the real look).

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "gui/controls/CheckComboBox.h"
#include "gui/controls/HistoryGraphCtrl.h"
#include "gui/controls/VComboBox.h"
#include "gui/controls/VFlexTreeCtrlEx.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/TreeCtrl.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "support/UiTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr unsigned short kServer = 1;
constexpr RECT kDialogRect{0, 0, 900, 620};

QPixmap Icon(int size, QColor fill, bool container)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    const double s = size / 16.0;
    if (container) {
        painter.drawRect(QRectF(1 * s, 4 * s, 14 * s, 10 * s));
        painter.drawRect(QRectF(1 * s, 2 * s, 6 * s, 2 * s));
    } else {
        painter.drawRect(QRectF(3 * s, 1 * s, 10 * s, 14 * s));
        painter.drawLine(QPointF(5 * s, 5 * s), QPointF(11 * s, 5 * s));
        painter.drawLine(QPointF(5 * s, 8 * s), QPointF(11 * s, 8 * s));
    }
    return pixmap;
}

SFTNControlInfo Control(UINT kind, RECT rect, const wchar_t* text = L"", DWORD style = WS_VISIBLE)
{
    SFTNControlInfo info;
    info.uiKind = kind;
    info.rect = rect;
    info.strText = text;
    info.dwStyle = style;
    return info;
}

// Whether the widget's picture holds more than one colour.
bool Painted(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

TEST(SharedControlsScreenshot, EveryControlShowsAndPaints)
{
    kez::test::CFakeServerDataNames names;
    names.AddType(kServer, 1, L"Folder");
    names.AddType(kServer, 7, L"Scene");
    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 3, 0));
    small.Add(Icon(16, QColor(0xF2, 0xC1, 0x4E), true));
    small.Add(Icon(16, QColor(0x4E, 0x9A, 0xF2), true));
    CImageList large;
    ASSERT_TRUE(large.Create(32, 32, ILC_COLOR32, 2, 0));
    const int largeFolder = large.Add(Icon(32, QColor(0xF2, 0xC1, 0x4E), true));
    const int largeFile = large.Add(Icon(32, QColor(0xE8, 0xE8, 0xF0), false));

    CDialog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, L"Dialog", L"Shared controls", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, kDialogRect,
                                nullptr, 0));

    // Servers and folders.
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(L"SysTreeView32", nullptr,
                    WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                    RECT{8, 8, 228, 300}, &dialog, 1001));
    tree.SetImageList(&small, TVSIL_NORMAL);
    HTREEITEM selected = nullptr;
    for (const wchar_t* server : {L"QZ-MAIN@mediahost", L"QZ-ARCHIVE@mediahost"}) {
        HTREEITEM root = tree.InsertItem(server, 1, 1, TVI_ROOT);
        for (const wchar_t* folder : {L"Aurora Commercial", L"Harbor Documentary", L"Northwind Trailer"}) {
            HTREEITEM item = tree.InsertItem(folder, 0, 0, root);
            for (const wchar_t* sub : {L"scenes", L"textures", L"audio"})
                tree.InsertItem(sub, 0, 0, item);
            if (!selected)
                selected = item;
        }
        tree.Expand(root, TVE_EXPAND);
    }
    tree.Expand(selected, TVE_EXPAND);
    tree.SelectItem(selected);

    // The styled combo box and the check combo box.
    CVComboBox styled;
    ASSERT_TRUE(
        styled.Create(L"ComboBox", nullptr, WS_VISIBLE | CBS_DROPDOWNLIST, RECT{240, 8, 450, 200}, &dialog, 1002));
    const COLORREF blue = RGB(0xE0, 0xE8, 0xFF);
    const COLORREF red = RGB(0xC0, 0x20, 0x20);
    const std::int32_t on = 1;
    styled.AddItem(L"LOCALHOST", &blue, nullptr, &on);
    styled.AddItem(L"mediahost", nullptr, &red);
    styled.AddItem(L"backup.example", nullptr, nullptr, nullptr, &on);
    styled.SetCurSel(0);
    styled.ApplyItemStyle(0, true);

    CCheckComboBox checks;
    ASSERT_TRUE(checks.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{240, 40, 450, 240}, &dialog, 1003));
    for (const wchar_t* text : {L"Scenes", L"Textures", L"Audio", L"Video"})
        checks.AddString(text);
    checks.SetCheck(0, 1);
    checks.SetCheck(2, 1);
    checks.SetCheck(3, 2);

    // The history graph, newest value at the right edge.
    HistoryGraphCtrl::CHistoryGraphCtrl graph(120, 3, 100, 0, RGB(0, 0, 0));
    graph.m_wndGraph.m_uiGridLines = 5;
    graph.m_wndGraph.m_strUnit = L" %";
    ASSERT_TRUE(graph.Create(WS_CHILD | WS_VISIBLE, RECT{462, 8, 892, 240}, &dialog, 1004));
    graph.m_wndGraph.AddDataSeries(HistoryGraphCtrl::CDataSeries(RGB(0, 255, 0)), 1);
    graph.m_wndGraph.AddDataSeries(HistoryGraphCtrl::CDataSeries(RGB(255, 160, 0)), 2);
    for (int i = 0; i < 140; ++i) {
        graph.m_wndGraph.AddDataValue(HistoryGraphCtrl::CDataValue(50 + 30 * ((i * 37) % 17 - 8) / 8.0), 1);
        graph.m_wndGraph.AddDataValue(HistoryGraphCtrl::CDataValue(20 + (i % 25)), 2);
    }
    EXPECT_EQ(graph.m_wndGraph.GetNumberOfValues(1), 120u);

    // A flex tree of typed values.
    CVFlexTreeCtrlEx flex;
    ASSERT_TRUE(flex.Create(RECT{240, 76, 450, 300}, &dialog, 1005, true));
    CVFlexTreeItem* photo = flex.InsertItem(nullptr, true, true, 1, 22);
    ASSERT_NE(photo, nullptr);
    flex.AddItemControl(photo, Control(FTN_KIND_COLOR_STATIC, RECT{0, 2, 170, 20}, L"Photo template"));
    struct SRow
    {
        const wchar_t* label;
        UINT kind;
        const wchar_t* value;
    };
    for (const SRow& row :
         {SRow{L"Width", FTN_KIND_EDIT_LONG, L"1920"}, SRow{L"Title", FTN_KIND_EDIT_STRING, L"Pier"},
          SRow{L"Ratio", FTN_KIND_EDIT_DOUBLE, L"1.78"}, SRow{L"Format", FTN_KIND_SPECIAL_STRING_COMBOBOX, L"JPEG"},
          SRow{L"Host", FTN_KIND_IPADDRESS, L""}}) {
        CVFlexTreeItem* item = flex.InsertItem(photo, false, false, 0, 24);
        ASSERT_NE(item, nullptr);
        flex.AddItemControl(item, Control(FTN_KIND_COLOR_STATIC, RECT{0, 4, 60, 20}, row.label));
        const DWORD style = WS_VISIBLE | WS_BORDER | (row.kind == FTN_KIND_SPECIAL_STRING_COMBOBOX ? CBS_DROPDOWN : 0);
        ASSERT_NE(
            flex.AddItemControl(item, Control(row.kind, RECT{64, 1, 170, row.kind == 19 ? 120 : 22}, row.value, style)),
            nullptr);
    }

    // A list in icon view.
    CVListCtrl list;
    ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SHOWSELALWAYS,
                            RECT{8, 312, 892, 612}, &dialog, 1006));
    list.SetImageList(&large, LVSIL_NORMAL);
    static const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> s_nameLesser{ADLesserDataCaseRegarding(true)};
    const auto nameId = static_cast<std::int32_t>(CRowFiles::eColName);
    list.SetColumns({std::make_pair(
        nameId,
        SVListCtrlColumn(nameId, L"Name", 160, SVListCtrlColumn::kAlignLeft, true,
                         SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A"),
                         SVListCtrlColumnNullInfo(s_nameLesser, KezAD::GetGlobalDefaultNullLesser()), false, 0x000000,
                         false, 0xFFFFFF, true, true, true))});
    list.DisplayAllColumns();
    CVListCtrl::Rows rows;
    for (int i = 0; i < 40; ++i) {
        const bool folder = i < 6;
        const std::wstring name =
            (folder ? L"Folder " : L"shot_") + std::to_wstring(100 + i) + (folder ? L"" : L".kzs");
        const std::uint8_t bytes[8] = {static_cast<std::uint8_t>(i), 0, 0, 0, 0, 0, 0, 2};
        auto* row = new CRowFilesForVListCtrlCoIS(kServer, CUUID(static_cast<std::uint32_t>(i + 1), 1, 2, bytes),
                                                  name.c_str(), folder ? CRowFiles::kTypeFolder : 7, 1000u * i, true);
        row->SetImage(folder ? largeFolder : largeFile);
        rows.push_back(row);
    }
    ASSERT_TRUE(list.AddRows(rows));
    ASSERT_TRUE(list.SelectRowAt(7, false, false));

    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return Painted(graph.m_wndGraph.GetWidget()); }));
    for (CWnd* control : std::vector<CWnd*>{&tree, &styled, &checks, &graph, &flex, &list}) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        EXPECT_TRUE(control->IsWindowVisible());
        EXPECT_TRUE(Painted(control->GetWidget()));
    }
    std::wstring joined;
    checks.GetWindowText(joined);
    EXPECT_NE(joined.find(L"Scenes"), std::wstring::npos) << std::string(joined.begin(), joined.end());

    const QPixmap picture = dialog.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

} // namespace
