// The options pane: its sides with and without servers, dropped archives, the initial
// choice of Main server and partner, the folder option, servers that log out during a run,
// the diff sessions and the messages of a refused run.

#include "OptionsPaneFixture.h"

#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/archives/VArchivesInterface.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <thread>

namespace kez::serverdiff::test {
namespace {

// Drives the options pane by calling its handlers directly and reads the outcome back from its
// combos, labels, check boxes and the recorded message boxes. Servers are real connections made by
// Connect, while server roles, the folder picker and the state of a run are answered by the
// overrides in CTestOptionsPane. Cases that connect before Open find the servers in the combos at
// once; the others bring them in with OnMsgAttachServer or drop archives. No comparison is
// started: Prepare does what comes before one, and it clears the boxes first, so BoxText
// afterwards belongs to that call.
constexpr std::uint32_t kFiles = eKindFiles;
// Stands for a kind that needs neither a file type nor folders: its prepare succeeds in states
// where that for files is refused.
constexpr std::uint32_t kDeployTasks = eKindDeployTasks;

using SDOptionsPane = OptionsPaneTest;

TEST_F(SDOptionsPane, WithoutServersBothSidesOfferTheArchivePlaceholder)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const std::size_t side : {CServerDiffOptionsView::kLeft, CServerDiffOptionsView::kRight}) {
        CCbServer& combo = pane->GetSideCombo(side);
        EXPECT_EQ(Texts(combo), std::vector<std::wstring>{L"Drag'n'drop an archive here!"});
        EXPECT_EQ(Handles(combo), std::vector<std::uint16_t>{kArchivePlaceholder});
        EXPECT_EQ(combo.GetCurSel(), 0);
    }
    // With no server on either side there are no types to offer, so "any type" stands alone and
    // the combo is disabled.
    ASSERT_EQ(pane->GetCbType().GetCount(), 1);
    std::wstring type;
    pane->GetCbType().GetLBText(0, type);
    EXPECT_EQ(type, L"any type");
    // The item data is what GetType reports after a prepare, so 0 stands for no restriction by
    // type.
    EXPECT_EQ(pane->GetCbType().GetItemData(0), 0u);
    EXPECT_FALSE(pane->GetCbType().IsWindowEnabled());
    // The initial states of the check boxes.
    EXPECT_EQ(pane->GetChkShowDifferences().GetCheck(), BST_CHECKED);
    EXPECT_EQ(pane->GetChkShowOnlyMissing().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(pane->GetChkIgnoreHistorySize().GetCheck(), BST_CHECKED);
    EXPECT_EQ(pane->GetChkFolders().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(pane->GetChkSubfolders().GetCheck(), BST_CHECKED);
    EXPECT_FALSE(pane->GetChkSubfolders().IsWindowEnabled());
    EXPECT_FALSE(pane->GetBrowseButton(CServerDiffOptionsView::kLeft).IsWindowEnabled());
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kLeft)), L"Folder/project left:");
    // A run without sides is refused.
    EXPECT_FALSE(Prepare(kFiles));
    // Both sides are empty, but the left one is checked first and gives the message.
    EXPECT_EQ(BoxText(), L"Server left: No server selected!");

    // A dropped archive replaces the placeholder on its side.
    const SFilePathParts archive = MakeArchive("shots");
    EXPECT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerLeft(), archive));
    // The placeholder is gone and not merely followed by the archive.
    EXPECT_EQ(Texts(pane->GetCbServerLeft()), std::vector<std::wstring>{archive.GetFullPath()});
    // The archive gets a handle of its own above the placeholder's, which is how the two kinds of
    // entry can be told apart.
    EXPECT_GT(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), kArchivePlaceholder);
    EXPECT_EQ(Handles(pane->GetCbServerRight()), std::vector<std::uint16_t>{kArchivePlaceholder});
    EXPECT_EQ(TextOf(pane->GetSideLabel(CServerDiffOptionsView::kLeft)), L"Archive left:");
    // One archive side is enough to disable the folder option.
    EXPECT_FALSE(pane->GetChkFolders().IsWindowEnabled());
    // A path that names no file changes nothing.
    SFilePathParts missing = archive;
    // Only the name changes, so the path still has a valid folder and extension and fails for the
    // missing file alone.
    missing.m_Name = L"missing";
    EXPECT_FALSE(pane->OnArchiveDropped(&pane->GetCbServerLeft(), missing));
    EXPECT_EQ(pane->GetCbServerLeft().GetCount(), 1);
}

TEST_F(SDOptionsPane, ServersThatLogInLaterTakeThePlaceholdersPlace)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::uint16_t first = Connect("First");
    ASSERT_NE(first, 0);
    // Connect makes the server known to the application; the pane learns of it through this call.
    // It answers 0 when it takes the server and 1 when it refuses.
    ASSERT_EQ(pane->OnMsgAttachServer(first, 0), 0);
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), std::vector<std::uint16_t>{first});
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), first);
    // The left side has selected the only server, and the right combo leaves out whatever the left
    // one has selected, so its placeholder stays.
    EXPECT_EQ(Handles(pane->GetCbServerRight()), std::vector<std::uint16_t>{kArchivePlaceholder});
    EXPECT_EQ(TextOf(pane->GetSideLabel(CServerDiffOptionsView::kLeft)), L"Server left:");

    const std::uint16_t second = Connect("Second");
    ASSERT_EQ(pane->OnMsgAttachServer(second, 0), 0);
    // A newcomer does not push out the left selection; it goes to the right side, which had
    // nothing to select so far.
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), first);
    EXPECT_EQ(Handles(pane->GetCbServerRight()), std::vector<std::uint16_t>{second});
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), second);
    // Handle 0 and a server attached already are refused.
    EXPECT_EQ(pane->OnMsgAttachServer(0, 0), 1);
    EXPECT_EQ(pane->OnMsgAttachServer(second, 0), 1);
}

TEST_F(SDOptionsPane, TheSameArchiveIsNeverOnBothSides)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const SFilePathParts first = MakeArchive("first");
    const SFilePathParts second = MakeArchive("second");
    ASSERT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerLeft(), first));
    // A second drop on the same side adds an entry and selects it, so the left combo ends with two
    // archives and the later one chosen.
    ASSERT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerLeft(), second));
    const std::vector<std::uint16_t> archives = Handles(pane->GetCbServerLeft());
    ASSERT_EQ(archives.size(), 2u);
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), archives[1]);
    // Nothing was dropped on the right. It offers the first archive because the left side no
    // longer has it selected.
    EXPECT_EQ(Handles(pane->GetCbServerRight()), std::vector<std::uint16_t>{archives[0]});

    // The left side's archive dropped on the right: the left side moves to the other one.
    ASSERT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerRight(), second));
    // Before the drop the left side had archives[1] and the right side archives[0]. Dropping
    // archives[1] on the right swaps them, as leaving the left side alone would compare an archive
    // with itself.
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), archives[0]);
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), archives[1]);
    EXPECT_EQ(TextOf(pane->GetSideLabel(CServerDiffOptionsView::kRight)), L"Archive right:");

    // Two archive sides need no sessions.
    EXPECT_TRUE(Prepare(kFiles)) << BoxText();
    EXPECT_EQ(pane->GetLeftSide().handle, archives[0]);
    EXPECT_EQ(pane->GetRightSide().handle, archives[1]);
    // Sessions are opened for servers; an archive side is known by its handle and a null session.
    EXPECT_EQ(pane->GetLeftSide().session, nullptr);
    EXPECT_EQ(pane->GetType(), 0u);
}

TEST_F(SDOptionsPane, AMainServerStartsLeftWithItsPartnerRight)
{
    const std::uint16_t other = Connect("Other");
    // Connected second, so that its place on the left cannot come from being first in the list.
    const std::uint16_t main = Connect("Main");
    const std::uint16_t replication = Connect("Replication");
    ASSERT_NE(replication, 0);
    // The initial sides are chosen while the pane initialises, so the roles must be set in this
    // callback. The servers are connected before Open because the callback needs their ids.
    ASSERT_NO_FATAL_FAILURE(Open([&](CTestOptionsPane& options) {
        options.types[main] = CKezDbI::eServerTypeMain;
        options.types[replication] = CKezDbI::eServerTypeReplication;
        // The lookup has a direction, (server, other), so the partnership is entered both ways.
        options.partners = {{main, replication}, {replication, main}};
    }));
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), (std::vector<std::uint16_t>{other, main, replication}));
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), main);
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), replication);
    // Three servers less the one selected on the left. The partner comes last here, so its
    // selection is not just the first entry either.
    EXPECT_EQ(Handles(pane->GetCbServerRight()), (std::vector<std::uint16_t>{other, replication}));
    EXPECT_EQ(TextOf(pane->GetSideLabel(CServerDiffOptionsView::kLeft)), L"Server left:");
    EXPECT_TRUE(pane->GetChkFolders().IsWindowEnabled());
    // Two servers: the type combo offers their types after "any type".
    EXPECT_TRUE(pane->GetCbType().IsWindowEnabled());
    EXPECT_GT(pane->GetCbType().GetCount(), 1);
    std::wstring first;
    pane->GetCbType().GetLBText(0, first);
    EXPECT_EQ(first, L"any type");
    EXPECT_EQ(pane->GetCbType().GetCurSel(), 0);
    // Starts behind "any type", whose data is 0. The ids 1 and 2 must not be offered as types.
    for (int index = 1; index < pane->GetCbType().GetCount(); ++index) {
        const DWORD_PTR id = pane->GetCbType().GetItemData(index);
        EXPECT_NE(id, 1u);
        EXPECT_NE(id, 2u);
    }
}

TEST_F(SDOptionsPane, TheTypeComboListsEachNameOnceAndKeepsTheChosenType)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    const std::uint16_t third = Connect("Third");
    ASSERT_NE(third, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    // The second argument is the side: 0 for left, 1 for right.
    ASSERT_TRUE(pane->setServerHandle(left, 0));
    ASSERT_TRUE(pane->setServerHandle(right, 1));
    CComboBox& types = pane->GetCbType();
    // Index 2 is selected below, which takes "any type" and at least two real types.
    ASSERT_GT(types.GetCount(), 2);
    // Both servers hold the same types: each name once.
    std::set<std::wstring> names;
    // The insert reports false for a name already in the set, so a type listed once per server
    // would fail here with its name.
    for (int index = 0; index < types.GetCount(); ++index) {
        std::wstring name;
        types.GetLBText(index, name);
        EXPECT_TRUE(names.insert(name).second) << kez::utils::WideToUtf8(name);
    }
    types.SetCurSel(2);
    std::wstring chosen;
    types.GetLBText(2, chosen);
    const DWORD_PTR chosenId = types.GetItemData(2);
    ASSERT_TRUE(Prepare(kFiles)) << BoxText();
    // What counts is the item data of the selected entry, not its index 2.
    EXPECT_EQ(pane->GetType(), chosenId);

    // Another right server with the same type: kept.
    ASSERT_TRUE(pane->setServerHandle(third, 1));
    // The new right server may cause a refill, so the entry is looked up again at its current
    // index and compared by name.
    ASSERT_GE(types.GetCurSel(), 0);
    std::wstring kept;
    types.GetLBText(types.GetCurSel(), kept);
    EXPECT_EQ(kept, chosen);
    // No type combo selection: no run, and no message either.
    types.SetCurSel(-1);
    EXPECT_FALSE(Prepare(kFiles));
    EXPECT_EQ(boxes.Count(), 0u);
    // The combo still has no selection; a kind other than files does not ask for one.
    EXPECT_TRUE(Prepare(kDeployTasks));
}

TEST_F(SDOptionsPane, AMainServerWithoutPartnerKeepsTheRightChoice)
{
    const std::uint16_t first = Connect("First");
    const std::uint16_t second = Connect("Second");
    const std::uint16_t main = Connect("Main");
    ASSERT_NE(main, 0);
    // Main server by type, but with no entry in partners, so there is no counterpart to select on
    // the right.
    ASSERT_NO_FATAL_FAILURE(Open([&](CTestOptionsPane& options) { options.types[main] = CKezDbI::eServerTypeMain; }));
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), main);
    // Either of the two others will do; the test does not depend on which one comes first.
    EXPECT_NE(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), main);
    EXPECT_EQ(pane->GetCbServerRight().GetCount(), 2);

    // From here second is the remembered right server, and it has to survive the next change on
    // the left.
    ASSERT_TRUE(pane->setServerHandle(second, 1));
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), second);
    // The right combo still contains second after this, so the selection there is restored.
    ASSERT_TRUE(pane->setServerHandle(main, 0));
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), second);
    // The left side's server never stands on the right; with the remembered right server
    // gone from the right, its first entry is taken.
    ASSERT_TRUE(pane->setServerHandle(second, 0));
    const std::vector<std::uint16_t> right = Handles(pane->GetCbServerRight());
    // Compared as sets, since the order of the entries does not matter here: three servers less
    // second leave first and main.
    EXPECT_EQ(std::set<std::uint16_t>(right.begin(), right.end()), (std::set<std::uint16_t>{first, main}));
    EXPECT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kRight), right.front());
    // Second is selected on the left and so is absent from the right combo: selecting it there
    // fails and changes nothing by force.
    EXPECT_FALSE(pane->setServerHandle(second, 1));
    // Not found is reported as the largest size_t, so the result has to be tested before it is
    // used as an index.
    EXPECT_EQ(pane->SearchServerHandleInCb(&second, 1), ~std::size_t{0});
}

TEST_F(SDOptionsPane, TheFolderOptionNeedsAFolderOnEachServerAndIsOffForArchives)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    ASSERT_NE(right, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), left);
    // SetCheck changes the mark without a click notification, so the handler is called by hand to
    // bring the dependent controls up to date.
    pane->GetChkFolders().SetCheck(BST_CHECKED);
    pane->OnBnClickedCbFolders();
    for (const std::size_t side : {CServerDiffOptionsView::kLeft, CServerDiffOptionsView::kRight}) {
        EXPECT_EQ(TextOf(pane->GetFolderEdit(side)), L"Select folder/project!");
        // This colour marks an edit that still asks for a folder; with a folder set it returns to
        // the default.
        EXPECT_EQ(pane->GetFolderEdit(side).GetTextColor(), RGB(233, 131, 0));
        EXPECT_TRUE(pane->GetBrowseButton(side).IsWindowEnabled());
    }
    // Until something is chosen the label names both possibilities; afterwards it says "Folder on"
    // or "Project on".
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kLeft)),
              L"Folder/project on '" + *CKezDbServers::GetInstance()->GetServerName(left) + L"':");
    EXPECT_TRUE(pane->GetChkSubfolders().IsWindowEnabled());

    // Neither side has a folder yet, and the left one is complained about first.
    EXPECT_FALSE(Prepare(kFiles));
    EXPECT_EQ(BoxText(), L"You need to select a folder/project for server '" + Server(left).name + L"' first!");
    // The other kinds take no folders.
    EXPECT_TRUE(Prepare(kDeployTasks)) << BoxText();

    // A null parent id puts the folder at the top level of the server.
    const CUUID folder = Server(left).connection->AddFolder(CUUID(), "shots");
    ASSERT_FALSE(folder.IsNull());
    // The arguments are the id, whether it is a folder rather than a project, and the text for the
    // edit.
    pane->SetFolderLeft(folder, true, L"shots");
    EXPECT_EQ(pane->GetFolderEdit(CServerDiffOptionsView::kLeft).GetTextColor(), CColorCtrl<CEdit>::kDefaultColor);
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kLeft)),
              L"Folder on '" + *CKezDbServers::GetInstance()->GetServerName(left) + L"':");
    // All kinds include files, so the folders are needed again. The left side has one now, which
    // moves the complaint to the right.
    EXPECT_FALSE(Prepare(kAllKinds));
    EXPECT_EQ(BoxText(), L"You need to select a folder/project for server '" + Server(right).name + L"' first!");

    // An archive side switches the option off.
    ASSERT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerRight(), MakeArchive("side")));
    EXPECT_FALSE(pane->GetChkFolders().IsWindowEnabled());
    // The check box is still checked although disabled; running the handler shows that the mark
    // alone does not enable the browse button and the subfolder box again.
    pane->OnBnClickedCbFolders();
    EXPECT_FALSE(pane->GetBrowseButton(CServerDiffOptionsView::kRight).IsWindowEnabled());
    EXPECT_FALSE(pane->GetChkSubfolders().IsWindowEnabled());
    EXPECT_FALSE(Prepare(kFiles));
    EXPECT_EQ(BoxText(), L"You need to select a folder/project for right archive first!");
}

TEST_F(SDOptionsPane, ARightServerChangeKeepsOnlyAFolderThatExistsThere)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    const std::uint16_t third = Connect("Third");
    ASSERT_NE(third, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(pane->GetSelectedHandle(CServerDiffOptionsView::kLeft), left);
    ASSERT_TRUE(pane->setServerHandle(right, 1));
    pane->GetChkFolders().SetCheck(BST_CHECKED);
    pane->OnBnClickedCbFolders();

    CKezDbServer& server = *Server(right).connection;
    // The folders are made on the right server alone, so that third cannot have them.
    const CUUID shots = server.AddFolder(CUUID(), "shots");
    const CUUID takes = server.AddFolder(shots, "takes");
    ASSERT_FALSE(takes.IsNull());
    // The text "picked" differs from the real path on purpose: if it is replaced later, the path
    // must have come from the server.
    pane->SetFolderRight(takes, true, L"picked");
    // Setting a folder shows the given text as it is, without asking the server.
    EXPECT_EQ(TextOf(pane->GetFolderEdit(CServerDiffOptionsView::kRight)), L"picked");

    // The same server again: the folder stays, with the server's path.
    ASSERT_TRUE(pane->setServerHandle(right, 1));
    EXPECT_EQ(pane->GetRightSide().folder, takes);
    EXPECT_TRUE(pane->GetRightSide().isFolder);
    // The path is built from the parents on the server, here "takes" within "shots", and replaces
    // "picked".
    EXPECT_EQ(TextOf(pane->GetFolderEdit(CServerDiffOptionsView::kRight)), L"shots\\takes");
    // A project is told apart.
    const CUUID project = server.AddProject(shots, "reel");
    ASSERT_FALSE(project.IsNull());
    // Passes true although this is a project. Selecting the server again looks the id up there and
    // corrects the flag to false.
    pane->SetFolderRight(project, true, L"picked");
    ASSERT_TRUE(pane->setServerHandle(right, 1));
    EXPECT_FALSE(pane->GetRightSide().isFolder);
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kRight)),
              L"Project on '" + *CKezDbServers::GetInstance()->GetServerName(right) + L"':");

    // A server without that folder: cleared, and the edit asks for one.
    ASSERT_TRUE(pane->setServerHandle(third, 1));
    // The id must not survive the change, or a run would use a folder that third does not know.
    EXPECT_TRUE(pane->GetRightSide().folder.IsNull());
    EXPECT_EQ(TextOf(pane->GetFolderEdit(CServerDiffOptionsView::kRight)), L"Select folder/project!");
    EXPECT_EQ(pane->GetFolderEdit(CServerDiffOptionsView::kRight).GetTextColor(), RGB(233, 131, 0));
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kRight)),
              L"Folder/project on '" + *CKezDbServers::GetInstance()->GetServerName(third) + L"':");
}

TEST_F(SDOptionsPane, TheFolderPickerSetsTheSidesFolder)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    ASSERT_NE(right, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(pane->setServerHandle(left, 0));
    // Made on the left server alone, so the right side has nothing to take over when the left one
    // is set.
    const CUUID folder = Server(left).connection->AddFolder(CUUID(), "renders");
    ASSERT_FALSE(folder.IsNull());

    // Cancelled: nothing changes.
    pane->OnBnClickedPbBrowseForFolderLeft();
    // The picker was opened for the left server, though it answered as cancelled: the fixture
    // records the handle before it decides.
    EXPECT_EQ(pane->pickerServers, std::vector<std::uint16_t>{left});
    EXPECT_TRUE(pane->GetLeftSide().folder.IsNull());

    // From now on the picker answers with this folder.
    pane->pickedFolder.emplace(folder, L"renders");
    pane->OnBnClickedPbBrowseForFolderLeft();
    EXPECT_EQ(pane->GetLeftSide().folder, folder);
    // The edit shows the path the picker returned.
    EXPECT_EQ(TextOf(pane->GetFolderEdit(CServerDiffOptionsView::kLeft)), L"renders");
    EXPECT_EQ(TextOf(pane->GetFolderLabel(CServerDiffOptionsView::kLeft)),
              L"Folder on '" + *CKezDbServers::GetInstance()->GetServerName(left) + L"':");
    // The right side has no such folder and keeps none.
    EXPECT_TRUE(pane->GetRightSide().folder.IsNull());

    // An archive side has no picker.
    ASSERT_TRUE(pane->OnArchiveDropped(&pane->GetCbServerRight(), MakeArchive("side")));
    pane->OnBnClickedPbBrowseForFolderRight();
    // Still the two calls for the left side, one cancelled and one answered; the archive side
    // added none.
    EXPECT_EQ(pane->pickerServers.size(), 2u);
}

TEST_F(SDOptionsPane, ASideThatLogsOutDuringARunCancelsItAndClosesItsSession)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    // Connected so that one server can leave without being a side; with three servers the right
    // side is therefore set explicitly.
    const std::uint16_t bystander = Connect("Bystander");
    ASSERT_NE(bystander, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(pane->setServerHandle(right, 1));
    ASSERT_TRUE(Prepare(kFiles)) << BoxText();
    CKezDbServerBase* session = pane->GetDiffSession(right);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsValid());
    // The prepared side and the lookup by handle must share one session, or the logout below would
    // close the wrong one.
    EXPECT_EQ(pane->GetRightSide().session, session);

    // A server that is no side leaves quietly.
    pane->running = true;
    // A cancel resets running but not this flag, so the pane goes on seeing a comparison whose
    // threads may still use the session.
    pane->threadsAlive = true;
    ASSERT_TRUE(pane->DetachServer(bystander, true));
    // The run is left alone: no cancel is asked for when the server is on neither side.
    EXPECT_EQ(pane->cancels, 0);
    EXPECT_TRUE(pane->running);

    boxes.Clear();
    ASSERT_TRUE(pane->DetachServer(right, true));
    EXPECT_EQ(pane->cancels, 1);
    // The session is out of reach for new work at once, although the object itself still exists.
    EXPECT_EQ(pane->GetDiffSession(right), nullptr);
    EXPECT_EQ(pane->GetRightSide().session, nullptr);
    // Logged out, and kept until the run's threads are done with it.
    EXPECT_EQ(pane->GetRetiredSessionCount(), 1u);
    // Reading through the old pointer is possible because the retired list still owns the session.
    EXPECT_FALSE(session->IsValid());
    const std::wstring expected =
        L"The comparison was canceled because the server '" + Server(right).name + L"' logged out!";
    // The box is awaited in the message loop and not expected as soon as DetachServer returns.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }));
    EXPECT_EQ(BoxText(), expected);
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // Both the bystander and the right server are gone from the left combo, which listed all three
    // servers before.
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), std::vector<std::uint16_t>{left});
    EXPECT_EQ(Handles(pane->GetCbServerRight()), std::vector<std::uint16_t>{kArchivePlaceholder});

    // The run's threads end; the left server is still there and the next prepare lets the old
    // session go.
    pane->threadsAlive = false;
    // Refused, as the right side has just its placeholder. Retired sessions are let go all the
    // same, so a refused run is enough to clean them up.
    EXPECT_FALSE(Prepare(kFiles));
    EXPECT_EQ(pane->GetRetiredSessionCount(), 0u);
    EXPECT_NE(pane->GetDiffSession(left), nullptr);

    // Without a run nothing is said.
    boxes.Clear();
    ASSERT_TRUE(pane->DetachServer(left, true));
    // The count rises although nothing runs: the pane asks for a cancel whenever a side leaves.
    // That call answers false this time, and without a cancelled run no message follows.
    EXPECT_EQ(pane->cancels, 2);
    // The condition never comes true, so the loop runs for its whole time limit and gives a late
    // box the chance to appear.
    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(pane->GetDiffSession(left), nullptr);
    // Nothing ran, so nothing kept it.
    EXPECT_EQ(pane->GetRetiredSessionCount(), 0u);
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), std::vector<std::uint16_t>{kArchivePlaceholder});
}

TEST_F(SDOptionsPane, ASecondRunReusesTheDiffSessions)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    ASSERT_NE(right, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(Prepare(kAllKinds)) << BoxText();
    CKezDbServerBase* leftSession = pane->GetLeftSide().session;
    CKezDbServerBase* rightSession = pane->GetRightSide().session;
    ASSERT_NE(leftSession, nullptr);
    ASSERT_NE(rightSession, nullptr);
    // The comparison works on a connection of its own and not on the one the user logged in with.
    EXPECT_NE(leftSession, Server(left).connection.get());
    // The suffix tells the diff connections apart from the application's own by name.
    EXPECT_EQ(leftSession->GetAppName(), kez::utils::WideToUtf8(GetApplicationName() + L" diff"));
    EXPECT_TRUE(leftSession->IsValid());

    ASSERT_TRUE(Prepare(kFiles)) << BoxText();
    EXPECT_EQ(pane->GetLeftSide().session, leftSession);
    EXPECT_EQ(pane->GetRightSide().session, rightSession);
    // One session per side from the first prepare; the second one found both and created none.
    EXPECT_EQ(pane->sessionsCreated, 2);

    // The run flags follow the check boxes.
    pane->GetChkShowOnlyMissing().SetCheck(BST_CHECKED);
    pane->OnBnClickedCbShowOnlyMissing();
    // Showing only what is missing leaves no use for the history size, so its box is disabled
    // while its check mark stays.
    EXPECT_FALSE(pane->GetChkIgnoreHistorySize().IsWindowEnabled());
    ASSERT_TRUE(Prepare(kFiles));
    EXPECT_TRUE(pane->GetShowDifferences());
    EXPECT_TRUE(pane->GetShowOnlyMissing());
    // The box is still checked but disabled, and a disabled box counts as off. The flags follow
    // the state of the controls, not the mark alone.
    EXPECT_FALSE(pane->GetIgnoreHistorySize());
    pane->GetChkShowDifferences().SetCheck(BST_UNCHECKED);
    pane->OnBnClickedCbShowDifferences();
    EXPECT_FALSE(pane->GetChkShowOnlyMissing().IsWindowEnabled());
    EXPECT_TRUE(pane->GetChkIgnoreHistorySize().IsWindowEnabled());
    ASSERT_TRUE(Prepare(kFiles));
    EXPECT_FALSE(pane->GetShowDifferences());
    // The same rule on the other box: it is still checked, but switching off the differences has
    // disabled it. The history box is enabled again, so its old mark counts once more.
    EXPECT_FALSE(pane->GetShowOnlyMissing());
    EXPECT_TRUE(pane->GetIgnoreHistorySize());
    EXPECT_EQ(pane->sessionsCreated, 2);

    // A kind's worker reads the folder check boxes as the run was prepared.
    pane->GetChkSubfolders().SetCheck(BST_UNCHECKED);
    ASSERT_TRUE(Prepare(kFiles));
    // Checked again after the prepare, so that the box and the prepared value differ and the
    // worker shows which of them it reads.
    pane->GetChkSubfolders().SetCheck(BST_CHECKED);
    bool within = true;
    bool subfolders = true;
    // Joined at once, so both results are written before they are checked and the captured locals
    // outlive the thread.
    std::thread([&] {
        within = pane->IsCompareWithinFolders();
        subfolders = pane->IsCompareSubfolders();
    }).join();
    // The folder box was never checked in this case, so the prepared value is false as well.
    EXPECT_FALSE(within);
    EXPECT_FALSE(subfolders);
    // On the window's own thread the same call reads the box as it is now, and so gives true where
    // the worker got false.
    EXPECT_TRUE(pane->IsCompareSubfolders());
}

TEST_F(SDOptionsPane, ARefusedSideSaysWhy)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    ASSERT_NE(right, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::wstring leftName = Server(left).name;
    const std::wstring rightName = Server(right).name;
    // Read in advance: once the last case has unregistered the server, its name can no longer be
    // looked up.
    const std::wstring registered = *CKezDbServers::GetInstance()->GetServerName(right);
    struct SCase
    {
        const char* name;
        // Runs within the loop after the reset, and brings about the one condition that should
        // refuse the run.
        std::function<void()> arrange;
        std::wstring message;
    };
    // The result 77 matches none of the three named failures and leads to the general message. The
    // case "gone" has to stay last, since the reset in the loop does not register the server
    // again.
    const std::vector<SCase> cases = {
        {"no selection", [&] { pane->GetCbServerLeft().SetCurSel(-1); }, L"Server left: No server selected!"},
        {"replication without system administrator", [&] { pane->replication = {left}; },
         L"Please log in as system administrator on the replication server '" + leftName +
             L"'\nto be able to find the differences!"},
        {"out of memory", [&] { pane->sessionFailure = CVExecuteSessions::eResultOutOfMemory; },
         L"Out of memory: Connection to left server could not be established!"},
        {"open failed", [&] { pane->sessionFailure = CVExecuteSessions::eResultOpenFailed; },
         L"Failed to connect to left server!"},
        {"login failed", [&] { pane->sessionFailure = CVExecuteSessions::eResultLoginFailed; },
         L"Failed to login to left server!"},
        {"unknown", [&] { pane->sessionFailure = 77; },
         L"Unknown error: Connection to left server could not be established!"},
        {"gone", [&] { CKezDbServers::GetInstance()->UnregisterServer(rightName); },
         L"Server right: The server ' " + registered + L"' is not avaialable anymore!"},
    };
    for (const SCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        // Selects both sides anew, which also undoes the empty selection of the first case; the
        // two lines after the servers clear what other cases have set.
        ASSERT_TRUE(pane->setServerHandle(left, 0));
        ASSERT_TRUE(pane->setServerHandle(right, 1));
        pane->replication.clear();
        pane->sessionFailure = 0;
        refused.arrange();
        EXPECT_FALSE(Prepare(kFiles));
        // One box exactly: a refusal on the left must not be followed by a complaint about the
        // right side.
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(BoxText(), refused.message);
        // Where the message is not about the right side, the left one was refused and must hold no
        // session. In the case "gone" the left side was in order, so nothing is claimed about its
        // session.
        if (refused.message.find(L"right") == std::wstring::npos) {
            EXPECT_EQ(pane->GetDiffSession(left), nullptr);
        }
    }
}

// An archive job's message that counts its deletion.
class CCountedJobMessage : public CVJobMessageArchiveGeneral
{
public:
    // Takes the counter by reference, so it has to outlive the message. The type is the one value
    // the cases vary.
    CCountedJobMessage(std::uint32_t type, int& deleted)
        : CVJobMessageArchiveGeneral(0, type, SFilePathParts(), nullptr), m_deleted(deleted)
    {
    }
    // Counts up rather than setting a flag, so that the test can ask for exactly one deletion.
    ~CCountedJobMessage() override { ++m_deleted; }

private:
    int& m_deleted;
};

TEST_F(SDOptionsPane, ArchiveJobMessagesRefillTheTypesOfTheirKindsAndAreAllDeleted)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Message types 2, 3 and 7 cause a refill of the type combo; 0, 4 and 5 stand for those that
    // leave it alone.
    const struct
    {
        std::uint32_t type;
        bool refills;
    } cases[] = {{2, true}, {3, true}, {7, true}, {0, false}, {4, false}, {5, false}};
    for (const auto& message : cases) {
        SCOPED_TRACE(message.type);
        // A stray entry that only a refill takes away.
        pane->GetCbType().AddString(L"stray");
        // Taken after the stray entry was added. The last three cases do not remove theirs, so the
        // count grows from 2 to 3 to 4, and a fixed number would not do.
        const int before = pane->GetCbType().GetCount();
        int deleted = 0;
        // Ownership goes to the pane with the pointer. SendMessage returns after the handler has
        // finished, so the deletion can be checked on the next line.
        pane->SendMessage(CVArchivesInterface::m_stcuiMessage,
                          reinterpret_cast<WPARAM>(new CCountedJobMessage(message.type, deleted)), 0);
        EXPECT_EQ(deleted, 1);
        // Without servers a refill leaves "any type" alone, hence 1.
        EXPECT_EQ(pane->GetCbType().GetCount(), message.refills ? 1 : before);
        // The search from -1 covers the whole list, and CB_ERR means the stray entry is gone,
        // which must be so exactly when a refill is expected.
        EXPECT_EQ(pane->GetCbType().FindStringExact(-1, L"stray") == CB_ERR, message.refills);
    }
    // No message at all is no fault either.
    EXPECT_EQ(pane->SendMessage(CVArchivesInterface::m_stcuiMessage, 0, 0), 0);
}

TEST_F(SDOptionsPane, TheArchiveKeywordMapIsFilledFromWorkersAndErasedOnADrop)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Any handle will do: the keyword map is kept by number, and no such archive has to be open.
    constexpr std::uint16_t kArchive = 300;
    constexpr int kPerThread = 200;
    std::vector<std::thread> fillers;
    // The thread number is captured by value, as the loop variable changes while the thread runs;
    // the rest is shared by reference.
    for (int thread = 0; thread < 4; ++thread)
        fillers.emplace_back([&, thread] {
            // The keyword alternates between 1 and 2, and the object ids run from 1 to 800 without
            // a repeat: thread 3 with object 199 gives 3 * 200 + 199 + 1 = 800.
            for (int object = 0; object < kPerThread; ++object)
                pane->AddArchiveKeywordObject(kArchive, static_cast<std::uint16_t>(1 + object % 2),
                                              CUUID(static_cast<std::uint32_t>(thread * kPerThread + object + 1)));
        });
    // All fillers must be done before the counts are read, or the totals would depend on timing.
    for (std::thread& filler : fillers)
        filler.join();
    // Four threads with 100 objects for each of the two keywords give 400; an addition lost
    // between threads would lower the number.
    EXPECT_EQ(pane->GetArchiveKeywordObjectCount(kArchive, 1), 400u);
    EXPECT_EQ(pane->GetArchiveKeywordObjectCount(kArchive, 2), 400u);
    // A keyword or an archive that was never filled counts 0 and is no error.
    EXPECT_EQ(pane->GetArchiveKeywordObjectCount(kArchive, 3), 0u);
    EXPECT_EQ(pane->GetArchiveKeywordObjectCount(kArchive + 1, 1), 0u);
    // Held as a reference across the erase below, to see what becomes of a map already handed out.
    CServerDiffOptionsView::KeywordObjects& map = pane->GetArchiveKeywords(kArchive);
    // The map has one entry per keyword, not one per object.
    EXPECT_EQ(map.size(), 2u);
    // Empties the archive's map but keeps the map object, so the reference taken above still
    // refers to something.
    pane->EraseArchiveKeywords(kArchive);
    EXPECT_EQ(pane->GetArchiveKeywordObjectCount(kArchive, 1), 0u);
    // What was handed out stays usable.
    EXPECT_TRUE(map.empty());
    // An archive without any entries yields an empty map, so callers get a usable reference for it
    // too.
    EXPECT_TRUE(pane->GetArchiveKeywords(kArchive + 1).empty());
}

} // namespace
} // namespace kez::serverdiff::test
