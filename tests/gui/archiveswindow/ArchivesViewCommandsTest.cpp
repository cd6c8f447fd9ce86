#include "ArchivesViewTestFrame.h"

#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/archives/VArchivesInterface.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/Ole.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using kez::test::ContentListTest;
using kez::test::ObjectRow;

// Records the sheets asked for.
class CRecordingProperties : public kez::shell::IArchiveFileProperties
{
public:
    bool DisplayRow(const SFilePathParts&, const CRowFiles&, const std::wstring&, CWnd*) override { return false; }
    bool Display(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows, const std::wstring& title,
                 CWnd*) override
    {
        titles.push_back(title);
        archives.push_back(archive.GetFullPath());
        for (const CRowFiles* row : rows)
            objects.push_back(row->GetUUID());
        return true;
    }
    std::vector<std::wstring> titles;
    std::vector<std::wstring> archives;
    std::vector<CUUID> objects;
};

class ContentListCommandsTest : public ContentListTest
{
protected:
    void SetUp() override
    {
        ContentListTest::SetUp();
        previous = kez::shell::SetArchiveFileProperties(&properties);
        // Listed by name: Docs (folder 1), a.txt (2), b.txt (3).
        Fill({ObjectRow(1, 1, L"Docs"), ObjectRow(2, 5, L"a.txt"), ObjectRow(3, 5, L"b.txt")}, 3);
    }
    void TearDown() override
    {
        kez::shell::SetArchiveFileProperties(previous);
        ContentListTest::TearDown();
    }

    void Select(const std::vector<std::uint64_t>& indices)
    {
        view->GetList().DeselectAllRows();
        for (std::uint64_t index : indices)
            view->GetList().SelectRowAt(index, false, false);
    }

    void Notify(UINT code, int item = -1)
    {
        NMITEMACTIVATE info{};
        info.hdr.hwndFrom = view->GetList().GetSafeHwnd();
        info.hdr.idFrom = CVArchivesView::kListId;
        info.hdr.code = code;
        info.iItem = item;
        view->SendMessage(WM_NOTIFY, CVArchivesView::kListId, reinterpret_cast<LPARAM>(&info));
    }

    CRecordingProperties properties;
    kez::shell::IArchiveFileProperties* previous = nullptr;
};

TEST_F(ContentListCommandsTest, DoubleClickOpensAFolderOrShowsTheObjectsProperties)
{
    const struct
    {
        const char* name;
        std::vector<std::uint64_t> selected;
        int item;
        std::vector<CUUID> opened;
        std::vector<std::wstring> titles;
    } cases[] = {
        {"folder", {0}, 0, {CUUID(1)}, {}},
        {"object", {1}, 1, {}, {L"Properties for 'a.txt' in archive '/srv/archives/studio.kza'"}},
        {"empty space", {1}, -1, {}, {}},
        {"several rows", {1, 2}, 2, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links.openedFolders.clear();
        properties.titles.clear();
        Select(c.selected);
        Notify(NM_DBLCLK, c.item);
        EXPECT_EQ(links.openedFolders, c.opened);
        EXPECT_EQ(properties.titles, c.titles);
    }
    // The properties command takes the whole selection.
    properties.titles.clear();
    properties.archives.clear();
    properties.objects.clear();
    Select({1, 2});
    view->ExecuteCommand(CVArchivesView::kCmdProperties);
    EXPECT_EQ(properties.titles,
              std::vector<std::wstring>{L"Properties for 'content' in archive '/srv/archives/studio.kza'"});
    EXPECT_EQ(properties.archives, std::vector<std::wstring>{L"/srv/archives/studio.kza"});
    EXPECT_EQ(properties.objects, (std::vector<CUUID>{CUUID(2), CUUID(3)}));
}

TEST_F(ContentListCommandsTest, CopyAndDragCarryTheSelectedRowsAsRowsOfTheArchive)
{
    ClipboardUtility::EmptyClipboard();
    Select({1, 2});
    view->ExecuteCommand(CVArchivesView::kCmdCopy);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    ClipboardUtility::CClipboardKezFiles files;
    ASSERT_TRUE(ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, files, true));
    EXPECT_EQ(files.GetCount(), 2u);
    EXPECT_TRUE(files.IsArchive());
    EXPECT_EQ(files.GetSourceText(), L"/srv/archives/studio.kza");
    // Rows of an archive are nothing to export into one.
    EXPECT_FALSE(view->CanExportClipboard());

    std::vector<CUUID> dragged;
    SetDragHook([&](const DragRequest& request) {
        COleDataObject offered(request.data);
        ClipboardUtility::CClipboardKezFiles object;
        if (ClipboardUtility::ReadKezObjectFromDataObject(offered, object, true) && object.IsArchive())
            for (const CRow* row : object.GetRows())
                dragged.push_back(dynamic_cast<const CRowFiles&>(*row).GetUUID());
        return DROPEFFECT_NONE;
    });
    Select({2});
    Notify(LVN_BEGINDRAG, 2);
    SetDragHook(nullptr);
    EXPECT_EQ(dragged, std::vector<CUUID>{CUUID(3)});

    // Without an archive shown nothing is put on the clipboard.
    ClipboardUtility::EmptyClipboard();
    view->ClearContent();
    view->ExecuteCommand(CVArchivesView::kCmdCopy);
    EXPECT_FALSE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));
}

TEST_F(ContentListCommandsTest, CtrlCCopiesOnlyWithoutShiftOrAlt)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool copied;
    } cases[] = {
        {"Ctrl+C", Qt::ControlModifier, true},
        {"Ctrl+Shift+C", Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+C", Qt::ControlModifier | Qt::AltModifier, false},
        {"C", Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardUtility::EmptyClipboard();
        Select({1});
        QWidget* widget = view->GetList().GetWidget();
        widget->activateWindow();
        widget->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget, Qt::Key_C, c.modifiers);
        EXPECT_EQ(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()), c.copied);
    }
}

TEST_F(ContentListCommandsTest, JobMessagesAreDeletedAndAnUnaskedResultIsIgnored)
{
    const SFilePathParts archive(L"/srv/archives", L"studio.kza", true);
    auto* batch = new CVJobMessageArchiveGotContent(7, archive, nullptr);
    batch->m_vecRows.push_back(ObjectRow(9, 5));
    view->SendMessage(CVArchivesInterface::m_stcuiMessage, reinterpret_cast<WPARAM>(batch), 0);
    SArchiveFileProp prop;
    prop.m_Uuid = CUUID(2);
    prop.m_vecPaths = {{CUUID(1), 1, L"/Docs"}, {CUUID(7), 1, L"/Other"}};
    auto* result = new CVJobMessageArchiveFileProp(16, archive, nullptr, prop);
    view->SendMessage(CVArchivesInterface::m_stcuiMessage, reinterpret_cast<WPARAM>(result), 0);
    EXPECT_FALSE(view->IsLinksBusy());
    EXPECT_EQ(view->GetStoredRows().size(), 3u);
    EXPECT_EQ(view->GetList().GetRowCount(), 3u);
}

} // namespace
