/*
 * Drives the commands of a search result list and checks where their outcome shows: in the context
 * menu, in recorded operation requests, in message boxes, on the clipboard and on the servers
 * themselves. A fake host supplies the list, its window and a server id, which is one server's id
 * or 255 for the combined mode. A test adds rows, sets that id and the selection, and then
 * prepares the menu or sends a command, since both read this state at the time of the call. The
 * fixtures replace application-wide objects in SetUp and put the earlier ones back in TearDown, so
 * a later test finds them as they were.
 */
#include "gui/explore/search/SearchResultCommands.h"

#include "ExploreTestIds.h"
#include "ExploreViewFixture.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/search/SearchResultMenu.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/seams/PropertySheetsSeam.h"
#include "support/NetworkNamingServices.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace rm = kez::search::resultmenu;
using kez::explore::EExploreOperation;
using kez::search::CSearchResultCommands;

using kez::test::explore::kLoginMask;
// As the host's server id this stands for the combined mode, where the list may mix rows of
// several servers and the server has to come from the selected rows. Ids from 1 to 254 count as
// real servers in CFakeHost.
constexpr std::uint16_t kSeveralServers = 255;
using kez::test::explore::kTypeScene;
constexpr const char* kJanePassword = "jane secret";

// What a request carried.
struct SRecordedResultRequest
{
    EExploreOperation operation = EExploreOperation::eCount;
    std::uint16_t serverId = 0;
    CVListCtrl* list = nullptr;
    int firstItem = -1;
    CWnd* parent = nullptr;
    // The deploy case expects 0 here, so the default is a different number and cannot be mistaken
    // for that value.
    std::uint16_t targetServerId = 0xFFFF;
    std::size_t keywords = 0;
};

// Stands in for the real operations and starts nothing. Each request is kept as plain values that
// a test can compare after the command has returned.
class CRecordingResultOperations : public kez::explore::IExploreOperations
{
public:
    // An empty set means that every operation can be started, which is the state each test begins
    // with.
    bool IsAvailable(EExploreOperation operation) override { return !unavailable.count(operation); }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        // The request is only a reference for the length of this call, so its values are copied
        // out. Of the keywords just the number is kept, which lets a caller pass keyword rows from
        // its own stack; the list and parent pointers serve for comparison.
        requests.push_back({request.operation, request.serverId, request.list, request.firstItem, request.parent,
                            request.targetServerId, request.keywords.size()});
        // Reports success, so a command sees its operation as opened and has no failure to tell
        // the user.
        return true;
    }
    std::set<EExploreOperation> unavailable;
    std::vector<SRecordedResultRequest> requests;
};

// The view around the list: its binding, and the servers it was asked to check.
class CFakeHost : public kez::search::ISearchResultCommandsHost
{
public:
    CVListCtrl* GetResultList() override { return list; }
    std::uint16_t GetResultServerId() const override { return serverId; }
    const std::wstring* GetResultServerName() const override
    {
        // A name exists only for a real server id: 0 and 255 give null, which is how the commands
        // can tell that there is no single server. The name itself is fixed by SetUp to Studio's
        // and does not follow serverId.
        return serverId >= 1 && serverId < kSeveralServers ? &serverName : nullptr;
    }
    CWnd* GetResultWindow() override { return window; }
    CVExploreFrame* GetResultExploreFrame() override { return nullptr; }
    bool IsResultIconView() override { return iconView; }
    void SwitchResultView() override { ++switches; }
    // Adds 1 for a menu and 0 for null, so the counter tells how many real menus were handed over.
    void DecorateResultMenu(CMenu* menu) override { decorated += menu != nullptr; }
    CKezDbServer* CheckServerAvailable(std::uint16_t id) override
    {
        // The id is noted before the range check, so a test also sees an id that is then answered
        // with null.
        checked.push_back(id);
        return id >= 1 && id < kSeveralServers ? CKezDbServers::Instance()->GetServer(id) : nullptr;
    }

    CVListCtrl* list = nullptr;
    CWnd* window = nullptr;
    // Starts in the combined mode; a test that wants the server mode has to set one server's id
    // before it prepares a menu or sends a command.
    std::uint16_t serverId = kSeveralServers;
    std::wstring serverName;
    bool iconView = false;
    int switches = 0;
    int decorated = 0;
    std::vector<std::uint16_t> checked;
};

// The servers "Studio" (the administrator logged in) and "Annex" (jane of the group Editors
// logged in), and a list of their rows in a hidden window. Studio's folder "shots" holds a
// sound file and a file without checksum.
class SearchResultCommandsTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        // Both servers have to exist before the logins further down can open them.
        for (const char* name : {"Studio", "Annex"})
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        ASSERT_TRUE(Start());
        {
            // The block limits the administrator's connection to the setup of group and user; it
            // is gone before jane logs in to the same server. Jane belongs to Editors and not to
            // the administrators, which the test of the administrator-only commands relies on.
            CKezDbI admin;
            ASSERT_TRUE(admin.OpenServerAny("Annex", "LOCALHOST", kez::test::kPort));
            ASSERT_TRUE(admin.Login("Administrator", kez::test::kAdminPassword));
            const unsigned editors = CVDBGroupTable(&admin).Add(0, "Editors", 0, true);
            ASSERT_NE(editors, 0u) << admin.GetLastErrorStr();
            ASSERT_NE(CVDBUserTable(&admin).Add("jane", kJanePassword, 0, editors, "Jane", true, 0), 0)
                << admin.GetLastErrorStr();
        }
        studio = LogIn(L"Studio", L"Administrator", kez::test::kAdminPassword);
        ASSERT_TRUE(studio);
        // A login appends the new server's id to frame.attached, so the id has to be read right
        // after its own login. After the second login back() gives Annex's id.
        studioId = frame.attached.back();
        annex = LogIn(L"Annex", L"jane", kJanePassword);
        ASSERT_TRUE(annex);
        annexId = frame.attached.back();
        ASSERT_NE(studioId, annexId);

        // A second, direct session on Studio's engine creates the folder and its files, apart from
        // the connection that the commands use. It stays open until TearDown.
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "search result test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        ASSERT_TRUE(engine->AddContainer(session, CUUID(), "shots", CRowFiles::kTypeFolder, shots, error));
        kez::engine::NewFileRecord sound;
        sound.name = "sound.scn";
        sound.type = kTypeScene;
        sound.size = 5;
        sound.checksum = CCRC64(0x1234, 0x5678);
        // The checksum is left at its default here, and that alone sets this file apart as corrupt
        // for the menu and the remove command.
        kez::engine::NewFileRecord broken;
        broken.name = "broken.scn";
        broken.type = kTypeScene;
        broken.size = 6;
        ASSERT_TRUE(engine->AddFiles(session, shots, {sound, broken}, files, error)) << error.GetText();
        // The ids come in the order of the records passed in: files[0] is the sound file and
        // files[1] the one without checksum. The tests use these indexes directly.
        ASSERT_EQ(files.size(), 2u);

        // The clipboard outlives a single test, so content left by an earlier one has to go before
        // a test asks what a command put there.
        ClipboardUtility::EmptyClipboard();
        // The recorder is a member of this fixture, so the earlier object must be kept and put
        // back in TearDown; otherwise a pointer to a destroyed recorder would stay installed.
        previousOperations = kez::explore::SetExploreOperations(&operations);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Results", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA,
                                CRect(0, 0, 400, 300), &parent, 1006));
        list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
        // A list selects cells, so it needs a column.
        const KezAD::ADTexterBase texter;
        const KezAD::ADLesserBase lesser;
        list.SetColumns({{CRowFiles::eColName,
                          SVListCtrlColumn(CRowFiles::eColName, L"Name", 160, SVListCtrlColumn::kAlignLeft, false,
                                           SVListCtrlColumnADInfo(texter, KezAD::ADTexterNullGlobalDefault(), L"N/A"),
                                           SVListCtrlColumnNullInfo(lesser, KezAD::ADLesserNullGlobalDefault()), false,
                                           0xEFEFEF, false, 0xF7F7F7, true, true, true)}});
        list.DisplayColumns({CRowFiles::eColName}, false);
        // The host borrows these pointers and owns neither window. Its server id is left at the
        // combined mode.
        host.list = &list;
        host.window = &parent;
        host.serverName = CKezDbServerBase::GetDisplayName(studio.get());
    }

    void TearDown() override
    {
        // The list is a child of the parent window, so it is destroyed first. TearDown also runs
        // after a SetUp that stopped halfway, which is why the servers, the engine and the session
        // are tested for null below.
        list.DestroyWindow();
        parent.DestroyWindow();
        kez::explore::SetExploreOperations(previousOperations);
        // The servers leave the registry while their objects still live, because the display name
        // is read from the object and the registry was given only a raw pointer.
        for (auto* server : {&studio, &annex})
            if (*server)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server->get()));
        if (engine && session)
            engine->CloseSession(session, true);
        engine.reset();
        ShellAppTest::TearDown();
        // The connections are freed last, after the application has been taken down, so nothing
        // there is left with a pointer to a freed server.
        studio.reset();
        annex.reset();
    }

    // Opens a connection, logs the user in and makes the server known to the application, in that
    // order; the first step that fails ends the chain and gives null. The caller owns the result,
    // while the application gets a plain pointer, so the object must be unregistered before it is
    // freed.
    std::unique_ptr<CKezDbServer> LogIn(const wchar_t* name, const wchar_t* userName, const char* password,
                                        const wchar_t* host = L"localhost")
    {
        auto connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        // The password is widened character by character, which is right for plain ASCII text such
        // as the passwords used here.
        const std::string text(password);
        if (!connection->OpenServerAny(name, host, kez::test::kPort) ||
            !connection->DoLogin(userName, std::wstring(text.begin(), text.end())) ||
            !app->AddToAvailableServers(connection.get(), false))
            return nullptr;
        return connection;
    }

    // Appends a row; its index.
    int AddRow(std::uint16_t serverId, const std::wstring& name, unsigned short type, const CUUID& uuid = CUUID())
    {
        // Without an id the row gets a made-up one that no server knows, which is enough for tests
        // that look only at menus and requests. Tests that need the server's own data for the
        // object pass the id of a real file or folder.
        const CUUID id = uuid.IsNull() ? NextUuid() : uuid;
        list.AddRow(new CRowFilesForVListCtrlIIS(serverId, id.GetGUID(), name, type, 1, false));
        // The new row is the last one, so its index is the count less one: the third row added
        // gets index 2.
        return list.GetItemCount() - 1;
    }
    // Builds distinct ids from a fixed first byte and a counter in the last one. The first byte
    // keeps an id from being null, also when the counter wraps to 0 after 255 calls; the 257th
    // call would repeat the first id. Each test has a new fixture, so counting starts again at 1.
    CUUID NextUuid()
    {
        std::array<std::uint8_t, 16> bytes{};
        bytes[0] = 0x5A;
        bytes[15] = ++uuidCounter;
        return CUUID::FromBytes(bytes);
    }
    void Select(const std::vector<int>& items)
    {
        // The old selection is dropped first, so afterwards exactly the given rows are selected,
        // and an empty vector leaves none.
        list.DeselectAllRows();
        for (int item : items)
            list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }

    // The menu as the commands prepare it for the current state.
    struct SMenu
    {
        // The popup is a part of this menu and is lost with it, so the two are kept together and
        // handed out as one object.
        CMenu menu;
        CMenu* popup = nullptr;
        // GetMenuState answers 0xFFFFFFFF for an id that the menu does not hold.
        bool Has(UINT id) const { return popup->GetMenuState(id, MF_BYCOMMAND) != 0xFFFFFFFF; }
        bool Enabled(UINT id) const
        {
            const UINT state = popup->GetMenuState(id, MF_BYCOMMAND);
            // An entry that is missing counts as not enabled, so a test that must tell a missing
            // entry from a grey one asks Has as well.
            return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0;
        }
        bool Checked(UINT id) const { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
        bool DeployTaskEnabled() const
        {
            return (popup->GetMenuState(rm::kPositionCreateDeployTask, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
        }
    };
    // Loads a new menu on each call and lets the commands adapt it to the host's state and the
    // selection of that moment. Changes made for one state therefore cannot leak into the next
    // check, but a menu prepared earlier does not follow later changes.
    std::unique_ptr<SMenu> Prepare()
    {
        rm::RegisterContextMenu();
        auto menu = std::make_unique<SMenu>();
        // ASSERT macros cannot be used in a function that returns a value, so a failure here is
        // noted and the code goes on; the null check below then keeps the commands from a missing
        // popup.
        EXPECT_TRUE(menu->menu.LoadMenu(rm::kMenuResource));
        menu->popup = menu->menu.GetSubMenu(0);
        EXPECT_NE(menu->popup, nullptr);
        if (menu->popup)
            commands.PrepareContextMenuForLcSearchResult(*menu->popup);
        return menu;
    }

    kez::test::TestServerRoot root{"naming"};
    std::unique_ptr<CKezDbServer> studio;
    std::unique_ptr<CKezDbServer> annex;
    std::uint16_t studioId = 0;
    std::uint16_t annexId = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    CUUID shots;
    std::vector<CUUID> files;
    std::uint8_t uuidCounter = 0;
    CRecordingResultOperations operations;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    CWnd parent;
    CVListCtrl list;
    CFakeHost host;
    // Bound to the host by reference, so the host has to be declared before it and live at least
    // as long.
    CSearchResultCommands commands{host};
};

// Entries that need a selection from a single server but take any kind of object: a folder
// together with a project still enables them.
constexpr UINT kGroupA[] = {
    rm::kLink,      rm::kDuplicate,         rm::kDeploy,          rm::kDelete,        rm::kSetOwner,
    rm::kSetAccess, rm::kSetExpirationDate, rm::kSetCreationDate, rm::kCompressImages};
// Entries that need files as well as a single server. The selection of a folder and a project
// turns these off while the first group stays on.
constexpr UINT kGroupB[] = {rm::kAddKeywords, rm::kRemoveKeywords, rm::kResave, rm::kReplaceReferences,
                            rm::kCheckIn,     rm::kCheckOut,       rm::kLock,   rm::kUnlock,
                            rm::kRestore};

// Walks through selections in both modes and compares the menu's entries with a table. For
// example, {a, x} in the combined mode spans two servers, so both groups and the single-object
// entries are off, while {x} alone turns all of them on for Annex.
TEST_F(SearchResultCommandsTest, EntriesFollowTheSelectionAndItsServers)
{
    const int a = AddRow(studioId, L"a.scn", kTypeScene);
    const int b = AddRow(studioId, L"b.scn", kTypeScene);
    const int folder = AddRow(studioId, L"folder", CRowFiles::kTypeFolder);
    const int project = AddRow(studioId, L"project", CRowFiles::kTypeProject);
    const int x = AddRow(annexId, L"x.scn", kTypeScene);

    struct SCase
    {
        const char* what;
        std::uint16_t mode; // the view's server id
        std::vector<int> selection;
        bool groupA;
        bool groupB;
        bool single; // open in explorer and properties
    };
    const std::uint16_t combined = kSeveralServers;
    const SCase cases[] = {
        {"nothing selected", studioId, {}, false, false, false},
        {"nothing selected, combined", combined, {}, false, false, false},
        {"one file", studioId, {a}, true, true, true},
        {"two files of one server, combined", combined, {a, b}, true, true, false},
        {"files of two servers, combined", combined, {a, x}, false, false, false},
        {"a folder and a project", studioId, {folder, project}, true, false, false},
        {"one folder, combined", combined, {folder}, true, false, true},
        {"one file of the other server, combined", combined, {x}, true, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.serverId = c.mode;
        Select(c.selection);
        const auto menu = Prepare();
        EXPECT_TRUE(menu->Enabled(rm::kShowAsIcons));
        for (UINT id : kGroupA)
            EXPECT_EQ(menu->Enabled(id), c.groupA) << id;
        for (UINT id : kGroupB)
            EXPECT_EQ(menu->Enabled(id), c.groupB) << id;
        EXPECT_EQ(menu->Enabled(rm::kOpenInExplorer), c.single);
        EXPECT_EQ(menu->Enabled(rm::kProperties), c.single);
        // This entry depends only on something being selected. It is on even for the files of two
        // servers, where both groups above are off.
        EXPECT_EQ(menu->Enabled(rm::kDeployTaskOfSelection), !c.selection.empty());
        EXPECT_TRUE(menu->Enabled(rm::kDeployTaskOfCriteria));
        // Both servers are on the local host, where no deploy task is made.
        EXPECT_FALSE(menu->DeployTaskEnabled());
        EXPECT_FALSE(menu->Has(rm::kRemoveCorrupt));
        EXPECT_EQ(menu->popup->GetDefaultItem(0), rm::kProperties);
    }
    // One menu is prepared for each case, so the host must have been asked exactly as often as
    // there are cases, not twice for any menu.
    EXPECT_EQ(host.decorated, static_cast<int>(std::size(cases)));
}

TEST_F(SearchResultCommandsTest, TheIconViewAndWhatThisVersionCannotStartShowInTheMenu)
{
    Select({AddRow(studioId, L"a.scn", kTypeScene)});
    host.serverId = studioId;
    EXPECT_FALSE(Prepare()->Checked(rm::kShowAsIcons));
    host.iconView = true;
    // Both operations would be possible for this selection, so a grey entry can only come from
    // this set. Unlock is not in it and shows that the other entries are left alone.
    operations.unavailable = {EExploreOperation::eLock, EExploreOperation::eDeployDirectCopy};
    const auto menu = Prepare();
    EXPECT_TRUE(menu->Checked(rm::kShowAsIcons));
    EXPECT_FALSE(menu->Enabled(rm::kLock));
    EXPECT_FALSE(menu->Enabled(rm::kDeploy));
    EXPECT_TRUE(menu->Enabled(rm::kUnlock));

    commands.OnPopupSearchResult(rm::kShowAsIcons);
    EXPECT_EQ(host.switches, 1);
}

TEST_F(SearchResultCommandsTest, DeployNeedsTwoLoggedInServers)
{
    host.serverId = studioId;
    Select({AddRow(studioId, L"a.scn", kTypeScene)});
    EXPECT_TRUE(Prepare()->Enabled(rm::kDeploy));

    // The name is read from the connection, so unregistering comes before the reset. TearDown
    // skips the server afterwards because the pointer is null.
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(annex.get())));
    annex.reset();
    EXPECT_FALSE(Prepare()->Enabled(rm::kDeploy));
    // Ctrl+D reaches the command without the menu.
    commands.OnPopupSearchResult(rm::kDeploy);
    // The command checks the number of servers by itself and does not lean on the grey menu entry.
    EXPECT_TRUE(operations.requests.empty());
}

// Sends each command in both modes and compares the single request it makes with a table. Four
// commands take the application's main window as parent; the others take the result window.
TEST_F(SearchResultCommandsTest, EachCommandOpensItsOperationForTheSelection)
{
    // This row stays unselected, so the first selected row has index 1. A command that passed 0
    // instead of the real start of the selection would fail the check.
    AddRow(studioId, L"a.scn", kTypeScene);
    const int b = AddRow(studioId, L"b.scn", kTypeScene);
    const int c2 = AddRow(studioId, L"c.scn", kTypeScene);
    CWnd* main = AfxGetMainWnd();
    struct SCase
    {
        UINT command;
        EExploreOperation operation;
        bool mainWindowParent;
    };
    const SCase cases[] = {
        {rm::kDeploy, EExploreOperation::eDeployDirectCopy, false},
        {rm::kSetOwner, EExploreOperation::eSetOwner, false},
        {rm::kSetAccess, EExploreOperation::eSetAccess, false},
        {rm::kAddKeywords, EExploreOperation::eAssignKeywords, false},
        {rm::kRemoveKeywords, EExploreOperation::eUnassignKeywords, false},
        {rm::kReplaceReferences, EExploreOperation::eReplaceReferences, false},
        {rm::kCheckIn, EExploreOperation::eCheckIn, false},
        {rm::kCheckOut, EExploreOperation::eCheckOut, false},
        {rm::kLock, EExploreOperation::eLock, false},
        {rm::kUnlock, EExploreOperation::eUnlock, false},
        {rm::kRestore, EExploreOperation::eRestore, false},
        {rm::kDelete, EExploreOperation::eDelete, false},
        {rm::kSetExpirationDate, EExploreOperation::eSetExpirationDate, true},
        {rm::kCompressImages, EExploreOperation::eCompressImages, true},
        {rm::kSetCreationDate, EExploreOperation::eSetCreationDate, true},
        {rm::kResave, EExploreOperation::eResave, true},
    };
    // In the combined mode the host gives 255, yet the request must still name Studio: the id then
    // has to come from the selected rows.
    for (const std::uint16_t mode : {studioId, kSeveralServers}) {
        host.serverId = mode;
        Select({b, c2});
        for (const SCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", command " << c.command);
            // Emptied for each command, so that the count of 1 below belongs to this command
            // alone.
            operations.requests.clear();
            commands.OnPopupSearchResult(c.command);
            ASSERT_EQ(operations.requests.size(), 1u);
            const SRecordedResultRequest& request = operations.requests[0];
            EXPECT_EQ(request.operation, c.operation);
            EXPECT_EQ(request.serverId, studioId);
            EXPECT_EQ(request.list, &list);
            EXPECT_EQ(request.firstItem, b);
            EXPECT_EQ(request.parent, c.mainWindowParent ? main : &parent);
            // The command names no target server and leaves the field at 0.
            if (c.operation == EExploreOperation::eDeployDirectCopy) {
                EXPECT_EQ(request.targetServerId, 0);
            }
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    // Without a selection, or with the selection on two servers, nothing opens.
    const int x = AddRow(annexId, L"x.scn", kTypeScene);
    operations.requests.clear();
    host.serverId = kSeveralServers;
    // The first selection is empty and the second has one row of Studio and one of Annex. Both
    // must end silently, with neither a request nor a message box.
    for (const std::vector<int>& selection : {std::vector<int>{}, std::vector<int>{b, x}}) {
        Select(selection);
        for (const SCase& c : cases)
            commands.OnPopupSearchResult(c.command);
        // The Delete key's path.
        commands.DoDelete(selection.empty() ? -1 : b);
    }
    EXPECT_TRUE(operations.requests.empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SearchResultCommandsTest, WithoutAnInstalledWorkerTheUserIsToldSo)
{
    host.serverId = studioId;
    Select({AddRow(studioId, L"a.scn", kTypeScene)});
    operations.unavailable = {EExploreOperation::eCheckIn};
    // Sent directly, past the menu where the entry would be grey. The user gets a message in place
    // of the operation, unlike with an unsuitable selection, which is passed over in silence.
    commands.OnPopupSearchResult(rm::kCheckIn);
    EXPECT_TRUE(operations.requests.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kez::explore::GetNotAvailableText(EExploreOperation::eCheckIn));
}

TEST_F(SearchResultCommandsTest, DroppedKeywordsGoToTheSelectionWithoutAStartIndex)
{
    host.serverId = kSeveralServers;
    const int x = AddRow(annexId, L"x.scn", kTypeScene);
    Select({x});
    CRowKeyword keyword(7);
    // The -1 means that no row was given as start. It is passed on as it is, and the server comes
    // from the selected row, here Annex.
    commands.DoAssignKeywords(-1, {&keyword});
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eAssignKeywords);
    EXPECT_EQ(operations.requests[0].serverId, annexId);
    EXPECT_EQ(operations.requests[0].firstItem, -1);
    EXPECT_EQ(operations.requests[0].keywords, 1u);
    // Without keywords a start index is needed.
    commands.DoAssignKeywords(-1, {});
    // Still 1, the request from the first call: the second call made none.
    EXPECT_EQ(operations.requests.size(), 1u);
}

// On Annex the user is jane, who is no administrator. The two commands must stop with a message
// naming the command before any request is made.
TEST_F(SearchResultCommandsTest, ReplacingReferencesAndRestoringNeedAnAdministrator)
{
    host.serverId = kSeveralServers;
    Select({AddRow(annexId, L"x.scn", kTypeScene)});
    struct SCase
    {
        UINT command;
        const wchar_t* text;
    };
    for (const SCase& c :
         {SCase{rm::kReplaceReferences,
                L"You have to log on as an Administrator to be able to use 'Replace references'!"},
          SCase{rm::kRestore, L"You have to log on as an Administrator to be able to use 'Restore'!"}}) {
        SCOPED_TRACE(c.command);
        // Cleared for each command, so the count of 1 covers only the box of this one.
        boxes.Clear();
        commands.OnPopupSearchResult(c.command);
        EXPECT_TRUE(operations.requests.empty());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        EXPECT_EQ(boxes.Last().type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    }
    // Other commands are open to jane.
    commands.OnPopupSearchResult(rm::kCheckOut);
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].serverId, annexId);
}

// These two commands place the rows on the clipboard and open no operation. Each is sent first in
// the combined mode, where the clipboard must stay empty, and then with Studio as the one server.
TEST_F(SearchResultCommandsTest, LinkAndDuplicatePutTheSelectionOnTheClipboardInServerModeOnly)
{
    const int a = AddRow(studioId, L"a.scn", kTypeScene);
    const int b = AddRow(studioId, L"b.scn", kTypeScene);
    struct SCase
    {
        UINT command;
        DWORD header;
    };
    for (const SCase& c : {SCase{rm::kLink, ClipboardUtility::kOperationLink},
                           SCase{rm::kDuplicate, ClipboardUtility::kOperationDuplicate}}) {
        SCOPED_TRACE(c.command);
        host.serverId = kSeveralServers;
        Select({a, b});
        ClipboardUtility::EmptyClipboard();
        commands.OnPopupSearchResult(c.command);
        EXPECT_FALSE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));

        // Only the mode changes here and the selection stays the same, so the different outcome is
        // due to the mode alone.
        host.serverId = studioId;
        commands.OnPopupSearchResult(c.command);
        COleDataObject data;
        ClipboardUtility::CClipboardKezFiles pasted;
        ASSERT_TRUE(ClipboardUtility::ReadFromClipboard(data, pasted, true));
        EXPECT_EQ(pasted.GetOperationCode(), c.header);
        EXPECT_EQ(pasted.GetSourceText(), host.serverName);
        EXPECT_EQ(pasted.GetRows().size(), 2u);
    }
    EXPECT_TRUE(operations.requests.empty());
}

TEST_F(SearchResultCommandsTest, RemoveCorruptIsOfferedForOneFileWithoutChecksum)
{
    host.serverId = studioId;
    // These rows carry the ids of the real objects on Studio, since whether a checksum is missing
    // can be learned only from the server. Made-up ids would not do here.
    const int sound = AddRow(studioId, L"sound.scn", kTypeScene, files[0]);
    const int broken = AddRow(studioId, L"broken.scn", kTypeScene, files[1]);
    const int folder = AddRow(studioId, L"shots", CRowFiles::kTypeFolder, shots);
    struct SCase
    {
        const char* what;
        std::vector<int> selection;
        bool offered;
    };
    // The entry is offered only when exactly one file is selected and it has no checksum. With
    // {broken, sound} the corrupt file is part of the selection and the entry is still left out.
    for (const SCase& c : {SCase{"the file without checksum", {broken}, true}, SCase{"a sound file", {sound}, false},
                           SCase{"a folder", {folder}, false}, SCase{"two files", {broken, sound}, false}}) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        EXPECT_EQ(Prepare()->Has(rm::kRemoveCorrupt), c.offered);
    }
    // The checksums were read from the server.
    const auto* soundRow = dynamic_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(sound)));
    ASSERT_NE(soundRow, nullptr);
    // AddRow gave the row no checksum, so this value can only have reached it while the menus were
    // prepared.
    EXPECT_EQ(soundRow->GetChecksum(), CCRC64(0x1234, 0x5678));

    // The command removes nothing sound, and asks nothing.
    Select({sound});
    commands.OnPopupSearchResult(rm::kRemoveCorrupt);
    EXPECT_TRUE(boxes.Boxes().empty());
    // GetTypeEx gives 0 for an object that the server does not have; any other value shows that
    // the file is still there.
    EXPECT_NE(studio->GetTypeEx(files[0]), 0);
}

TEST_F(SearchResultCommandsTest, RemovingACorruptFileAsksAndTellsTheOutcome)
{
    host.serverId = studioId;
    const int broken = AddRow(studioId, L"broken.scn", kTypeScene, files[1]);
    const int gone = AddRow(studioId, L"gone.scn", kTypeScene);
    // The answers are used in the order of the boxes: No to the first question, Yes to the second,
    // OK to the success message and Yes to the third question. The failure message at the end has
    // no queued answer.
    boxes.QueueAnswers({IDNO, IDYES, IDOK, IDYES});
    Select({broken});
    commands.OnPopupSearchResult(rm::kRemoveCorrupt);
    EXPECT_NE(studio->GetTypeEx(files[1]), 0);
    commands.OnPopupSearchResult(rm::kRemoveCorrupt);
    EXPECT_EQ(studio->GetTypeEx(files[1]), 0);
    // An object the server does not have cannot be removed.
    Select({gone});
    // This row has a made-up id that Studio does not know, so the removal fails after the Yes. The
    // function is called directly with the row's index, not through the command.
    commands.DoForcedRemoveCorruptFile(gone);

    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 5u);
    // Boxes 0, 1 and 3 are the questions, each with No as the default button; 2 and 4 tell the
    // outcome.
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_EQ(shown[i].text, L"Are you really sure you want to remove this corrupt file from the database?");
        EXPECT_EQ(shown[i].type & (MB_TYPEMASK | MB_DEFMASK | MB_ICONMASK),
                  static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));
    }
    EXPECT_EQ(shown[2].text, L"The corrupt file has been successfully removed from the database!");
    EXPECT_EQ(shown[2].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(shown[4].text, L"Sorry,\nthe corrupt file could not be removed from the database!");
    EXPECT_EQ(shown[4].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The row stays until the server's notice arrives.
    EXPECT_EQ(list.GetItemCount(), 2);
}

// Both ways to a deploy task are tried on Studio, which runs on the local host. Each must end
// without a request and without a message.
TEST_F(SearchResultCommandsTest, DeployTasksAreNotMadeForServersOnTheLocalHost)
{
    host.serverId = studioId;
    commands.OnPopupSearchResult(rm::kDeployTaskOfCriteria);
    Select({AddRow(studioId, L"a.scn", kTypeScene)});
    commands.OnPopupSearchResult(rm::kDeployTaskOfSelection);
    EXPECT_TRUE(operations.requests.empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Two more servers, "Depot" and "Vault", on the host pc07, where deploy tasks can be made.
class SearchResultDeployTaskTest : public SearchResultCommandsTest
{
protected:
    void SetUp() override
    {
        SearchResultCommandsTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code would go on with servers that were never set up.
        if (HasFatalFailure())
            return;
        CVDBConstants::DBERROR error;
        for (const char* name : {"Depot", "Vault"})
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"pc07", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        // The host name has to be served before the logins below, which open the servers by that
        // name.
        network.Serve("pc07");
        for (auto [server, name] : {std::pair{&depot, L"Depot"}, std::pair{&vault, L"Vault"}}) {
            *server = LogIn(name, L"Administrator", kez::test::kAdminPassword, L"pc07");
            ASSERT_TRUE(*server);
        }
        // The logins append their ids in order, Studio, Annex, Depot, Vault, so the last but one
        // is Depot's.
        depotId = frame.attached[frame.attached.size() - 2];
        // Makes sure that a deploy task is possible for Depot at all; otherwise the tests below
        // would fail for a reason of the setup and not of the commands.
        ASSERT_TRUE(CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(depotId, true));
    }
    void TearDown() override
    {
        // These two servers go first, each unregistered before it is freed, because the base
        // TearDown takes down the application that holds the registry.
        for (auto* server : {&depot, &vault})
            if (*server) {
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server->get()));
                server->reset();
            }
        SearchResultCommandsTest::TearDown();
    }

    kez::test::NetworkNamingServices network;
    std::unique_ptr<CKezDbServer> depot;
    std::unique_ptr<CKezDbServer> vault;
    std::uint16_t depotId = 0;
};

TEST_F(SearchResultDeployTaskTest, TheCriteriaNeedNoSelectionInServerMode)
{
    host.serverId = depotId;
    const auto menu = Prepare();
    EXPECT_TRUE(menu->DeployTaskEnabled());
    EXPECT_FALSE(menu->Enabled(rm::kDeployTaskOfSelection));
    EXPECT_TRUE(menu->Enabled(rm::kDeployTaskOfCriteria));

    // Without a search form to read the criteria from, the user is told that it is not available.
    commands.OnPopupSearchResult(rm::kDeployTaskOfCriteria);
    EXPECT_TRUE(operations.requests.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kez::explore::GetNotAvailableText(EExploreOperation::eDeployTask));
    // The command had the host check exactly one server, and only once, before it gave its
    // message.
    EXPECT_EQ(host.checked, std::vector<std::uint16_t>{depotId});

    // In combined mode the criteria need a selection on one server.
    boxes.Clear();
    // With nothing selected the combined mode offers no server to make the task for, so the
    // command ends without even a message.
    host.serverId = kSeveralServers;
    EXPECT_FALSE(Prepare()->DeployTaskEnabled());
    commands.OnPopupSearchResult(rm::kDeployTaskOfCriteria);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SearchResultDeployTaskTest, TheSelectedObjectsGoToTheDeployTask)
{
    AddRow(depotId, L"a.scn", kTypeScene);
    const int b = AddRow(depotId, L"b.scn", kTypeScene);
    const int x = AddRow(annexId, L"x.scn", kTypeScene);
    // The host names no single server here, so Depot's id in the request must come from the
    // selected row. Row a stays unselected, which makes the expected first index 1.
    host.serverId = kSeveralServers;
    Select({b});
    EXPECT_TRUE(Prepare()->DeployTaskEnabled());
    commands.OnPopupSearchResult(rm::kDeployTaskOfSelection);
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eDeployTask);
    EXPECT_EQ(operations.requests[0].serverId, depotId);
    EXPECT_EQ(operations.requests[0].firstItem, b);
    EXPECT_EQ(operations.requests[0].parent, &parent);

    // Rows of two servers make no task.
    Select({b, x});
    EXPECT_FALSE(Prepare()->DeployTaskEnabled());
    commands.OnPopupSearchResult(rm::kDeployTaskOfSelection);
    EXPECT_EQ(operations.requests.size(), 1u);
}

// Records the sheets asked for and makes none.
class CRecordingPropertySheets : public IPropertySheets
{
public:
    IPropertySheetWindow* NewSheet(CWnd* pParent, const std::wstring& title, const std::vector<CRowFiles*>& rows,
                                   std::uint32_t) override
    {
        parents.push_back(pParent);
        titles.push_back(title);
        counts.push_back(rows.size());
        // Null stands for no sheet, so the command has to manage without a window and nothing
        // appears on the screen.
        return nullptr;
    }
    bool DoesAtLeastOneDuplicateExist(const CRowFiles&) override { return false; }
    // The three vectors grow together: the entries at one index belong to the same call.
    std::vector<CWnd*> parents;
    std::vector<std::wstring> titles;
    std::vector<std::size_t> counts;
};

// The application's main frame with its explorer, the file "a.scn" in the folder "shots", and
// a result list beside it.
class SearchResultExplorerTest : public kez::test::ExploreViewFixture
{
protected:
    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        shots = AddContainer(CUUID(), "shots", CRowFiles::kTypeFolder);
        AddContainer(CUUID(), "other", CRowFiles::kTypeFolder);
        file = AddFiles(shots, {File("a.scn", kTypeScene, 5)}).front();
        previousSheets = kez::shell::SetPropertySheets(&sheets);
        // The commands reach the explorer and the properties through the application's main window.
        previousMainWindow = app->m_pMainWnd;
        // The earlier main window is saved just before, because the application lives in the base
        // fixture and must get its own window back in TearDown.
        app->m_pMainWnd = mainFrame;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Results", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA,
                                CRect(0, 0, 400, 300), &parent, 1006));
        const KezAD::ADTexterBase texter;
        const KezAD::ADLesserBase lesser;
        list.SetColumns({{CRowFiles::eColName,
                          SVListCtrlColumn(CRowFiles::eColName, L"Name", 160, SVListCtrlColumn::kAlignLeft, false,
                                           SVListCtrlColumnADInfo(texter, KezAD::ADTexterNullGlobalDefault(), L"N/A"),
                                           SVListCtrlColumnNullInfo(lesser, KezAD::ADLesserNullGlobalDefault()), false,
                                           0xEFEFEF, false, 0xF7F7F7, true, true, true)}});
        list.DisplayColumns({CRowFiles::eColName}, false);
        list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
        // The row carries the id of the file that was really added, so the explorer can find it on
        // the server. It is the first row, hence the index 0 in the selection below.
        list.AddRow(new CRowFilesForVListCtrlIIS(serverId, file.GetGUID(), L"a.scn", kTypeScene, 5, false));
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        host.list = &list;
        host.window = &parent;
        // In the combined mode the commands must take the server from the row, so both tests below
        // also check that way.
        host.serverId = kSeveralServers;
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
        kez::shell::SetPropertySheets(previousSheets);
        // The application may be missing when SetUp stopped early. The window is put back before
        // the base fixture takes the main frame down.
        if (app)
            app->m_pMainWnd = previousMainWindow;
        ExploreViewFixture::TearDown();
    }

    CUUID shots;
    CUUID file;
    CRecordingPropertySheets sheets;
    IPropertySheets* previousSheets = nullptr;
    CWnd* previousMainWindow = nullptr;
    CWnd parent;
    CVListCtrl list;
    CFakeHost host;
    CSearchResultCommands commands{host};
};

TEST_F(SearchResultExplorerTest, OpenInExplorerShowsTheFileInItsFolder)
{
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->AttachServer(serverId, false));
    CVExploreDockablePaneServersAndFolders* pane = CVExploreFrame::GetPaneServersAndFolders(explore);
    ASSERT_NE(pane, nullptr);
    // Hides the pane first, so that its being visible at the end shows that the command brought it
    // back.
    pane->ShowPane(FALSE, FALSE, FALSE);
    commands.OnPopupSearchResult(rm::kOpenInExplorer);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            // The explorer loads the folder in steps that need idle time, so the loop gives it
            // some on each pass. It ends once loading is over, the tree stands on the folder and
            // one row is selected; checking earlier could meet a half-filled list.
            app->OnIdle(0);
            return !view->IsLoading() && tree->GetCurrentFolder() == shots &&
                   view->GetListCtrl().GetSelectedCount() == 1;
        },
        20000));
    EXPECT_EQ(tree->GetCurrentServer(), serverId);
    // The wait above ended with exactly one selected row, so the search from -1 finds that row and
    // no other.
    const auto* selected = dynamic_cast<const CRowFiles*>(
        view->GetListCtrl().GetRowAt(static_cast<std::uint64_t>(view->GetListCtrl().GetNextItem(-1, LVNI_SELECTED))));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetUUID(), file);
    EXPECT_TRUE(pane->IsVisible());
}

TEST_F(SearchResultExplorerTest, PropertiesShowTheRowWithTheViewAsParent)
{
    commands.OnPopupSearchResult(rm::kProperties);
    // Exactly one sheet must have been asked for; the assertion also guards the reads at index 0
    // below.
    ASSERT_EQ(sheets.titles.size(), 1u);
    // The parent is the window around the result list and not the application's main frame,
    // although the fixture has made that frame the main window.
    EXPECT_EQ(sheets.parents[0], &parent);
    EXPECT_EQ(sheets.counts[0], 1u);
    EXPECT_NE(sheets.titles[0].find(L"'a.scn'"), std::wstring::npos);
}

} // namespace
