#include "base/servers/VExecuteSessions.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/Menu.h"

namespace kez::actionlog::test {
namespace {

TEST(ActionLogWorkerBasesTexts, EachAcquireFailureHasItsMessage)
{
    struct Case
    {
        std::uint32_t kind;
        CVDBConstants::DBERROR error;
        const wchar_t* text;
    };
    const Case cases[] = {
        {CVExecuteSessions::eResultNoFreeSession,
         {},
         L"Sorry,\nthere is no free session available at the moment.\n\nPlease try again later!"},
        {CVExecuteSessions::eResultOutOfMemory,
         {},
         L"Sorry,\nthere is not enough memory available at the moment.\n\nClose some programs and then try again!"},
        {CVExecuteSessions::eResultLoginFailed,
         {},
         L"Sorry,\na needed session required for doing this job could not be created, because an error occured "
         L"while connecting to server with server handle '77'.\nUnfortunately no more details for this error are "
         L"known."},
        {CActionLogWorkerBaseForOneSourceServer::eAcquireServerGone,
         {},
         L"Sorry,\nthe server with server handle '77' is not available anymore!"},
        {CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer,
         {},
         L"Sorry,\na severe error occurred.\n\nAn invalid server handle was used to acquire a new session!"},
        {42, {}, L"Sorry,\na severe error occurred.\n\nUnfortunately the type of error is unknown!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CActionLogWorkerBaseForOneSourceServer::GetAcquireErrorText(c.kind, 77, c.error), c.text) << c.kind;
    // A known error adds its text.
    const std::wstring open = CActionLogWorkerBaseForOneSourceServer::GetAcquireErrorText(
        CVExecuteSessions::eResultOpenFailed, 77, CVDBConstants::DBERROR(-5, {}, "no route"));
    EXPECT_NE(open.find(L"'.\nThe following error occured:\n"), std::wstring::npos);
    EXPECT_NE(open.find(L"no route"), std::wstring::npos);
}

class ActionLogWorkerBasesTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerCheckInRowFiles", "CActionLogWorkerLockRowFiles"};
    }
};

TEST_F(ActionLogWorkerBasesTest, AcquiringNeedsAConnectedServerWithAValidId)
{
    struct Case
    {
        std::uint16_t server;
        std::uint32_t kind; // 0: a session
    };
    const Case cases[] = {
        {0, CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer},
        {CActionLogWorkerBase::kNoServer, CActionLogWorkerBaseForOneSourceServer::eAcquireInvalidServer},
        {200, CActionLogWorkerBaseForOneSourceServer::eAcquireServerGone},
        {serverId, 0},
    };
    for (const Case& c : cases) {
        CActionLogWorkerCheckInRowFiles worker(c.server);
        std::uint32_t kind = 0;
        CVDBConstants::DBERROR error;
        CKezDbServerBase* session = worker.AcquireExecuteSession(kind, error);
        EXPECT_EQ(kind, c.kind) << c.server;
        EXPECT_EQ(session != nullptr, c.kind == 0) << c.server;
        EXPECT_TRUE(worker.ReleaseExecuteSession(session));
        EXPECT_EQ(session, nullptr);
    }
}

TEST_F(ActionLogWorkerBasesTest, EntriesAreReducedFileRowsUnderFileAndUuid)
{
    const CUUID file = AddFile("entry.scn");
    auto row = Row(file, L"entry.scn");
    std::unique_ptr<CRowFiles> entry(CActionLogWorkerBaseRowFiles::CreateEntryRow(row.get()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetUUID(), file);
    EXPECT_EQ(entry->GetName().GetText(), L"entry.scn");
    EXPECT_EQ(entry->GetType(), kTypeScene);
    EXPECT_EQ(entry->GetSizeAndType().m_ui64Size, 10u);
    EXPECT_EQ(entry->GetServerIndex(), serverId);

    CActionLogWorkerCheckInRowFiles worker(serverId);
    CVListCtrl::ColumnDefinitions columns;
    worker.DefineColumns(columns);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].second.m_strName, L"File");
    EXPECT_EQ(columns[0].first, static_cast<std::int32_t>(CRowFiles::eColName));
    EXPECT_EQ(columns[1].second.m_strName, L"UUID");
    CVListCtrl::ColumnSet hidden;
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    EXPECT_EQ(hidden, CVListCtrl::ColumnSet{CRowFiles::eColUUID});
    EXPECT_EQ(worker.GetDoubleClickCommand(), 4);
}

TEST_F(ActionLogWorkerBasesTest, ARowThatIsNoFileRowAddsNothing)
{
    const auto good = Row(AddFile("good.scn"), L"good.scn");
    const auto first = Row(AddFile("first.scn"), L"first.scn");
    CDlgActionLog* window =
        CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {first.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 1u);
    CRowFilesPrimaryKey notAFileRow(good->GetUUID());
    EXPECT_EQ(window->GetWorker()->PrepareAddToActionLog({good.get(), &notAFileRow}),
              CActionLogWorkerBase::eNotPrepared);
    EXPECT_EQ(window->GetEntryCount(), 1u);
}

TEST_F(ActionLogWorkerBasesTest, TheContextMenuOffersPropertiesDisabled)
{
    const auto row = Row(AddFile("menu.scn"), L"menu.scn");
    CDlgActionLog* window = CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    window->GetWorker()->FillContextMenu(&menu, window, nullptr);
    ASSERT_GE(menu.GetMenuItemCount(), 1);
    std::wstring text;
    menu.GetMenuString(CActionLogWorkerBaseRowFiles::kCommandProperties, text, MF_BYCOMMAND);
    EXPECT_EQ(text.rfind(L"Properties...", 0), 0u);
    EXPECT_TRUE(menu.GetMenuState(CActionLogWorkerBaseRowFiles::kCommandProperties, MF_BYCOMMAND) & MF_GRAYED);
    menu.DestroyMenu();
}

TEST_F(ActionLogWorkerBasesTest, PastedFilesOfTheSameServerOnlyAreAdded)
{
    const CUUID first = AddFile("first.scn");
    const CUUID pasted = AddFile("pasted.scn");
    const auto row = Row(first, L"first.scn");
    CDlgActionLog* window = CActionLogWorkerLockRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const char* name;
        std::wstring source;
        const wchar_t* menuText;
        bool enabled;
        std::size_t entries;
    };
    const Case cases[] = {
        {"another server", L"Other@ELSEWHERE", L"Add 'pasted.scn' (Not the same server!)\tCtrl+V", false, 1},
        {"this server", CKezDbServerBase::GetDisplayName(connection.get()), L"Add 'pasted.scn'\tCtrl+V", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardUtility::CClipboardKezFiles object(c.source, ClipboardUtility::kOperationNone, false);
        object.AddRow(CRowFiles(serverId, pasted, L"pasted.scn", kTypeScene, 10, false));
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(object, false, nullptr));
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        window->GetWorker()->FillContextMenu(&menu, window, nullptr);
        std::wstring text;
        menu.GetMenuString(CActionLogWorkerBaseRowFiles::kCommandPaste, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.menuText);
        EXPECT_EQ((menu.GetMenuState(CActionLogWorkerBaseRowFiles::kCommandPaste, MF_BYCOMMAND) & MF_GRAYED) == 0,
                  c.enabled);
        menu.DestroyMenu();
        const unsigned command = CActionLogWorkerBaseRowFiles::kCommandPaste;
        window->GetWorker()->ExecuteContextMenuCommand(&command, window);
        EXPECT_EQ(window->GetEntryCount(), c.entries);
    }
    ClipboardUtility::EmptyClipboard();
}

} // namespace
} // namespace kez::actionlog::test
