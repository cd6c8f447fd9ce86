/*
 * Tests the address toolbar, which lists server roots and recently visited folders and leads a
 * typed or chosen address to the folder tree. Each test runs against a real server that the
 * fixture creates, logs in to and registers. Only tests that select folders attach it to the tree
 * as well. Addresses begin with the id the server got at registration, so expected texts are built
 * at run time. Recent folders are also stored in the registry, whose key is deleted before and
 * after each test.
 */
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"
#include "ExploreTestIds.h"
#include "ExploreToolBarsTestSupport.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/explore/toolbars/RecentFolders.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "support/AsciiText.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace RecentFolders = kez::explore::RecentFolders;
using kez::test::MessageBoxResponder;
using AddressBar = CVExploreToolBarServersAndFolders;

using kez::test::explore::kLoginMask;

using kez::test::Narrow;

} // namespace

// The explorer with one logged-in server "Shows" holding /Shows/News, /Shows/Sport and the
// file /Shows/News/clip.wav; the server is registered, not attached to the tree.
class ExploreToolBarServersAndFoldersTest : public kez::test::explore::ExploreToolBarsFixture
{
protected:
    void SetUp() override
    {
        ExploreToolBarsFixture::SetUp();
        // A fatal failure in the base class returns only from the base SetUp, so it has to be
        // looked for here before its members are used.
        if (HasFatalFailure())
            return;
        bar = AddressBar::Get(explore);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->GetAddressComboButton(), nullptr);
        // LogIn uses ASSERT itself, which leaves only LogIn; without this wrapper the set-up would
        // go on with a connection that is not usable.
        ASSERT_NO_FATAL_FAILURE(LogIn(L"Pool", m_pool));
        // A null id as the parent means the root of the server.
        m_shows = m_pool->AddFolder(CUUID(), "Shows");
        m_news = m_pool->AddFolder(m_shows, "News");
        m_sport = m_pool->AddFolder(m_shows, "Sport");
        ASSERT_FALSE(m_news.IsNull() || m_sport.IsNull());
        // The file is added through the engine session behind the connection. AddFiles returns the
        // new ids in the order of the records, and with one record the first id is the clip.
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_pool->GetEngineSession(engine, session));
        kez::engine::NewFileRecord clip;
        clip.name = "clip.wav";
        clip.type = 195;
        std::vector<CUUID> made;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddFiles(session, m_news, {clip}, made, error)) << error.GetText();
        m_clip = made.front();
        // The id is assigned at registration and not fixed, and 0 stands for no server.
        m_poolId = IdOf(m_pool.get());
        ASSERT_NE(m_poolId, 0);
        m_key = RecentFolders::ServerKey(L"Pool", HostOf(m_pool.get()));
        // Folders remembered by an earlier run would otherwise appear as soon as the root is
        // added.
        CRegistryUtilityCU(RecentFolders::KeyPath(m_key)).DeleteSubKey(false, false);
    }
    void TearDown() override
    {
        CRegistryUtilityCU(RecentFolders::KeyPath(m_key)).DeleteSubKey(false, false);
        // The servers go before the frame, which would log off and delete servers still
        // registered.
        if (m_tree && m_tree->GetSafeHwnd())
            m_tree->DetachServer(m_poolId, false);
        // Unregistered before they are deleted, because the registry was given plain pointers to
        // connections that this fixture owns. Either may be null: the second server is used by few
        // tests, and a failed set-up may have made none.
        for (auto* connection : {m_pool.get(), m_other.get()}) {
            if (connection)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection));
        }
        m_pool.reset();
        m_other.reset();
        ExploreToolBarsFixture::TearDown();
    }

    // Creates the server, connects, logs in as administrator and registers the connection, in that
    // order, since each step needs the one before. Callers wrap it in ASSERT_NO_FATAL_FAILURE, as
    // a failure inside ends only this method.
    void LogIn(const wchar_t* name, std::unique_ptr<CKezDbServer>& connection)
    {
        CVDBConstants::DBERROR error;
        const std::string narrow = Narrow(name);
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", narrow, kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::string password = kez::test::kAdminPassword;
        ASSERT_TRUE(connection->OpenServerAny(name, L"localhost", kez::test::kPort)) << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        ASSERT_NE(CKezDbServers::Instance()->RegisterServer(connection.get()), 0);
    }

    static std::uint16_t IdOf(CKezDbServer* server)
    {
        // The registry finds a server by its display name, not by the bare name given to LogIn.
        return CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    }
    static std::wstring HostOf(CKezDbServer* server)
    {
        const std::wstring display = CKezDbServerBase::GetDisplayName(server);
        // Takes the part after '@': "Pool@host" gives "host". Without an '@' the search returns
        // npos, adding 1 wraps to 0, and the whole name is returned.
        return display.substr(display.find(L'@') + 1);
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        CVToolBarComboBoxButtonAddress* combo = bar->GetAddressComboButton();
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i)
            entries.push_back(Narrow(combo->GetItem(i)));
        return entries;
    }
    std::string Prefix() const { return std::to_string(m_poolId) + ":"; }
    // The text of a root entry: with id 5 and the display name "Pool@host" it is "5: -> Root of
    // Pool@host".
    std::string Root() const
    {
        return Prefix() + " -> Root of " + Narrow(CKezDbServerBase::GetDisplayName(m_pool.get()));
    }

    void Type(const std::wstring& text)
    {
        CComboBox* window = bar->GetAddressComboButton()->GetComboBox();
        ASSERT_NE(window, nullptr);
        // Sets the window's text directly, as typing would, without choosing an entry of the list.
        window->SetWindowTextW(text.c_str());
    }

    // Attaches the server to the tree (which the tree shows once the message is handled).
    void AttachToTree()
    {
        auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->AttachServer(m_poolId, false));
        // The tree takes the server in when it handles a message, so the loop must run until the
        // server is indexed; a folder selected earlier would not be found.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return tree->GetIndexedServerCount() == 1; }));
        m_tree = tree;
    }

    AddressBar* bar = nullptr;
    // Null unless a test attaches the server; TearDown uses this to decide whether to detach it.
    CVExploreViewServersAndFolders* m_tree = nullptr;
    // Declared before the connections and therefore destroyed after them.
    kez::test::TestServerRoot m_root{"naming"};
    std::unique_ptr<CKezDbServer> m_pool;
    // Stays null until a test logs in to a second server.
    std::unique_ptr<CKezDbServer> m_other;
    std::uint16_t m_poolId = 0;
    std::wstring m_key;
    CUUID m_shows;
    CUUID m_news;
    CUUID m_sport;
    CUUID m_clip;
};

TEST_F(ExploreToolBarServersAndFoldersTest, TheButtonsAreTheLabelAndTheAddressCombo)
{
    const std::vector<std::string> lines = kez::test::explore::DescribeButtons(*bar);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "33415 CVMFCToolbarLabel text 'Address:'");
    EXPECT_EQ(lines[3], "33416 CVToolBarComboBoxButtonAddress");
    EXPECT_EQ(bar->GetAddressComboButton()->GetWidth(), CVToolBarComboBoxButtonAddress::kWidth);
    // The whole type is compared because the styles share bits: a drop-down list, 3, also contains
    // the bit of the plain drop-down, 2. Only the plain one lets the user type an address.
    EXPECT_EQ(bar->GetAddressComboButton()->GetComboStyle() & CBS_TYPEMASK, static_cast<DWORD>(CBS_DROPDOWN));
}

TEST_F(ExploreToolBarServersAndFoldersTest, RootsAndVisitedFoldersAreListedOnce)
{
    bar->AddAddress(m_pool.get(), CUUID(), false);
    EXPECT_TRUE(bar->IsAddressAvailable());
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root()}));
    // Adding a root creates the server's list of recent folders but puts nothing into it; a null
    // pointer means that the server has no list at all.
    ASSERT_NE(bar->GetRecentFolders(m_poolId), nullptr);
    EXPECT_TRUE(bar->GetRecentFolders(m_poolId)->empty());

    bar->AddAddress(m_pool.get(), m_sport, true);
    // True as the last argument makes the address the current one.
    bar->AddAddress(m_pool.get(), m_news, true);
    // Two orders are at work: the combo sorts by path and puts News before Sport, while the recent
    // folders begin with the newest. Sport is visited first here so that the newest-first order
    // can be seen.
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows\\News", Prefix() + "\\Shows\\Sport"}));
    EXPECT_EQ(Narrow(bar->GetCurrentAddress()), Prefix() + "\\Shows\\News");
    EXPECT_TRUE(bar->IsAddressFolder());
    EXPECT_EQ(*bar->GetRecentFolders(m_poolId), (std::deque<CUUID>{m_news, m_sport}));

    // Visiting again neither lists it twice nor moves it forward.
    bar->AddAddress(m_pool.get(), m_sport, true);
    bar->AddAddress(m_pool.get(), CUUID(), true);
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(*bar->GetRecentFolders(m_poolId), (std::deque<CUUID>{m_news, m_sport}));
    // The entry is not added again, but the root still becomes the current address.
    EXPECT_EQ(Narrow(bar->GetCurrentAddress()), Root());
    EXPECT_FALSE(bar->IsAddressFolder());

    // An object without a path and a server that is not registered add nothing.
    bar->AddAddress(m_pool.get(), CUUID("0BADF00D-0000-4000-8000000000000001"), true);
    // This connection was never opened or registered, so it has no id to form an address with.
    CKezDbServer stranger(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                          CKezDbI::eReceiveNone, L"NULL", 15000, true);
    bar->AddAddress(&stranger, CUUID(), false);
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(ExploreToolBarServersAndFoldersTest, ServersSortByIdAndTheirRootsComeFirst)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(L"Other", m_other));
    const std::uint16_t otherId = IdOf(m_other.get());
    // The expected order below rests on this, so it is checked and not assumed.
    ASSERT_GT(otherId, m_poolId);
    const CUUID archive = m_other->AddFolder(CUUID(), "Archive");
    // On both servers the folder is added before the root, and the higher id comes first, so only
    // sorting can give the expected list.
    bar->AddAddress(m_other.get(), archive, false);
    bar->AddAddress(m_pool.get(), m_news, false);
    bar->AddAddress(m_other.get(), CUUID(), false);
    bar->AddAddress(m_pool.get(), CUUID(), false);
    const std::string other = std::to_string(otherId) + ":";
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows\\News",
                                                   other + " -> Root of " +
                                                       Narrow(CKezDbServerBase::GetDisplayName(m_other.get())),
                                                   other + "\\Archive"}));

    bar->RemoveServerAddresses(otherId);
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows\\News"}));
    // 255 stands for all servers at once and is no server's id here.
    bar->RemoveServerAddresses(255);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(bar->GetRecentFolders(m_poolId), nullptr);
    // Removing all writes nothing.
    EXPECT_TRUE(RecentFolders::Load(m_key).empty());
}

TEST_F(ExploreToolBarServersAndFoldersTest, RecentFoldersSurviveADetach)
{
    std::vector<CUUID> folders;
    // Twelve folders are two more than are written to the registry, so the limit takes effect.
    for (int i = 0; i < 12; ++i) {
        folders.push_back(m_pool->AddFolder(m_sport, ("Take " + std::to_string(i)).c_str()));
        ASSERT_FALSE(folders.back().IsNull());
    }
    bar->AddAddress(m_pool.get(), CUUID(), false);
    for (const CUUID& folder : folders)
        bar->AddAddress(m_pool.get(), folder, true);
    ASSERT_EQ(bar->GetRecentFolders(m_poolId)->size(), 12u);

    // Removing a single server stores its recent folders before dropping them, unlike the removal
    // of all servers.
    bar->RemoveServerAddresses(m_poolId);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(bar->GetRecentFolders(m_poolId), nullptr);
    const std::vector<CUUID> stored = RecentFolders::Load(m_key);
    ASSERT_EQ(stored.size(), RecentFolders::kMaxWritten);
    // Written newest first and cut after ten: folders 11 down to 2 are stored, 1 and 0 are lost.
    EXPECT_EQ(stored.front(), folders[11]);
    EXPECT_EQ(stored.back(), folders[2]);

    // A remembered folder that is gone is dropped when the root is added again.
    ASSERT_NE(m_pool->DeleteFileW(folders[11], nullptr), 0);
    // Adding the root brings back the stored folders and checks each against the server: ten were
    // stored, one is deleted, nine return, and with the root that makes ten entries.
    bar->AddAddress(m_pool.get(), CUUID(), false);
    const std::vector<std::string> entries = Entries();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), Root());
    // Sorting is by text, so "Take 10" comes before "Take 2".
    EXPECT_EQ(entries[1], Prefix() + "\\Shows\\Sport\\Take 10");
    ASSERT_EQ(bar->GetRecentFolders(m_poolId)->size(), 9u);
    EXPECT_EQ(bar->GetRecentFolders(m_poolId)->front(), folders[10]);
}

TEST_F(ExploreToolBarServersAndFoldersTest, DeletedAndRenamedFoldersUpdateTheirEntries)
{
    const CUUID takes = m_pool->AddFolder(m_sport, "Takes");
    bar->AddAddress(m_pool.get(), CUUID(), false);
    for (const CUUID& folder : {m_shows, m_news, m_sport, takes})
        bar->AddAddress(m_pool.get(), folder, false);
    bar->AddAddress(m_pool.get(), takes, true);

    // A copy goes to SetName, so m_sport keeps the id that the calls below need, whatever the call
    // does with its argument.
    CUUID sport = m_sport;
    ASSERT_TRUE(m_pool->SetName(sport, L"Sports"));
    bar->ReactOnFolderRenamed(m_pool.get(), m_sport);
    // Only Sport was renamed, but the entry of Takes contains its name and must change too, as
    // must the current address.
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows", Prefix() + "\\Shows\\News",
                                                   Prefix() + "\\Shows\\Sports", Prefix() + "\\Shows\\Sports\\Takes"}));
    EXPECT_EQ(Narrow(bar->GetCurrentAddress()), Prefix() + "\\Shows\\Sports\\Takes");

    ASSERT_NE(m_pool->DeleteFileW(m_sport, nullptr), 0);
    // The notice names the parent, not the deleted folder, so the toolbar has to find out itself
    // which entries below it are gone: Sports and, with it, Takes.
    bar->ReactOnFolderDeleted(m_pool.get(), m_shows);
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows", Prefix() + "\\Shows\\News"}));
    // The folders were added as Shows, News, Sport, Takes; newest first and without the last two,
    // News and Shows remain.
    EXPECT_EQ(*bar->GetRecentFolders(m_poolId), (std::deque<CUUID>{m_news, m_shows}));
}

TEST_F(ExploreToolBarServersAndFoldersTest, TypedAddressesSelectTheirFolderOrSayWhyNot)
{
    // A typed address is answered by selecting its folder in the tree, so the tree must know the
    // server first.
    ASSERT_NO_FATAL_FAILURE(AttachToTree());
    bar->AddAddress(m_pool.get(), CUUID(), false);
    const std::string display = Narrow(CKezDbServerBase::GetDisplayName(m_pool.get()));
    const std::wstring notFound =
        std::wstring(AddressBar::kNotFoundMessage) + CKezDbServerBase::GetDisplayName(m_pool.get()) + L"'.";
    // One typed text with its outcome: either a message, or the folder that the tree must then
    // show.
    struct SCase
    {
        std::wstring text;
        const wchar_t* message; // null: the folder is selected
        CUUID folder;
    };
    const std::wstring id = std::to_wstring(m_poolId);
    const std::wstring name = CKezDbServerBase::GetDisplayName(m_pool.get());
    // Both slashes work, the leading one may be missing, and a final dot is ignored. A path to a
    // file selects the folder around it, and an id with nothing after the colon selects the root,
    // a null id. A path without a server is enough while there is only one. "Pool" lacks its host
    // and is a malformed server name, while "Nobody@nowhere" is well formed but unknown.
    const std::vector<SCase> cases = {
        {id + L":\\Shows\\News", nullptr, m_news},
        {id + L":Shows/Sport.", nullptr, m_sport},
        {id + L":\\Shows\\News\\clip.wav", nullptr, m_news},
        {id + L":", nullptr, CUUID()},
        {L"Shows", nullptr, m_shows},
        {name + L":\\Shows\\Sport", nullptr, m_sport},
        {id + L":\\Shows\\Nothing", notFound.c_str(), {}},
        {L"200:\\Shows", AddressBar::kNoServerWithIdMessage, {}},
        {L"300:\\Shows", AddressBar::kNoServerWithIdMessage, {}},
        {L"Pool:\\Shows", AddressBar::kBadServerMessage, {}},
        {L"Nobody@nowhere:\\Shows", AddressBar::kNoServerWithNameMessage, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Made anew for each case, so the number of boxes starts at zero.
        MessageBoxResponder boxes;
        ASSERT_NO_FATAL_FAILURE(Type(c.text));
        ASSERT_TRUE(bar->CanGoToAddress());
        bar->GoToTypedAddress();
        // The field keeps exactly what was typed, on success as on failure, so the user can
        // correct it.
        EXPECT_EQ(bar->GetTypedAddress(), c.text);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.message);
            continue;
        }
        EXPECT_EQ(boxes.Count(), 0u) << Narrow(boxes.Last().text);
        EXPECT_EQ(m_tree->GetCurrentServer(), m_poolId);
        EXPECT_EQ(m_tree->GetCurrentFolder(), c.folder);
    }

    // Without ':' a second server makes the server ambiguous.
    ASSERT_NO_FATAL_FAILURE(LogIn(L"Other", m_other));
    // The same text selected a folder in the loop above; only the second registered server changes
    // the outcome.
    MessageBoxResponder boxes;
    ASSERT_NO_FATAL_FAILURE(Type(L"Shows"));
    bar->GoToTypedAddress();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, AddressBar::kSpecifyServerMessage);
}

TEST_F(ExploreToolBarServersAndFoldersTest, ChoosingAGoneFolderRemovesItsEntry)
{
    ASSERT_NO_FATAL_FAILURE(AttachToTree());
    // A folder the tree has never shown, so only the server can tell that it is gone.
    const CUUID old = m_pool->AddFolder(m_pool->AddFolder(CUUID(), "Archive"), "Old");
    ASSERT_FALSE(old.IsNull());
    bar->AddAddress(m_pool.get(), CUUID(), false);
    bar->AddAddress(m_pool.get(), old, false);
    bar->AddAddress(m_pool.get(), m_sport, false);
    CVToolBarComboBoxButtonAddress* combo = bar->GetAddressComboButton();
    ASSERT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Archive\\Old", Prefix() + "\\Shows\\Sport"}));

    // Entry 0 is the root, 1 the old folder and 2 Sport. SelectItem gets FALSE for its notify
    // argument, so the test reports the choice to the toolbar itself.
    combo->SelectItem(2, FALSE);
    bar->OnAddressSelected();
    EXPECT_EQ(m_tree->GetCurrentFolder(), m_sport);
    EXPECT_EQ(Narrow(bar->GetCurrentAddress()), Prefix() + "\\Shows\\Sport");
    // Choosing the entry shown already asks the tree nothing.
    bar->OnAddressSelected();

    ASSERT_NE(m_pool->DeleteFileW(old, nullptr), 0);
    // The toolbar was not told of the deletion, so the entry is still there to choose and only
    // choosing it reveals that the folder is gone.
    combo->SelectItem(1, FALSE);
    bar->OnAddressSelected();
    EXPECT_EQ(Entries(), (std::vector<std::string>{Root(), Prefix() + "\\Shows\\Sport"}));
    EXPECT_EQ(*bar->GetRecentFolders(m_poolId), (std::deque<CUUID>{m_sport}));
    // The failed choice must leave the tree where it was.
    EXPECT_EQ(m_tree->GetCurrentFolder(), m_sport);
}

TEST_F(ExploreToolBarServersAndFoldersTest, EnablingFollowsTheServersAndTheAddress)
{
    const auto enabled = [&](UINT id) {
        bar->OnUpdateCmdUI(explore, TRUE);
        const int index = bar->CommandToIndex(id);
        // The result is read from the button's style after an update pass. A command without a
        // button has a negative index and counts as not enabled.
        return index >= 0 && (bar->GetButtonStyle(index) & TBBS_DISABLED) == 0;
    };
    // Before any address the combo counts as not available.
    EXPECT_FALSE(enabled(ID_EXPLORE_ADDRESS));
    EXPECT_FALSE(enabled(ID_EXPLORE_GO_TO_ADDRESS));
    bar->AddAddress(m_pool.get(), CUUID(), true);
    EXPECT_TRUE(enabled(ID_EXPLORE_ADDRESS_LABEL));
    EXPECT_TRUE(enabled(ID_EXPLORE_ADDRESS));
    // A root is shown: no level up.
    EXPECT_FALSE(enabled(ID_EXPLORE_ONE_LEVEL_UP));
    bar->AddAddress(m_pool.get(), m_news, true);
    EXPECT_TRUE(enabled(ID_EXPLORE_ONE_LEVEL_UP));
    ASSERT_NO_FATAL_FAILURE(Type(L""));
    EXPECT_FALSE(enabled(ID_EXPLORE_GO_TO_ADDRESS));
    // The Go command asks only for some text; whether the address leads anywhere is checked later,
    // when it is used.
    ASSERT_NO_FATAL_FAILURE(Type(L"1:\\Shows"));
    EXPECT_TRUE(enabled(ID_EXPLORE_GO_TO_ADDRESS));
    // With no server logged in everything is disabled, typed text or not.
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_pool.get()));
    // The text typed above is still in the field, so the missing server alone must disable the Go
    // command.
    for (UINT id : {ID_EXPLORE_ADDRESS_LABEL, ID_EXPLORE_ADDRESS, ID_EXPLORE_ONE_LEVEL_UP, ID_EXPLORE_GO_TO_ADDRESS})
        EXPECT_FALSE(enabled(id)) << id;
}
