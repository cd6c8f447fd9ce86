#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include "base/platform/win/Locale.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/DropTestSupport.h"
#include "support/LocaleRecords.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace kez::actionlog::test {
namespace {

using namespace kez::test::drops;
using kez::ui::test::RunLoopUntil;

constexpr unsigned short kTypeScene = 48;
constexpr DWORD kLeft = MK_LBUTTON;
constexpr DWORD kRight = MK_RBUTTON;
constexpr DROPEFFECT kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

CUUID Uuid(std::uint32_t n)
{
    const std::uint8_t tail[8] = {0x80, 1, 2, 3, 4, 5, 6, 7};
    return CUUID(n, 0x0BAD, 0x4000, tail);
}

// count scene files numbered from first on, as a list of the server drags them.
std::vector<CRowFiles> Files(std::uint16_t serverId, std::uint32_t first, std::size_t count)
{
    std::vector<CRowFiles> rows;
    for (std::uint32_t i = 0; i < count; ++i)
        rows.push_back(
            FileRow(serverId, Uuid(first + i), L"file" + std::to_wstring(first + i) + L".scn", kTypeScene, CUUID()));
    return rows;
}

// Files put on the clipboard as a right-button drag leaves them there (no operation), or as
// the user copied them.
void PutOnClipboard(const std::wstring& source, const std::vector<CRowFiles>& rows,
                    DWORD operation = ClipboardUtility::kOperationNone)
{
    ClipboardUtility::CClipboardKezFiles object(source, operation, false);
    for (const CRowFiles& row : rows)
        object.AddRow(row);
    ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(object, false, nullptr));
}

bool FilesOnClipboard()
{
    return ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles());
}

// The entries of the menu as it shows for the owner (text, enabled); none shows it closed.
std::map<std::wstring, bool> StatesWhileShown(CMenu& menu, CWnd& owner)
{
    std::map<std::wstring, bool> states;
    kez::ui::test::WhenPopupShows([&states](QMenu* popup) {
        states = kez::ui::test::PopupEntryStates(*popup);
        popup->close();
    });
    menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, &owner);
    return states;
}

// A lock window of Studio holding one file, whose list's drop target the cases drive as the
// window layer does.
class ActionLogDropTest : public DropServersTest
{
protected:
    void SetUp() override
    {
        DropServersTest::SetUp();
        if (HasFatalFailure())
            return;
        ClipboardUtility::EmptyClipboard();
        window = Open(Studio());
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType("CActionLogWorkerLockRowFiles", windows);
        for (CDlgActionLog* open : windows)
            open->DestroyWindow();
        ClipboardUtility::EmptyClipboard();
        DropServersTest::TearDown();
    }

    static CDlgActionLog* Open(std::uint16_t serverId)
    {
        CRowFiles first(serverId, Uuid(serverId * 1000u), L"first.scn", kTypeScene, 10, false);
        return CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {&first}, nullptr, false, nullptr);
    }
    static CActionLogWorkerBaseRowFiles& Worker(CDlgActionLog& log)
    {
        return *dynamic_cast<CActionLogWorkerBaseRowFiles*>(log.GetWorker());
    }

    // Enters the list and moves over it; the effect of the last move.
    static DROPEFFECT Drag(CDlgActionLog& log, QMimeData& data, DWORD keys, int moves = 1)
    {
        COleDataObject object(&data);
        auto& target = Worker(log).GetDropTarget();
        DROPEFFECT effect = target.OnDragEnter(&log.GetList(), &object, keys, CPoint(5, 5));
        for (int i = 0; i < moves; ++i)
            effect = target.OnDragOver(&log.GetList(), &object, keys, CPoint(5, 5));
        return effect;
    }
    // Drags over the list and drops onto the given window (null: the list).
    static DROPEFFECT Drop(CDlgActionLog& log, QMimeData& data, DWORD keys, CWnd* onto = nullptr)
    {
        Drag(log, data, keys);
        COleDataObject object(&data);
        return Worker(log).GetDropTarget().OnDropEx(onto ? onto : &log.GetList(), &object, DROPEFFECT_LINK, kAllEffects,
                                                    CPoint(5, 5));
    }

    CDlgActionLog* window = nullptr;
};

TEST_F(ActionLogDropTest, TheDropMenuNamesWhatIsDroppedAndRefusesOtherServers)
{
    struct Case
    {
        const char* name;
        std::wstring source;
        std::size_t count;
        std::wstring text;
        bool enabled;
    };
    const Case cases[] = {
        {"one file", names[0], 1, L"Add 'file1.scn' here", true},
        {"many files in the user's digit grouping", names[0], 1234, L"Add 1.234 items here", true},
        {"another connected server", names[1], 1, L"Add 'file1.scn' here (Not the same server!)", false},
        {"a server that went", L"Gone@NOWHERE", 2, L"Add 2 items here (Server not available anymore!)", false},
    };
    kez::win::SetLocaleRecord(kez::test::GermanLocale());
    CLocaleInfo::Instance(CLocaleInfo::eDelete);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuAnswer answer(CActionLogWorkerBaseRowFiles::kCommandCancelPending);
        const auto data = OfferFiles(c.source, Files(Studio(), 1, c.count));
        EXPECT_EQ(Drop(*window, *data, kRight), DROPEFFECT_NONE);
        ASSERT_EQ(answer.shown.size(), 1u);
        const SMenuSeen& menu = answer.shown.front();
        const std::vector<std::pair<UINT, std::wstring>> items = {
            {CActionLogWorkerBaseRowFiles::kCommandAddPending, c.text},
            {0, L""},
            {CActionLogWorkerBaseRowFiles::kCommandCancelPending, L"Cancel"}};
        EXPECT_EQ(menu.items, items);
        EXPECT_EQ(menu.defaultItem, CActionLogWorkerBaseRowFiles::kCommandAddPending);
        EXPECT_EQ(menu.grayed.count(CActionLogWorkerBaseRowFiles::kCommandAddPending) == 0, c.enabled);
        EXPECT_NE(menu.flags & TPM_RIGHTBUTTON, 0u);
        // No rows are kept for the menu: they wait on the clipboard.
        EXPECT_TRUE(Worker(*window).GetPendingRows().empty());
        QApplication::processEvents();
        EXPECT_EQ(window->GetEntryCount(), 1u);
    }
    kez::win::ResetLocaleRecord();
    CLocaleInfo::Instance(CLocaleInfo::eDelete);
}

TEST_F(ActionLogDropTest, EveryEndOfTheDropMenuEmptiesTheClipboardAndOnlyAddAdds)
{
    struct Case
    {
        const char* name;
        UINT answer;
        std::size_t entries;
    };
    const Case cases[] = {
        {"Cancel", CActionLogWorkerBaseRowFiles::kCommandCancelPending, 1},
        {"closed without a choice", 0, 1},
        {"Add", CActionLogWorkerBaseRowFiles::kCommandAddPending, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRowFiles> rows = Files(Studio(), 10, 2);
        PutOnClipboard(names[0], rows);
        CMenuAnswer answer(c.answer);
        const auto data = OfferFiles(names[0], rows);
        Drop(*window, *data, kRight);
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_TRUE(RunLoopUntil([&] { return !FilesOnClipboard() && window->GetEntryCount() == c.entries; }))
            << window->GetEntryCount();
    }
}

TEST_F(ActionLogDropTest, ARightDragLeavingTheListTakesOnlyItsOwnFilesOffTheClipboard)
{
    struct Case
    {
        const char* name;
        DWORD keys;
        DWORD operation; // of the files on the clipboard
        bool stay;
    };
    const Case cases[] = {
        {"right drag, its files", kRight, ClipboardUtility::kOperationNone, false},
        {"right drag, files the user copied", kRight, ClipboardUtility::kOperationDuplicate, true},
        {"left drag", kLeft, ClipboardUtility::kOperationNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRowFiles> rows = Files(Studio(), 20, 1);
        PutOnClipboard(names[0], rows, c.operation);
        const auto data = OfferFiles(names[0], rows);
        Drag(*window, *data, c.keys);
        Worker(*window).GetDropTarget().OnDragLeave(&window->GetList());
        EXPECT_EQ(FilesOnClipboard(), c.stay);
        EXPECT_EQ(window->GetEntryCount(), 1u);
    }
}

TEST_F(ActionLogDropTest, ALeftDropAddsTheFilesOfTheWindowsServerOnly)
{
    struct Case
    {
        const char* name;
        std::wstring source;
        std::vector<CRowFiles> rows;
        bool archive;
        bool ontoList;
        DROPEFFECT dragEffect;
        std::size_t added;
    };
    std::vector<CRowFiles> withoutIdentifier = Files(Studio(), 60, 1);
    withoutIdentifier.push_back(FileRow(Studio(), CUUID(), L"new.scn", kTypeScene, CUUID()));
    const Case cases[] = {
        {"files of this server", names[0], Files(Studio(), 30, 2), false, true, DROPEFFECT_LINK, 2},
        {"files of another server", names[1], Files(Depot(), 40, 2), false, true, DROPEFFECT_NONE, 0},
        {"files of a server that went", L"Gone@NOWHERE", Files(Studio(), 50, 1), false, true, DROPEFFECT_NONE, 0},
        {"rows without identifier", names[0], withoutIdentifier, false, true, DROPEFFECT_NONE, 0},
        {"objects out of an archive", L"/tmp/a.kza", Files(Studio(), 70, 1), true, true, DROPEFFECT_NONE, 0},
        {"dropped onto another window", names[0], Files(Studio(), 80, 1), false, false, DROPEFFECT_LINK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = window->GetEntryCount();
        const auto data = OfferFiles(c.source, c.rows, c.archive);
        EXPECT_EQ(Drag(*window, *data, kLeft), c.dragEffect);
        EXPECT_EQ(Drop(*window, *data, kLeft, c.ontoList ? nullptr : mainFrame), DROPEFFECT_NONE);
        EXPECT_EQ(window->GetEntryCount(), before + c.added);
    }
    // A header that does not tell its rows: the rows decide.
    const std::size_t before = window->GetEntryCount();
    const auto mismatched = OfferMismatched(names[0], Files(Studio(), 85, 1).front(),
                                            FileRow(Studio(), CUUID(), L"new.scn", kTypeScene, CUUID()));
    EXPECT_EQ(Drop(*window, *mismatched, kLeft), DROPEFFECT_NONE);
    EXPECT_EQ(window->GetEntryCount(), before);
}

TEST_F(ActionLogDropTest, ALeftDropOnTheWindowOfAServerThatWentTellsWithoutWaiting)
{
    constexpr std::uint16_t kGone = 200;
    CDlgActionLog* gone = Open(kGone);
    ASSERT_NE(gone, nullptr);
    kez::test::MessageBoxResponder boxes;
    const auto data = OfferFiles(names[0], Files(Studio(), 90, 1));
    EXPECT_EQ(Drop(*gone, *data, kLeft), DROPEFFECT_NONE);
    ASSERT_TRUE(RunLoopUntil([&] { return boxes.Count() == 1; }));
    const auto box = boxes.Last();
    EXPECT_EQ(box.text, L"Sorry,\nthe server with server handle '200' is not available anymore!");
    EXPECT_EQ(box.caption, GetApplicationName());
    EXPECT_NE(box.type & MB_ICONINFORMATION, 0u);
    EXPECT_EQ(gone->GetEntryCount(), 1u);
}

TEST_F(ActionLogDropTest, ADragIsDecodedOnceHoweverOftenItMoves)
{
    struct Case
    {
        const char* name;
        std::wstring source;
        DROPEFFECT effect;
    };
    const Case cases[] = {
        {"files of this server", names[0], DROPEFFECT_LINK},
        {"files of another server", names[1], DROPEFFECT_NONE},
    };
    auto& cache = Worker(*window).GetDragCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = OfferFiles(c.source, Files(Studio(), 100, 3));
        for (int drag = 1; drag <= 2; ++drag) {
            const int before = cache.GetReadCount();
            EXPECT_EQ(Drag(*window, *data, kLeft, 20), c.effect);
            EXPECT_EQ(cache.GetReadCount(), before + 1) << drag;
        }
        Worker(*window).GetDropTarget().OnDragLeave(&window->GetList());
    }
}

TEST_F(ActionLogDropTest, TheContextMenuKeepsItsEntriesStatesWhileItShows)
{
    struct Case
    {
        const char* name;
        std::wstring source;
        std::wstring paste;
        bool pasteEnabled;
    };
    const Case cases[] = {
        {"files of this server", names[0], L"Add 'file120.scn'\tCtrl+V", true},
        {"files of another server", names[1], L"Add 'file120.scn' (Not the same server!)\tCtrl+V", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutOnClipboard(c.source, Files(Studio(), 120, 1), ClipboardUtility::kOperationDuplicate);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        Worker(*window).FillContextMenu(&menu, window, nullptr);
        const std::map<std::wstring, bool> expected = {{c.paste, c.pasteEnabled}, {L"Properties...", false}};
        EXPECT_EQ(StatesWhileShown(menu, *window), expected);
        menu.DestroyMenu();
    }
}

} // namespace
} // namespace kez::actionlog::test
