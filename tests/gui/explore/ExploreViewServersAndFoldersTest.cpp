/*
 * Drives the explore tree in a real window against a running test server and checks what it shows,
 * what it keeps in its index and what it passes to the panes beside it. A recording subclass takes
 * the place of the list and the add-ons pane, so a test reads the calls the tree made. The fixture
 * gives the tree one logged-in connection and uses a second session to alter the server, as
 * another console would. Notifications are handed on in idle passes, so a test that expects one
 * waits through WaitFor or Settle, and one that must not see any runs no idle pass. The health
 * tests send check results to the tree and step its blink timer by hand, except for one that runs
 * real threads.
 */
#include "gui/explore/tree/ExploreViewServersAndFolders.h"

#include "ExploreTestIds.h"
#include "gui/explore/tree/ExploreTreeSeams.h"
#include "gui/explore/tree/VCheckServerHealthThread.h"

#include "base/platform/engine/core/DiskSpace.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;

using kez::test::explore::kLoginMask;
// The longest a test waits for a notification, in milliseconds. It is a limit for slow machines,
// not a pause: WaitFor ends as soon as its condition holds.
constexpr int kNotifyWaitMs = 20000;

// The tree with the list's side recorded.
class CRecordingTree : public CVExploreViewServersAndFolders
{
public:
    // The arguments of one load the tree asked of the list. The recorder fills it by position from
    // a braced list, so the order of the fields has to stay that of the parameters of
    // LoadContainerInList.
    struct SLoad
    {
        std::uint16_t serverId;
        CUUID folder;
        bool plainFolder;
        CUUID objectToSelect;
    };
    std::vector<SLoad> loads;
    std::vector<std::uint16_t> cleared;
    // Objects the tree asked the list to select without loading anything. The object that goes
    // along with a load is kept in SLoad::objectToSelect instead, so the two ways can be told
    // apart.
    std::vector<CUUID> selectedInList;
    // How often the children of each parent were fetched. Reading a missing key with the index
    // operator would insert it with 0, so a test that wants "never fetched" asks count() first.
    std::map<CUUID, int> enumerations;
    // What reached the add-ons pane: the rows shown and the objects reported gone.
    std::vector<CUUID> shownInAddOns;
    std::vector<std::pair<std::uint16_t, CUUID>> removedFromAddOns;
    // Set to false, it makes the add-ons call fail as if there were no frame to show the row in.
    bool hasExploreFrame = true;

protected:
    bool ShowRowInAddOnsPane(const CRowFiles& row) override
    {
        // A refused row is not recorded, so shownInAddOns holds just the rows that were taken.
        if (hasExploreFrame)
            shownInAddOns.push_back(row.GetUUID());
        return hasExploreFrame;
    }
    void RemoveFromAddOnsPane(std::uint16_t serverId, const CUUID& uuid) override
    {
        removedFromAddOns.emplace_back(serverId, uuid);
    }
    bool LoadContainerInList(std::uint16_t serverId, const CUUID& folder, bool plainFolder,
                             const CUUID& objectToSelect) override
    {
        loads.push_back({serverId, folder, plainFolder, objectToSelect});
        // The load is accepted at once and nothing is read, so the tree's selection logic runs to
        // its end without a list window.
        return true;
    }
    void ClearServerInList(std::uint16_t serverId) override { cleared.push_back(serverId); }
    bool SelectObjectInList(const CUUID& object) override
    {
        selectedInList.push_back(object);
        return true;
    }
    int EnumChildren(CKezDbI& session, const CUUID& parent, std::uint16_t serverId,
                     std::set<CRowFiles*, bool (*)(const CRowFiles*, const CRowFiles*)>& rows) override
    {
        // Counted before the real enumeration runs, so a fetch that fails or finds nothing counts
        // too. The base class then does the work, which means the items in the tree come from the
        // server and not from the recorder.
        ++enumerations[parent];
        return CVExploreViewServersAndFolders::EnumChildren(session, parent, serverId, rows);
    }
};

// The application started with a fake main frame, the server "Studio" logged in and attached
// to the server data, a tree in a plain parent window, and a second session of another
// console that changes the server.
class ExploreTreeTest : public kez::test::ShellAppTest
{
protected:
    // The steps build on one another: the server exists before the application starts, the
    // connection is logged in before the application gets it, and the server id is known before it
    // is attached to the server data. An ASSERT that fails leaves the rest undone, which is why
    // TearDown tests what it finds.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());

        // Builds the wide password from the range of narrow characters, one wide character for
        // each, without the terminating zero. That is a plain widening and no conversion between
        // encodings, so it holds for ASCII passwords.
        const std::wstring password(kez::test::kAdminPassword,
                                    kez::test::kAdminPassword +
                                        std::char_traits<char>::length(kez::test::kAdminPassword));
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(L"Administrator", password));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), true));
        // The fake main frame notes each server it is told of. Exactly one entry means that
        // front() is the id given to this connection, which nearly every call below needs.
        ASSERT_EQ(frame.attached.size(), 1u);
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));

        // A session of its own, so that its changes come to the tree from outside, as those of
        // another console do.
        ASSERT_TRUE(other.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(other.Login("Administrator", kez::test::kAdminPassword));
        alpha = other.AddFolder(CUUID(), "Alpha");
        ASSERT_FALSE(alpha.IsNull());
        // The project that the server has from the start. Together with Alpha it gives each test
        // one folder and one project at the top level.
        data = other.GetUuidFolder("/data");
        ASSERT_FALSE(data.IsNull());

        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
        // Held as a plain pointer with no delete anywhere in the fixture; TearDown only destroys
        // the window.
        tree = new CRecordingTree;
        ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 500), &parent, 1));
        // No document template or frame creates this view, so nobody else sends the initial
        // update.
        tree->SendInitialUpdate();
    }

    void TearDown() override
    {
        // Google Test runs TearDown even after a failed ASSERT in SetUp, so the tree and the
        // connection may still be null here.
        if (tree)
            tree->DestroyWindow();
        parent.DestroyWindow();
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        ShellAppTest::TearDown();
        // The application was handed this raw pointer in SetUp, so the object is kept until the
        // TearDown of the base class has run.
        connection.reset();
    }

    bool Attach(bool select = false) { return tree->AttachServer(serverId, select); }

    CVTreeCtrlEx& Tc() { return tree->GetTreeCtrl(); }
    // Asks the tree's own index; a null id stands for the server's root, and null comes back for
    // what the tree does not hold. Tests look items up afresh after each wait, because a
    // notification can remove an item or put it elsewhere and a handle kept from before may then
    // be stale.
    HTREEITEM Item(const CUUID& uuid) { return tree->GetItemOfServerAndUUID(serverId, uuid); }
    // Gives a marker text for an absent item, so a comparison inside a wait simply fails and is
    // tried again while the item is missing.
    std::wstring Text(const CUUID& uuid)
    {
        HTREEITEM item = Item(uuid);
        return item ? Tc().GetItemText(item) : std::wstring(L"<none>");
    }
    bool Expanded(HTREEITEM item) { return (Tc().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    // The direct children in the order shown. It reads the control and not the server: a node that
    // was never opened gives an empty vector even when the server has folders below it.
    std::vector<std::wstring> ChildTexts(HTREEITEM item)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = Tc().GetChildItem(item); child; child = Tc().GetNextSiblingItem(child))
            texts.push_back(Tc().GetItemText(child));
        return texts;
    }
    // Waits, running the event loop and the idle passes that hand notifications on.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kNotifyWaitMs)
    {
        return RunLoopUntil(
            [&] {
                // OnIdle returns nonzero while it has more to do, so the passes go on until the
                // queue is worked off. The limit of 1000 keeps a pass that always asks for more
                // from blocking the wait. They run before the condition is tested, so the
                // condition sees what they delivered.
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                return condition();
            },
            timeoutMs);
    }
    // Lets the notifications that are on their way arrive.
    void Settle()
    {
        // The condition never holds, so this always takes the whole 500 ms. It serves tests that
        // show that nothing more happens, for which there is no event to wait for.
        WaitFor([] { return false; }, 500);
    }

    // Members are destroyed in reverse order, so the server's root, declared first, outlives the
    // connection and the second session.
    kez::test::TestServerRoot root{"naming"};
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    CKezDbI other;
    CUUID alpha;
    CUUID data;
    CWnd parent;
    CRecordingTree* tree = nullptr;
};

TEST_F(ExploreTreeTest, AttachingShowsTheRootWithItsFoldersAndProjects)
{
    ASSERT_TRUE(Attach());
    HTREEITEM rootItem = Item(CUUID());
    ASSERT_NE(rootItem, nullptr);
    EXPECT_EQ(Tc().GetItemText(rootItem),
              std::to_wstring(serverId) + L" - " + CKezDbServerBase::GetDisplayName(connection.get()));
    int image = -1;
    int selected = -1;
    ASSERT_TRUE(Tc().GetItemImage(rootItem, image, selected));
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selected, 0);

    // The first server is selected and expanded even though the attach did not ask for it.
    EXPECT_TRUE(Expanded(rootItem));
    EXPECT_EQ(Tc().GetSelectedItem(), rootItem);
    EXPECT_EQ(tree->GetCurrentServer(), serverId);
    EXPECT_TRUE(tree->GetCurrentFolder().IsNull());
    ASSERT_FALSE(tree->loads.empty());
    EXPECT_EQ(tree->loads.back().serverId, serverId);
    EXPECT_TRUE(tree->loads.back().folder.IsNull());

    EXPECT_EQ(ChildTexts(rootItem), (std::vector<std::wstring>{L"Alpha", L"data"}));
    struct Case
    {
        CUUID uuid;
        int image;
    };
    // Alpha is a folder and data a project, and each kind has its own image. The selected state
    // uses the next image, so 6 goes with 7 and 18 with 19.
    for (const Case& c : {Case{alpha, 6}, Case{data, 18}}) {
        SCOPED_TRACE(c.image);
        ASSERT_TRUE(Tc().GetItemImage(Item(c.uuid), image, selected));
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(selected, c.image + 1);
    }
    EXPECT_EQ(tree->GetIndexedServerCount(), 1u);
    // The root counts as an item of its own: root, Alpha and data make 3.
    EXPECT_EQ(tree->GetIndexedItemCount(serverId), 3u);
}

TEST_F(ExploreTreeTest, NodesGetButtonsFromTheServerAndFolderImagesShowExpiration)
{
    // Everything is created before the attach, so the tree takes the buttons and images from its
    // first enumeration and not from notifications.
    const CUUID inner = other.AddFolder(alpha, "Inner");
    ASSERT_FALSE(inner.IsNull());
    const CUUID dated = other.AddProject(CUUID(), "Dated");
    ASSERT_FALSE(dated.IsNull());
    ASSERT_TRUE(other.SetDate(dated, 4102444800, CKezDbI::eFileDate(4)));
    ASSERT_TRUE(Attach());

    // Alpha has never been opened, so the button comes from what the server says about the folder
    // and not from items below it.
    EXPECT_TRUE(Tc().ItemHasChildren(Item(alpha)));
    EXPECT_FALSE(Tc().ItemHasChildren(Item(dated))) << "nothing below it";
    int image = -1;
    int selected = -1;
    ASSERT_TRUE(Tc().GetItemImage(Item(dated), image, selected));
    // The project image 18 moves up by 6 to its dated variant 24, and the selected image 19 to 25.
    EXPECT_EQ(image, 24);
    EXPECT_EQ(selected, 25);
}

TEST_F(ExploreTreeTest, OpeningANodeFetchesItsChildrenOnce)
{
    const CUUID inner = other.AddFolder(alpha, "Inner");
    ASSERT_FALSE(inner.IsNull());
    ASSERT_TRUE(Attach());
    EXPECT_EQ(tree->enumerations.count(alpha), 0u) << "a collapsed node is not enumerated";
    // The index holds only what was fetched, so an object below an unopened node cannot be found
    // although it exists on the server.
    EXPECT_EQ(Item(inner), nullptr);

    ASSERT_TRUE(Tc().Expand(Item(alpha), TVE_EXPAND));
    EXPECT_EQ(tree->enumerations[alpha], 1);
    EXPECT_EQ(ChildTexts(Item(alpha)), std::vector<std::wstring>{L"Inner"});

    // Collapsing keeps the child items. Opening the node again therefore shows them as they are,
    // and the count stays at 1.
    Tc().Expand(Item(alpha), TVE_COLLAPSE);
    Tc().Expand(Item(alpha), TVE_EXPAND);
    EXPECT_EQ(tree->enumerations[alpha], 1);
    EXPECT_EQ(ChildTexts(Item(alpha)), std::vector<std::wstring>{L"Inner"});
}

TEST_F(ExploreTreeTest, SelectFolderOrProjectOpensTheWholePathOfADeepFolder)
{
    // Ends up as Alpha, B, C, D, E, F, each folder created inside the one before it. Six levels
    // make sure that the tree has to open more than the node next to the root.
    std::vector<CUUID> path{alpha};
    for (const char* name : {"B", "C", "D", "E", "F"}) {
        path.push_back(other.AddFolder(path.back(), name));
        ASSERT_FALSE(path.back().IsNull());
    }
    ASSERT_TRUE(Attach());
    // An id that no object has. The recorder merely notes it, so it shows that the id is passed
    // through unchanged.
    const CUUID object("0BADF00D-0000-4000-8000000000000042");
    bool notFound = true;
    // None of the folders on the way has been opened, so the tree has to fetch level after level
    // before it has an item to select. The flag starts as true to show that the call resets it.
    ASSERT_TRUE(tree->SelectFolderOrProject(serverId, path.back(), &notFound, object));
    EXPECT_FALSE(notFound);

    HTREEITEM target = Item(path.back());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Tc().GetSelectedItem(), target);
    // Leaves out the last entry: the ancestors have to be open for the target to be visible, while
    // nothing is said about the target itself.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        EXPECT_TRUE(Expanded(Item(path[i]))) << i;
    EXPECT_EQ(tree->GetCurrentFolder(), path.back());
    ASSERT_FALSE(tree->loads.empty());
    EXPECT_EQ(tree->loads.back().folder, path.back());
    EXPECT_TRUE(tree->loads.back().plainFolder);
    EXPECT_EQ(tree->loads.back().objectToSelect, object);

    // The container already shown: only the list selects the object.
    const std::size_t loads = tree->loads.size();
    // Since the folder is already the current one, a second load would be wasted; the request goes
    // to SelectObjectInList instead. The flag for "not found" is optional and may be null.
    EXPECT_TRUE(tree->SelectFolderOrProject(serverId, path.back(), nullptr, object));
    EXPECT_EQ(tree->loads.size(), loads);
    ASSERT_EQ(tree->selectedInList.size(), 1u);
    EXPECT_EQ(tree->selectedInList.front(), object);

    // One level up, and nothing above a root.
    tree->SelectParentFolder();
    // With six entries this is index 4, the folder E directly above F.
    EXPECT_EQ(tree->GetCurrentFolder(), path[path.size() - 2]);
    // A null id selects the server's root. Going up from there must neither clear the selection
    // nor change the current server.
    ASSERT_TRUE(tree->SelectFolderOrProject(serverId, CUUID(), nullptr, CUUID()));
    tree->SelectParentFolder();
    EXPECT_TRUE(tree->GetCurrentFolder().IsNull());
    EXPECT_EQ(tree->GetCurrentServer(), serverId);
}

TEST_F(ExploreTreeTest, SelectFolderOrProjectRefusesWhatIsNotThere)
{
    ASSERT_TRUE(Attach());
    bool notFound = false;
    // A valid id without an object: the server is known, so the call fails with the flag set. The
    // flag starts as false here, the opposite of the test above.
    EXPECT_FALSE(
        tree->SelectFolderOrProject(serverId, CUUID("0BADF00D-0000-4000-8000000000000001"), &notFound, CUUID()));
    EXPECT_TRUE(notFound);
    for (std::uint16_t id : {std::uint16_t(0), std::uint16_t(255)})
        EXPECT_FALSE(tree->SelectFolderOrProject(id, alpha, nullptr, CUUID()));
    // Clears the reports the calls before may have made, so the count below belongs to server 77
    // alone.
    KezDebug::GetRecordingErrorReportUi().Reset();
    EXPECT_FALSE(tree->SelectFolderOrProject(77, alpha, nullptr, CUUID()));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u)
        << "a server that is not connected is reported";
}

TEST_F(ExploreTreeTest, FoldersOfAnotherSessionAppearChangeAndGoWithoutARefresh)
{
    ASSERT_TRUE(Attach());
    HTREEITEM rootItem = Item(CUUID());

    const CUUID beta = other.AddFolder(CUUID(), "Beta");
    ASSERT_FALSE(beta.IsNull());
    // The item is looked up again in each round of the wait, as it comes only with the
    // notification.
    ASSERT_TRUE(WaitFor([&] { return Item(beta) != nullptr; }));
    EXPECT_EQ(ChildTexts(rootItem), (std::vector<std::wstring>{L"Alpha", L"Beta", L"data"}));

    // Created under a loaded, collapsed parent: only the parent's button comes.
    const CUUID inner = other.AddFolder(beta, "Inner");
    ASSERT_FALSE(inner.IsNull());
    // Beta was empty when its item was made, so the button can come only from the notice about
    // Inner. Inner itself stays out of the tree until Beta is opened.
    ASSERT_TRUE(WaitFor([&] { return Tc().ItemHasChildren(Item(beta)) != FALSE; }));
    EXPECT_EQ(Item(inner), nullptr);

    // SetName gets a copy, so alpha keeps the id under which the tree knows the folder.
    CUUID renamed = alpha;
    ASSERT_TRUE(other.SetName(renamed, "Zulu"));
    ASSERT_TRUE(WaitFor([&] { return Text(alpha) == L"Zulu"; }));
    // The order ignores case: by plain character codes "Zulu" would come before "data", because
    // capital letters have the lower codes. It also shows that a renamed item is moved to its new
    // place.
    EXPECT_EQ(ChildTexts(rootItem), (std::vector<std::wstring>{L"Beta", L"data", L"Zulu"}));

    ASSERT_TRUE(other.SetDate(alpha, 4102444800, CKezDbI::eFileDate(4)));
    int image = -1;
    int selected = -1;
    // Both images are read anew in each round, and the wait ends at 12, the folder image 6 plus 6.
    // The selected image must have followed from 7 to 13.
    ASSERT_TRUE(WaitFor([&] { return Tc().GetItemImage(Item(alpha), image, selected) && image == 12; }));
    EXPECT_EQ(selected, 13);

    ASSERT_NE(other.DeleteFileW(beta, nullptr), 0) << other.GetLastErrorStr();
    ASSERT_TRUE(WaitFor([&] { return Item(beta) == nullptr; }));
    EXPECT_EQ(ChildTexts(rootItem), (std::vector<std::wstring>{L"data", L"Zulu"}));
    // Root, Alpha and data. Beta made it 4 for a time, and Inner was never counted because its
    // parent was not opened.
    EXPECT_EQ(tree->GetIndexedItemCount(serverId), 3u) << "the removed folder left the index";
}

TEST_F(ExploreTreeTest, AFolderMovedByAnotherSessionKeepsItsButtonUnderItsNewParent)
{
    const CUUID moved = other.AddFolder(alpha, "Moved");
    ASSERT_FALSE(moved.IsNull());
    // Gives the moved folder something below it, so that it has a button which the move could
    // lose.
    ASSERT_FALSE(other.AddFolder(moved, "Below").IsNull());
    ASSERT_TRUE(Attach());
    ASSERT_TRUE(Tc().Expand(Item(alpha), TVE_EXPAND));
    ASSERT_NE(Item(moved), nullptr);

    ASSERT_TRUE(other.MoveFolder(moved, data)) << other.GetLastErrorStr();
    // The item has to exist and hang below data. The first test matters, since it may be absent
    // for a moment between leaving one parent and reaching the other.
    ASSERT_TRUE(WaitFor([&] {
        HTREEITEM item = Item(moved);
        return item && Tc().GetParentItem(item) == Item(data);
    }));
    // The removal and creation that follow the move leave it where it is.
    Settle();
    HTREEITEM item = Item(moved);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Tc().GetParentItem(item), Item(data));
    // Nothing has opened the folder, so the button has to be carried over or asked for again by
    // the move.
    EXPECT_TRUE(Tc().ItemHasChildren(item));
    EXPECT_TRUE(ChildTexts(Item(alpha)).empty());
    EXPECT_EQ(ChildTexts(Item(data)), std::vector<std::wstring>{L"Moved"});
}

TEST_F(ExploreTreeTest, DetachingRemovesTheRootAndFreesTheItems)
{
    ASSERT_FALSE(other.AddFolder(alpha, "Inner").IsNull());
    ASSERT_TRUE(Attach());
    ASSERT_TRUE(Tc().Expand(Item(alpha), TVE_EXPAND));
    ASSERT_GT(Tc().GetCount(), 0u);
    ASSERT_TRUE(tree->DetachServer(serverId, false));
    EXPECT_EQ(Tc().GetCount(), 0u);
    EXPECT_EQ(tree->GetIndexedServerCount(), 0u);
    // 0 stands for no server, the value that the attach message refuses as well.
    EXPECT_EQ(tree->GetCurrentServer(), 0);
    EXPECT_EQ(tree->cleared, std::vector<std::uint16_t>{serverId});
    EXPECT_FALSE(tree->IsServerAttached(serverId));

    // Changes after the detach reach nothing.
    ASSERT_FALSE(other.AddFolder(CUUID(), "Later").IsNull());
    // There is no event to wait for when nothing is expected, so the test gives a stray
    // notification time to arrive.
    Settle();
    EXPECT_EQ(Tc().GetCount(), 0u);
}

TEST_F(ExploreTreeTest, SelectionClickAndDeletionReachTheAddOnsPane)
{
    ASSERT_TRUE(Attach());
    // The server's root is no container of its own: nothing to show.
    EXPECT_TRUE(tree->shownInAddOns.empty());

    ASSERT_TRUE(Tc().SelectItem(Item(alpha)));
    EXPECT_EQ(tree->shownInAddOns, std::vector<CUUID>{alpha});
    // A click on the current container shows it again; on another item nothing.
    tree->ShowAddOnsOfClickedItem(Item(alpha));
    // Data exists in the tree but is not the current container, so a click on it shows nothing;
    // the selection it causes would do that. A null item, a click beside all items, is passed over
    // too.
    tree->ShowAddOnsOfClickedItem(Item(data));
    tree->ShowAddOnsOfClickedItem(nullptr);
    EXPECT_EQ(tree->shownInAddOns, (std::vector<CUUID>{alpha, alpha}));
    // Without explore frame the click is reported.
    tree->hasExploreFrame = false;
    // Compared as a difference, because earlier steps may have left reports.
    const std::size_t reports = KezDebug::GetRecordingErrorReportUi().GetReportCount();
    tree->ShowAddOnsOfClickedItem(Item(alpha));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), reports + 1);
    tree->hasExploreFrame = true;

    // An object to select in the list is what the pane shows, not its container.
    ASSERT_TRUE(tree->SelectFolderOrProject(serverId, data, nullptr, alpha));
    // Selecting data would normally add a third entry. With an object to select in the list, the
    // tree leaves the pane alone.
    EXPECT_EQ(tree->shownInAddOns.size(), 2u);

    ASSERT_TRUE(tree->DetachServer(serverId, false));
    // A set, because neither the order of the reports nor a repeated one matters, only that each
    // item of the server was reported. The null id in it is the root.
    std::set<CUUID> removed;
    for (const auto& [server, uuid] : tree->removedFromAddOns) {
        EXPECT_EQ(server, serverId);
        removed.insert(uuid);
    }
    EXPECT_EQ(removed, (std::set<CUUID>{CUUID(), alpha, data}));
}

TEST_F(ExploreTreeTest, TheAttachMessageAttachesAndRefusesServerZero)
{
    // The message answers 1 when it refuses and 0 when it attached the server, the reverse of the
    // bool that AttachServer returns.
    EXPECT_EQ(tree->SendMessage(CKezDbServerList::m_msgAttachServer, 0, 0), 1);
    EXPECT_EQ(tree->SendMessage(CKezDbServerList::m_msgAttachServer, serverId, 0), 0);
    EXPECT_NE(Item(CUUID()), nullptr);
}

TEST(ExploreTreeImages, ExpirationVariantsOfFolderAndFileImages)
{
    struct Case
    {
        int image;
        bool has;
        int added;
        int removed;
    };
    // Two folder ranges shift by 6 and one file range by 4: 6 becomes 12, 18 becomes 24 and 40
    // becomes 44. The rows sit at the edges, such as 5, 17, 18, 29, 30, 39, 151 and 152, where a
    // wrong limit shows first. Images outside the ranges stay as they are, and so does a dated
    // image that gets a date again, as 12 does.
    const Case cases[] = {
        {6, false, 12, 6},  {7, false, 13, 7},  {12, true, 12, 6},   {17, true, 17, 11},  {18, false, 24, 18},
        {24, true, 24, 18}, {29, true, 29, 23}, {40, false, 44, 40}, {44, true, 44, 40},  {151, true, 151, 147},
        {0, false, 0, 0},   {5, false, 5, 5},   {30, false, 30, 30}, {39, false, 39, 39}, {152, false, 152, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(CVExploreViewServersAndFolders::HasExpirationImage(c.image), c.has);
        // Both functions change their argument in place, so each gets a fresh copy of the image.
        // The result says whether the value really changed.
        int added = c.image;
        const bool addedChanged = CVExploreViewServersAndFolders::AddExpirationToImage(added);
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(addedChanged, c.added != c.image);
        int removed = c.image;
        const bool removedChanged = CVExploreViewServersAndFolders::RemoveExpirationFromImage(removed);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(removedChanged, c.removed != c.image);
    }
}

} // namespace

namespace {

TEST_F(ExploreTreeTest, RefreshFollowsTheServerAndKeepsRenamesForTheirNotification)
{
    ASSERT_TRUE(Attach());
    HTREEITEM rootItem = Item(CUUID());
    // No idle pass runs here, so only the refresh can show these.
    const CUUID added = other.AddFolder(CUUID(), "Beta");
    ASSERT_FALSE(added.IsNull());
    CUUID renamed = alpha;
    ASSERT_TRUE(other.SetName(renamed, "Zulu"));
    ASSERT_NE(other.DeleteFileW(data, nullptr), 0) << other.GetLastErrorStr();

    tree->Refresh();
    EXPECT_EQ(Item(data), nullptr);
    EXPECT_NE(Item(added), nullptr);
    // Beta came and data went, but Alpha keeps its old name although the server already has Zulu:
    // the refresh leaves a rename to the notification, which no idle pass has delivered.
    EXPECT_EQ(ChildTexts(rootItem), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(tree->GetIndexedItemCount(serverId), 3u);
}

TEST_F(ExploreTreeTest, AServersColourReachesEveryItemBelowItsRoot)
{
    ASSERT_FALSE(other.AddFolder(alpha, "Inner").IsNull());
    ASSERT_TRUE(Attach());
    // Opens the node so that Inner has an item; the colour is tested on the root, a folder, a
    // folder inside it and a project.
    ASSERT_TRUE(Tc().Expand(Item(alpha), TVE_EXPAND));
    const COLORREF color = RGB(10, 20, 30);
    tree->SetColorOfServerItems(serverId, color, true);
    for (HTREEITEM item : {Item(CUUID()), Item(alpha), Tc().GetChildItem(Item(alpha)), Item(data)})
        EXPECT_EQ(Tc().GetItemColor(item), color);
    // No auto-login list: no colour of its own.
    EXPECT_EQ(CVExploreViewServersAndFolders::GetServerTextColor(serverId), 0u);
}

// A failover notice: the root shows the connection's present state again, whatever it showed.
TEST_F(ExploreTreeTest, AFailoverNoticeMarksTheRootByThePresentRedirection)
{
    ASSERT_TRUE(Attach());
    HTREEITEM rootItem = Item(CUUID());
    // Puts the root by hand into the redirected state that the connection is not in. Only a tree
    // that asks the connection, and does not just switch the mark on, brings the plain image and
    // colour back.
    Tc().SetItemImage(rootItem, CVExploreViewServersAndFolders::kImageServerRedirectedReplication,
                      CVExploreViewServersAndFolders::kImageServerRedirectedReplication);
    Tc().SetItemColor(rootItem, CVExploreViewServersAndFolders::kRedirectedColor);

    EXPECT_TRUE(tree->MarkServerRedirection(connection.get()));
    int image = -1;
    int selected = -1;
    ASSERT_TRUE(Tc().GetItemImage(rootItem, image, selected));
    EXPECT_EQ(image, CVExploreViewServersAndFolders::kImageServer);
    EXPECT_EQ(selected, CVExploreViewServersAndFolders::kImageServer);
    EXPECT_EQ(Tc().GetItemColor(rootItem), 0u);

    EXPECT_FALSE(tree->MarkServerRedirection(nullptr));
    ASSERT_TRUE(tree->DetachServer(serverId, false));
    // The connection is still there but the tree has no root for it, so there is nothing to mark.
    EXPECT_FALSE(tree->MarkServerRedirection(connection.get()));
}

TEST_F(ExploreTreeTest, TheSelectedItemsNameIsGivenOnlyForTheExpectedObject)
{
    ASSERT_TRUE(Attach());
    ASSERT_TRUE(tree->SelectFolderOrProject(serverId, alpha, nullptr, CUUID()));
    // Starts with a text that is no folder's name, so the comparison shows that the call wrote it.
    std::wstring name = L"old";
    EXPECT_TRUE(tree->GetNameOfSelectedItem(name, nullptr));
    EXPECT_EQ(name, L"Alpha");
    EXPECT_TRUE(tree->GetNameOfSelectedItem(name, &alpha));
    KezDebug::GetRecordingErrorReportUi().Reset();
    // Alpha is selected while data is expected. The call then empties the name, so a caller cannot
    // go on with the name of the wrong object, and reports the mismatch.
    EXPECT_FALSE(tree->GetNameOfSelectedItem(name, &data));
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

} // namespace

namespace {

// Adds to the tree fixture the means to play the health thread's part: results are sent as its
// messages, and blink steps come on demand instead of by the clock.
class HealthDisplayTest : public ExploreTreeTest
{
protected:
    LRESULT SendCheckDone(std::uint16_t id, int state)
    {
        // Made with new and not deleted here: the tree takes the message over along with the call.
        // The pointer is turned into one to the base type before it becomes a WPARAM, because the
        // receiver turns the number back into a base pointer and the address has to be that of the
        // base part.
        auto* message = new CVCheckServerHealthThread::SMessageCheckDone;
        message->usServerId = id;
        message->iHealthState = state;
        return tree->SendMessage(CVCheckServerHealthThread::m_stcuiMessage,
                                 reinterpret_cast<WPARAM>(static_cast<CVCheckServerHealthThread::SMessage*>(message)),
                                 CVCheckServerHealthThread::kCheckDone);
    }
    // The overlay index sits in bits 8 to 11 of the item state, so 0x200 is overlay 2 and 0x300
    // overlay 3; 0 means none.
    UINT Overlay() { return Tc().GetItemState(Item(CUUID()), TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK; }
    // Calls the handler directly, so one call is exactly one blink step and no test waits for the
    // timer.
    void Tick() { tree->OnTimer(CVExploreViewServersAndFolders::kBlinkTimer); }
};

TEST(ExploreTreeHealth, OverlayStatesOfTheHealthStates)
{
    EXPECT_EQ(CVExploreViewServersAndFolders::GetOverlayState(-1), 0u);
    EXPECT_EQ(CVExploreViewServersAndFolders::GetOverlayState(0), 0u);
    // The index is the state plus one, moved up by 8 bits: state 1 gives 2, that is 0x200. States
    // outside 1 and 2 have no overlay.
    EXPECT_EQ(CVExploreViewServersAndFolders::GetOverlayState(1), 0x200u);
    EXPECT_EQ(CVExploreViewServersAndFolders::GetOverlayState(2), 0x300u);
    EXPECT_EQ(CVExploreViewServersAndFolders::GetOverlayState(3), 0u);
}

TEST_F(HealthDisplayTest, CheckResultsSetTheOverlayAndDegradedRootsBlink)
{
    ASSERT_TRUE(Attach());
    struct Step
    {
        int state;    // -2: a blink tick instead of a check result
        UINT overlay; // after the step
        unsigned short column;
    };
    // Each step starts from the state the one before left, so the order matters. A warning shows
    // 0x200, the next tick hides it and the one after shows it again. A healthy result ends the
    // blinking, so the ticks after it change nothing.
    const Step steps[] = {
        {CVCheckServerHealthThread::eWarning, 0x200, 1},
        {-2, 0, 1},
        {-2, 0x200, 1},
        {CVCheckServerHealthThread::eAlarm, 0x300, 2},
        {-2, 0, 2},
        // The same state again leaves the overlay alone; the blink goes on.
        {CVCheckServerHealthThread::eAlarm, 0, 2},
        {-2, 0x300, 2},
        {CVCheckServerHealthThread::eHealthy, 0, 0},
        {-2, 0, 0},
        {-2, 0, 0},
        {CVCheckServerHealthThread::eNotDetermined, 0, 65535},
        {-2, 0, 65535},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        if (step.state == -2)
            Tick();
        else
            EXPECT_EQ(SendCheckDone(serverId, step.state), 0);
        EXPECT_EQ(Overlay(), step.overlay);
        CRowFiles* row = tree->GetItemRow(Item(CUUID()));
        ASSERT_NE(row, nullptr);
        // The column holds the last state, also while the blink hides the overlay. For the
        // undetermined state it reads 65535, which is what -1 becomes in an unsigned short.
        ASSERT_TRUE(row->HasColumn(CVExploreViewServersAndFolders::kColHealthState));
        EXPECT_EQ(row->GetColumn<unsigned short>(CVExploreViewServersAndFolders::kColHealthState), step.column);
    }
}

TEST_F(HealthDisplayTest, ResultsForAbsentServersOtherKindsAndWhileMovingAreIgnored)
{
    ASSERT_TRUE(Attach());
    EXPECT_EQ(SendCheckDone(static_cast<std::uint16_t>(serverId + 1), CVCheckServerHealthThread::eAlarm), 0);
    auto* other = new CVCheckServerHealthThread::SMessageCheckDone;
    other->usServerId = serverId;
    other->iHealthState = CVCheckServerHealthThread::eAlarm;
    // The same content under another message kind. It is answered with 0 like a handled one, and
    // the alarm inside must not be read.
    EXPECT_EQ(tree->SendMessage(CVCheckServerHealthThread::m_stcuiMessage,
                                reinterpret_cast<WPARAM>(static_cast<CVCheckServerHealthThread::SMessage*>(other)), 2),
              0);
    // While items are being moved the result is dropped and not kept for later, as the state after
    // the flag is cleared shows.
    tree->SetMovingItems(true);
    SendCheckDone(serverId, CVCheckServerHealthThread::eWarning);
    tree->SetMovingItems(false);
    EXPECT_EQ(Overlay(), 0u);
    // The column is created by the first accepted result, so its absence proves that none of the
    // three messages got through; the overlay alone could also be hidden by a blink.
    EXPECT_FALSE(tree->GetItemRow(Item(CUUID()))->HasColumn(CVExploreViewServersAndFolders::kColHealthState));
}

TEST_F(HealthDisplayTest, TheThreadReportsToTheTreeAndEndsWithTheDetach)
{
    // A disk half free, whatever the machine's own.
    kez::engine::DiskSpace::SetReader([](const std::filesystem::path&, std::int64_t& free, std::int64_t& total) {
        free = 50000;
        total = 100000;
        return true;
    });
    // Puts the usual reader back when the scope ends, also when an ASSERT leaves the test early.
    struct SRestoreReader
    {
        ~SRestoreReader() { kez::engine::DiskSpace::SetReader({}); }
    } restoreReader;
    CVCheckServerHealthThreads threads;
    kez::explore::ITreeHealthThreads* previous = kez::explore::SetTreeHealthThreads(&threads);
    ASSERT_TRUE(Attach());
    EXPECT_TRUE(threads.Contains(serverId));
    // The attach itself writes no health state, so the column can come only from the thread's
    // message, which needs the event loop to arrive.
    EXPECT_TRUE(WaitFor([&] {
        CRowFiles* row = tree->GetItemRow(Item(CUUID()));
        return row && row->HasColumn(CVExploreViewServersAndFolders::kColHealthState);
    }));
    EXPECT_EQ(Overlay(), 0u);
    ASSERT_TRUE(tree->DetachServer(serverId, false));
    EXPECT_FALSE(threads.Contains(serverId));
    // A result may still be under way when its server is detached. It is accepted and has no
    // effect, as there is no root to mark.
    EXPECT_EQ(SendCheckDone(serverId, CVCheckServerHealthThread::eAlarm), 0);
    kez::explore::SetTreeHealthThreads(previous);
}

} // namespace
