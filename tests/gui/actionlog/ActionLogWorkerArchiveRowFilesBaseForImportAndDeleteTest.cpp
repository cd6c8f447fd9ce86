/*
 * Drives the worker for deleting rows from an archive inside an open action log window, checking
 * what it takes from the clipboard, what its context menu offers and when it shows properties. The
 * fixture writes two archives and opens the window on the first one, with notes.txt as the only
 * entry. The tests then put items on the clipboard and call the worker's menu and paste methods
 * directly. A recording implementation replaces the shared file properties display, so a request
 * ends up as a string to compare. Entries that a paste adds are waited for by running the message
 * loop.
 */
#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBaseForImportAndDelete.h"

#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/actionlog/ArchiveWorkerFixture.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/Menu.h"
#include "support/PopupTestSupport.h"

#include <map>

namespace kez::actionlog::test {
namespace {

using CArchiveDeleteWorker = CActionLogWorkerArchiveDeleteRowFiles;

class CRecordingFileProperties : public kez::shell::IArchiveFileProperties
{
public:
    bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                    CWnd* parent) override
    {
        shown.push_back(archive.GetFullPath() + L"|" + row.GetName().GetText() + L"|" + title);
        return true;
    }
    bool Display(const SFilePathParts&, const std::vector<const CRowFiles*>&, const std::wstring&, CWnd*) override
    {
        // Records nothing, so a properties request that came through this call instead of
        // DisplayRow would fail the size check on shown.
        return false;
    }
    std::vector<std::wstring> shown;
};

class ArchiveItemsTest : public ArchiveWorkerFixture
{
protected:
    void SetUp() override
    {
        ArchiveWorkerFixture::SetUp();
        workerTypes = {CArchiveDeleteWorker::kTypeName};
        // The replaced implementation is kept because the setting outlives the test: TearDown puts
        // it back before the properties member it points to is destroyed.
        previous = kez::shell::SetArchiveFileProperties(&properties);
        WriteArchive();
        WriteArchive("other.kza");
        auto row = Row(fixture.referrer, L"notes.txt", 5);
        window =
            CArchiveDeleteWorker::OpenActionLog({row.get()}, ArchivePath(), nullptr, nullptr, true, nullptr, false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window
        // and worker without null checks.
        ASSERT_NE(window, nullptr);
        // The entry may arrive after OpenActionLog has returned. The tests rely on it sitting at
        // index 0 and on a starting count of 1.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
        worker = dynamic_cast<CArchiveDeleteWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
    }
    void TearDown() override
    {
        kez::shell::SetArchiveFileProperties(previous);
        ArchiveWorkerFixture::TearDown();
    }

    // Archive items as a copy out of the archive at source leaves them on the clipboard.
    void Copy(const std::wstring& source, const std::vector<std::pair<CUUID, std::wstring>>& items)
    {
        ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, true);
        for (const auto& [uuid, name] : items)
            object.AddRow(*Row(uuid, name, 5));
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(object, false, nullptr));
    }

    // Maps each entry's text to its state, which is false for entries that cannot be chosen. The
    // menu is filled anew on each call, so it reflects the clipboard, focus and archive file of
    // that moment.
    std::map<std::wstring, bool> MenuStates()
    {
        CMenu menu;
        EXPECT_TRUE(menu.CreatePopupMenu());
        worker->FillContextMenu(&menu, window, nullptr);
        std::map<std::wstring, bool> states;
        // Has to be registered before TrackPopupMenu, which blocks until the popup closes. The
        // callback reads the entries first and then closes the popup, which lets the call below
        // return.
        kez::ui::test::WhenPopupShows([&states](QMenu* popup) {
            states = kez::ui::test::PopupEntryStates(*popup);
            popup->close();
        });
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, window);
        return states;
    }

    CRecordingFileProperties properties;
    kez::shell::IArchiveFileProperties* previous = nullptr;
    CDlgActionLog* window = nullptr;
    CArchiveDeleteWorker* worker = nullptr;
};

TEST_F(ArchiveItemsTest, TheMenuOffersItemsOfTheSameArchiveOnly)
{
    const std::wstring own = ArchivePath().GetFullPath();
    const std::wstring other = ArchivePath("other.kza").GetFullPath();
    const std::vector<std::pair<CUUID, std::wstring>> two = {{fixture.plain, L"deep.txt"},
                                                             {fixture.linked, L"picture.png"}};
    struct Case
    {
        const char* name;
        std::wstring source;
        std::vector<std::pair<CUUID, std::wstring>> items;
        bool focused;
        std::map<std::wstring, bool> states;
    };
    // Two items are counted in the text while a single one is named. With no entry focused the
    // properties entry stays general and false. Items from the other archive keep their count but
    // get the reason appended and the state false.
    const std::vector<Case> cases = {
        {"two of this archive", own, two, false, {{L"Add 2 items\tCtrl+V", true}, {L"Properties...", false}}},
        {"one of this archive, an entry focused",
         own,
         {{fixture.plain, L"deep.txt"}},
         true,
         {{L"Add 'deep.txt'\tCtrl+V", true}, {L"Properties of 'notes.txt' ...", true}}},
        {"of another archive",
         other,
         two,
         false,
         {{L"Add 2 items (Not the same archive!)\tCtrl+V", false}, {L"Properties...", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy(c.source, c.items);
        // The state is cleared as well as set because all cases share one window: focus left from
        // the second case would change the properties text expected in the third.
        window->GetList().SetItemState(0, c.focused ? LVIS_FOCUSED : 0, LVIS_FOCUSED);
        EXPECT_EQ(MenuStates(), c.states);
    }

    // Pasting takes the items of this archive only.
    Copy(other, two);
    // The refused paste leaves the count at 1, and the two items of the window's own archive then
    // bring it to 1 + 2 = 3.
    worker->AddItemsFromData(false, nullptr);
    EXPECT_EQ(window->GetEntryCount(), 1u);
    Copy(own, two);
    worker->AddItemsFromData(false, nullptr);
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));

    // The properties of the focused entry's object.
    window->GetList().SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    const unsigned command = CArchiveDeleteWorker::kCommandProperties;
    worker->ExecuteContextMenuCommand(&command, window);
    // Fatal, because front() on an empty vector would be undefined.
    ASSERT_EQ(properties.shown.size(), 1u);
    EXPECT_EQ(properties.shown.front(), own + L"|notes.txt|Properties for 'notes.txt' in archive '" + own + L"'");
}

TEST_F(ArchiveItemsTest, AGoneArchiveTakesNothingAndShowsNoProperties)
{
    const std::wstring own = ArchivePath().GetFullPath();
    Copy(own, {{fixture.plain, L"deep.txt"}, {fixture.linked, L"picture.png"}});
    // Removed only after the window is open and the items are on the clipboard, so the worker has
    // to notice the loss when the menu is filled and the commands run, not when it is opened.
    std::filesystem::remove(FullPath());
    window->GetList().SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(MenuStates(), (std::map<std::wstring, bool>{
                                {L"Add 2 items (Archive doesn't exist anymore!)\tCtrl+V", false},
                                {L"Properties of 'notes.txt' ... (Archive does not exist anymore!)", false}}));

    // Drops earlier message boxes, so the text checked after the paste belongs to that paste.
    boxes.Clear();
    worker->AddItemsFromData(false, nullptr);
    EXPECT_EQ(window->GetEntryCount(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe archive '" + own + L"' does not exist anymore!");
    const unsigned command = CArchiveDeleteWorker::kCommandProperties;
    worker->ExecuteContextMenuCommand(&command, window);
    // The request must end in a message box before it reaches the properties display, even though
    // an entry is focused.
    EXPECT_TRUE(properties.shown.empty());
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nthe properties for this file cannot be shown.\nReason: The archive does not exist anymore.");
}

} // namespace
} // namespace kez::actionlog::test
