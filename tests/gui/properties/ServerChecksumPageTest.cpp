/*
 * Checks the server checksum page: its own fields, the tree of other logged-in servers and the
 * commands that start a comparison. Activating the page starts a run that proceeds while the
 * message loop runs, so cases wait for it to become idle before reading results. Expected values
 * are mostly asked from the servers directly through CVDBAdmin and compared with what the page
 * shows. A recorder takes the place of the comparison windows, and a second server gives the tree
 * something to list.
 */
#include "gui/properties/DlgPropPageServerChecksum.h"

#include "PropertiesFixture.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/shell/frame/PropertiesDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

using ChecksumPage = CDlgPropPageServerChecksum;

// Records what the page asks of the comparison windows.
class CRecordingComparison : public IServerComparison, public ITavikComparison, public IServerPageWindows
{
public:
    bool IsMonitorDetailsAvailable() override { return false; }
    bool ShowMonitorDetails(std::uint16_t) override { return false; }
    // One object plays both comparisons, so whatever the page asks of either ends up in the same
    // record.
    IServerComparison* GetServerComparison() override { return this; }
    ITavikComparison* GetTavikComparison() override { return this; }

    bool Display() override { return true; }
    // Set by a case to make the page believe that a comparison is under way, which leads it to the
    // cancel question.
    bool IsRunning() override { return running; }
    bool HasOptionsPane() override { return true; }
    bool HasView() override { return true; }
    void SetServers(std::uint16_t left, std::uint16_t right) override { servers = {left, right}; }
    void SelectTab(int t, const std::vector<std::uint16_t>& ty) override
    {
        tab = t;
        types = ty;
    }
    void DiffAll() override { calls.push_back("all"); }
    void DiffSelected() override { calls.push_back("selected"); }
    // The flag is folded into the text, so one list tells both the order of the calls and whether
    // a new run was requested.
    void CancelRunning(bool startNew) override { calls.push_back(startNew ? "cancel+start" : "cancel"); }
    bool IsBusy() override { return false; }
    void SelectServers(std::uint16_t left, std::uint16_t right) override { tavikServers = {left, right}; }

    bool running = false;
    std::pair<std::uint16_t, std::uint16_t> servers{0, 0};
    std::pair<std::uint16_t, std::uint16_t> tavikServers{0, 0};
    // Stays at -1 until SelectTab is called, which keeps "no tab chosen" apart from tab 0.
    int tab = -1;
    std::vector<std::uint16_t> types;
    std::vector<std::string> calls;
};

class ServerChecksumPageTest : public PropertiesFixture
{
protected:
    void TearDown() override
    {
        // A recorder installed by a case is a local that is gone by now, so the pointer to it is
        // dropped before the base class destroys the sheet.
        SetServerPageWindows(nullptr);
        // Null in cases that never logged in a second server.
        if (second) {
            KezServerData::DetachServer(*second, secondId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(second.get()));
        }
        PropertiesFixture::TearDown();
        // Freed last: the application was given a plain pointer to this server, and the sheet that
        // lists it is destroyed in the base TearDown.
        second.reset();
    }

    // A second server "Archive" with a folder, logged in as the Administrator.
    void LogInSecondServer()
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Archive", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        second = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                                true);
        ASSERT_TRUE(second->OpenServerAny(L"Archive", L"localhost", kez::test::kPort)) << second->GetLastErrorStr();
        ASSERT_TRUE(second->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        // Gives this server a folder of another name than the "work" of the first, so the total
        // checksums of the two differ.
        second->AddFolder(CUUID(), "elsewhere");
        // The id is not returned by AddToAvailableServers; the frame records it. The grown count
        // proves that the last entry is the new server's and not still that of the first one.
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(second.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        secondId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*second, secondId));
    }

    // The sheet of the server of the id with both pages, the Checksum page shown and its run
    // finished.
    ChecksumPage* OpenPage(std::uint16_t id)
    {
        // The id selects the server, not the name: a case below opens the second server with this
        // same row name.
        serverRow = std::make_unique<CRowFiles>(id, kez::shell::ServerObjectUUID(), L"Studio", 0, 0, false);
        sheet = OpenSheet({serverRow.get()}, {EPropertyPage::eServerGeneral, EPropertyPage::eServerChecksum});
        if (!sheet)
            return nullptr;
        // The page does its reading on activation, so a sheet that merely contains it has started
        // nothing yet.
        sheet->SetActivePage(1);
        auto* page = dynamic_cast<ChecksumPage*>(sheet->GetPage(1));
        if (page)
            WaitIdle(*page);
        return page;
    }
    // Runs the loop instead of sleeping, because the page needs it to make progress. True as soon
    // as the page is idle, false after 10 seconds.
    static bool WaitIdle(ChecksumPage& page)
    {
        return kez::ui::test::RunLoopUntil([&] { return !page.IsBusy(); }, 10000);
    }
    static std::wstring Hex(const CCRC64& crc) { return KezUtilities::CRC64ToString(crc); }

    std::unique_ptr<CKezDbServer> second;
    std::uint16_t secondId = 0;
    std::unique_ptr<CRowFiles> serverRow;
    CDlgPropertySheet* sheet = nullptr;
};

TEST_F(ServerChecksumPageTest, OwnChecksumsAreTheServers)
{
    // With a file on the server its data checksum is not null, so that field has a real value to
    // show.
    AddFile("a.scene");
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_NAME)),
              CKezDbServerBase::GetDisplayName(connection.get()));
    // Asks the server past the page, which makes the expected values independent of what the page
    // has stored.
    CVDBAdmin admin(connection.get());
    struct Field
    {
        std::uint32_t kind;
        UINT id;
    };
    const std::vector<Field> fields = {{1, ChecksumPage::IDC_ST_TOTAL},
                                       {2, ChecksumPage::IDC_ST_STRUCTURE},
                                       {3, ChecksumPage::IDC_ST_STRUCTURE_DATA},
                                       {4, ChecksumPage::IDC_ST_DATA},
                                       {5, ChecksumPage::IDC_ST_REFERENCES}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.kind);
        // RequestOf turns the page's kind into the number the server is asked with; the two
        // differ, as the direct requests 0, 16, 32 and 48 further down show. The stored checksums
        // are indexed from zero, so kind 5 is element 4.
        const CCRC64 expected = admin.GetServerChecksum(ChecksumPage::RequestOf(f.kind));
        EXPECT_EQ(page->m_aOwnChecksums[f.kind - 1], expected);
        // A server with content and no references has no reference checksum.
        const std::wstring shown = expected.IsNull() && f.kind == 5 ? L"Checksum not available." : Hex(expected);
        EXPECT_EQ(WindowText(*page->GetDlgItem(static_cast<int>(f.id))), shown);
    }
    // The Tavik tables' checksum: that of empty tables, which is not the null checksum.
    EXPECT_TRUE(page->m_bSupportsTavik);
    EXPECT_FALSE(page->m_aOwnChecksums[ChecksumPage::eKindTavik - 1].IsNull());
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_TAVIK)),
              Hex(page->m_aOwnChecksums[ChecksumPage::eKindTavik - 1]));
    // Alone on the console: no other server to list.
    EXPECT_EQ(page->m_tree.GetCount(), 0u);
    // The monitoring record was read: the lamps are lit, not blue.
    EXPECT_NE(page->m_ledDisk.GetColor(), static_cast<UINT>(CLed::eBlue));
    // Searching backwards from position 0 can match at the very start only, so this tests whether
    // the text begins with "Pass ".
    EXPECT_EQ(page->m_strBarText.rfind(L"Pass ", 0), 0u);
}

TEST_F(ServerChecksumPageTest, NullChecksumsCountOnlyOnAnEmptyServer)
{
    // The fixture's server holds the folder "work" and no file: its file data have no
    // checksum, which is no answer while a folder exists.
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    CVDBAdmin admin(connection.get());
    // Makes sure that the server really answers with a null checksum; the "N/A" below is then the
    // page's reading of that answer, not a failed request.
    ASSERT_TRUE(admin.GetServerChecksum(48).IsNull());
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_DATA)), L"N/A");
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_REFERENCES)), L"Checksum not available.");

    // Without the folder the server is empty: the null checksums are its checksums.
    ASSERT_EQ(connection->DeleteFileW(folder, nullptr), 1) << connection->GetLastErrorStr();
    // The page does not follow the deletion by itself. The command is handled before SendMessage
    // returns, but the run it starts still needs the loop.
    page->SendMessage(WM_COMMAND, ChecksumPage::IDC_PB_REFRESH, 0);
    ASSERT_TRUE(WaitIdle(*page));
    // A default CCRC64 is the null checksum. It is now shown in hexadecimal like any other value,
    // where a text stood before.
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_DATA)), Hex(CCRC64()));
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_REFERENCES)), Hex(CCRC64()));
}

TEST_F(ServerChecksumPageTest, OtherServersAreListedAndCompared)
{
    // Logged in before the page opens, so the first run already finds it.
    LogInSecondServer();
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    // Two servers are logged in but one is listed: the page leaves out its own.
    ASSERT_EQ(page->m_tree.GetCount(), 1u);
    HTREEITEM item = page->m_tree.GetRootItem();
    EXPECT_EQ(page->m_tree.GetItemText(item), CKezDbServerBase::GetDisplayName(second.get()));
    // Items at the top carry a server id, while their children carry a kind. Code that reads the
    // item data has to know the level first.
    EXPECT_EQ(page->m_tree.GetItemData(item), secondId);
    // Different content: the total differs.
    EXPECT_EQ(page->m_tree.GetItemState(item, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(ChecksumPage::kOverlayDiffers));

    // The result of Expand does not matter here, since the children are inserted later while the
    // loop runs. The wait that follows decides.
    ASSERT_TRUE(page->m_tree.Expand(item, TVE_EXPAND) || true);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return page->m_tree.GetChildItem(item) != nullptr; }, 5000));
    // The first child may appear before the others, so the texts are collected only once the run
    // is over.
    ASSERT_TRUE(WaitIdle(*page));
    // Bound to the second server: the children show that server's checksums, not those of the
    // page's own.
    CVDBAdmin admin(second.get());
    std::vector<std::wstring> texts;
    std::vector<DWORD_PTR> data;
    for (HTREEITEM child = page->m_tree.GetChildItem(item); child; child = page->m_tree.GetNextSiblingItem(child)) {
        texts.push_back(page->m_tree.GetItemText(child));
        data.push_back(page->m_tree.GetItemData(child));
    }
    // The failed reference checksum is marked as one that cannot be compared.
    EXPECT_EQ(data, (std::vector<DWORD_PTR>{1, 2, 3, 4, ChecksumPage::eKindFailed, ChecksumPage::eKindTavik}));
    // "elsewhere" has no file: no file data or reference checksum while a folder exists.
    ASSERT_TRUE(admin.GetServerChecksum(48).IsNull());
    // The file data item reads "N/A" but keeps kind 4, whereas the reference item without a
    // checksum carries the failed kind.
    const std::vector<std::wstring> expected = {
        L"Total server checksum (" + Hex(admin.GetServerChecksum(0)) + L")",
        L"Folder structure only (" + Hex(admin.GetServerChecksum(16)) + L")",
        L"Folder structure incl. filedata (" + Hex(admin.GetServerChecksum(32)) + L")",
        L"N/A",
        L"Checksum not available.",
        // Both servers' Tavik tables are empty: the same checksum.
        L"Tavik tables (" + Hex(page->m_aOwnChecksums[ChecksumPage::eKindTavik - 1]) + L")",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(ServerChecksumPageTest, AServerLoggingInWhileOpenIsAddedOnce)
{
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_tree.GetCount(), 0u);
    LogInSecondServer();
    // As the main frame tells the sheet.
    sheet->AttachServer(secondId);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return page->m_tree.GetCount() == 1; }, 5000));
    ASSERT_TRUE(WaitIdle(*page));
    // Told again (logged out and in): it is not listed twice, nor is the page's own server.
    sheet->DetachServer(secondId);
    sheet->AttachServer(secondId);
    sheet->AttachServer(serverId);
    // Nothing signals that an item will not be added, so the loop runs for a fixed 400 ms before
    // the count is taken.
    kez::ui::test::RunLoopUntil([] { return false; }, 400);
    EXPECT_EQ(page->m_tree.GetCount(), 1u);

    // Refresh starts over with every logged-in server.
    page->SendMessage(WM_COMMAND, ChecksumPage::IDC_PB_REFRESH, 0);
    // Checked before the loop runs again, while the new run is still pending; the button stays
    // disabled so that no second run can be started on top of it.
    EXPECT_FALSE(page->m_pbRefresh.IsWindowEnabled());
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(page->m_tree.GetCount(), 1u);
}

TEST_F(ServerChecksumPageTest, AServerThatLoggedOutKeepsItsItemButGivesNoChecksums)
{
    LogInSecondServer();
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    HTREEITEM item = page->m_tree.GetRootItem();
    ASSERT_NE(item, nullptr);
    // As the main frame tells the sheet, then the server leaves the registry.
    sheet->DetachServer(secondId);
    // The id and the display name are both still needed for leaving, so the server object itself
    // is kept until TearDown.
    KezServerData::DetachServer(*second, secondId);
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(second.get())));
    EXPECT_EQ(page->m_tree.GetCount(), 1u);

    // The item is kept after the logout and can still be opened; its children then report the
    // failure one by one.
    page->m_tree.Expand(item, TVE_EXPAND);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return page->m_tree.GetChildItem(item) != nullptr; }, 5000));
    ASSERT_TRUE(WaitIdle(*page));
    std::size_t children = 0;
    for (HTREEITEM child = page->m_tree.GetChildItem(item); child; child = page->m_tree.GetNextSiblingItem(child)) {
        ++children;
        EXPECT_EQ(page->m_tree.GetItemText(child), L"N/A");
        EXPECT_EQ(page->m_tree.GetItemData(child), ChecksumPage::eKindFailed);
        EXPECT_EQ(page->m_tree.GetItemState(child, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(ChecksumPage::kOverlayFailed));
    }
    // One fewer than the six children of a server that is still logged in, as seen in
    // OtherServersAreListedAndCompared.
    EXPECT_EQ(children, 5u);

    // Nothing to compare with a server that is gone.
    CRecordingComparison windows;
    SetServerPageWindows(&windows);
    // PrepareContextMenu takes no item; it works on the selection and leaves what it found in
    // m_menuContext for the command that follows.
    page->m_tree.SelectItem(item);
    CMenu menu;
    ASSERT_TRUE(page->PrepareContextMenu(menu));
    EXPECT_EQ(page->m_menuContext.kind, ChecksumPage::eKindFailed);
    EXPECT_NE(menu.GetMenuState(ChecksumPage::ID_OPEN_DIFFERENCES, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Run in spite of the grayed entry: the command has to refuse by itself, not rely on the menu.
    page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES);
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ServerChecksumPageTest, AServerGoneBeforeTheFirstActivationIsNotAsked)
{
    // Opened by hand because OpenPage would activate the page at once, and here the server has to
    // leave between opening and activation.
    serverRow = std::make_unique<CRowFiles>(serverId, kez::shell::ServerObjectUUID(), L"Studio", 0, 0, false);
    sheet = OpenSheet({serverRow.get()}, {EPropertyPage::eServerGeneral, EPropertyPage::eServerChecksum});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get())));
    // Counted just before the activation, so that exactly one message can be put down to it.
    const std::size_t before = boxes.Count();
    sheet->SetActivePage(1);
    auto* page = dynamic_cast<ChecksumPage*>(sheet->GetPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ED_VERSION)), L"N/A");
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_TOTAL)), L"N/A");
    // No run was started, so there is nothing to wait for; the lamps stay blue because no
    // monitoring record was read.
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(page->m_ledHealth.GetColor(), static_cast<UINT>(CLed::eBlue));
}

TEST_F(ServerChecksumPageTest, ContextMenuCommandsReachTheComparison)
{
    LogInSecondServer();
    CRecordingComparison windows;
    SetServerPageWindows(&windows);
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    HTREEITEM item = page->m_tree.GetRootItem();
    ASSERT_NE(item, nullptr);
    page->m_tree.SelectItem(item);
    CMenu menu;
    ASSERT_TRUE(page->PrepareContextMenu(menu));
    EXPECT_EQ(menu.GetMenuState(ChecksumPage::ID_OPEN_DIFFERENCES, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Both servers hold the Tavik tables: their command is there.
    EXPECT_EQ(menu.GetMenuState(ChecksumPage::ID_OPEN_TAVIK_DIFFERENCES, MF_BYCOMMAND) & MF_GRAYED, 0u);
    page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES_EXECUTE);
    // The page's own server goes to the left side and the selected one to the right.
    EXPECT_EQ(windows.servers, std::make_pair(serverId, secondId));
    EXPECT_EQ(windows.tab, 0);
    // On the server item itself the command compares everything, without a choice of types.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"all"});

    struct Case
    {
        std::uint32_t kind;
        int tab;
        std::vector<std::uint16_t> types;
        const char* call;
    };
    // The references case passes the types of the data case plus 22. The Tavik case comes after
    // one that left seven types behind, so its empty list proves that SelectTab was called again.
    const std::vector<Case> cases = {
        {ChecksumPage::eKindStructure, 1, {}, "selected"},
        {ChecksumPage::eKindData, 0, {2, 3, 17, 11, 23, 1}, "selected"},
        {ChecksumPage::eKindReferences, 0, {2, 3, 17, 11, 23, 1, 22}, "selected"},
        {ChecksumPage::eKindTavik, 0, {}, "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        windows.calls.clear();
        // Filled in directly with kind, left and right server, as if the matching child had been
        // selected, so the tree need not be expanded.
        page->m_menuContext = {c.kind, serverId, secondId};
        page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES_EXECUTE);
        EXPECT_EQ(windows.tab, c.tab);
        EXPECT_EQ(windows.types, c.types);
        EXPECT_EQ(windows.calls, std::vector<std::string>{c.call});
    }

    // A running comparison is cancelled only when the user agrees.
    windows.running = true;
    windows.calls.clear();
    page->m_menuContext = {ChecksumPage::eKindServer, serverId, secondId};
    // The answers are used up in order: the first attempt is refused, the second agreed to.
    boxes.QueueAnswers({IDNO, IDYES});
    page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES_EXECUTE);
    EXPECT_TRUE(windows.calls.empty());
    page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES_EXECUTE);
    // A single call both cancels and starts anew; no separate DiffAll follows.
    EXPECT_EQ(windows.calls, std::vector<std::string>{"cancel+start"});
    EXPECT_EQ(boxes.Last().text, L"A server differentiation is already running!\r\nDo you want cancel the current "
                                 L"process to start a new process?");

    // A failed item blocks the differences commands.
    windows.calls.clear();
    page->m_menuContext = {ChecksumPage::eKindFailed, serverId, secondId};
    page->RunContextMenuCommand(ChecksumPage::ID_OPEN_DIFFERENCES);
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ServerChecksumPageTest, WithoutComparisonWindowsTheCommandsAreGrayed)
{
    LogInSecondServer();
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    // No recorder is installed in this case, so the page finds no comparison to offer.
    page->m_tree.SelectItem(page->m_tree.GetRootItem());
    CMenu menu;
    ASSERT_TRUE(page->PrepareContextMenu(menu));
    EXPECT_NE(menu.GetMenuState(ChecksumPage::ID_OPEN_DIFFERENCES, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(menu.GetMenuState(ChecksumPage::ID_OPEN_DIFFERENCES_EXECUTE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The properties command needs no comparison window and stays usable.
    EXPECT_EQ(menu.GetMenuState(ChecksumPage::ID_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

class ServerChecksumPagePlainUserTest : public ServerChecksumPageTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        ServerChecksumPageTest::SetUp();
    }
};

TEST_F(ServerChecksumPagePlainUserTest, APlainUserGetsNoChecksums)
{
    // A second server with an Administrator login is present, which must not help the page of the
    // plain user's server.
    LogInSecondServer();
    // Own server: the plain user's; every field says why.
    ChecksumPage* page = OpenPage(serverId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_TOTAL)), L"Administrator rights needed!");
    EXPECT_EQ(WindowText(*page->GetDlgItem(ChecksumPage::IDC_ST_REFERENCES)), L"Administrator rights needed!");
    // The refusal is not only a matter of the texts: no checksum is stored either.
    EXPECT_TRUE(page->m_aOwnChecksums[0].IsNull());
}

TEST_F(ServerChecksumPagePlainUserTest, AnotherServerOfAPlainUserIsMarked)
{
    LogInSecondServer();
    // The Administrator's server lists the plain user's server as refused.
    ChecksumPage* page = OpenPage(secondId);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_tree.GetCount(), 1u);
    HTREEITEM item = page->m_tree.GetRootItem();
    // The note is appended to the display name with a blank on both sides; the trailing one is
    // part of the comparison.
    EXPECT_EQ(page->m_tree.GetItemText(item),
              CKezDbServerBase::GetDisplayName(connection.get()) + L" (Administrator rights needed!) ");
    EXPECT_EQ(page->m_tree.GetItemState(item, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(ChecksumPage::kOverlayFailed));
}

} // namespace
} // namespace kez::properties::test
