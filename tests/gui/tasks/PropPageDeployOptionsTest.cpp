/*
 * Tests the Options page of the deploy-task sheet: the splitting of row names into target servers,
 * the equality of the options record, and the page itself inside a sheet opened by the shared
 * fixture. The page tests open a new or an existing sheet, change a control or a row from code,
 * call the matching handler by hand and then read the record back through GetOptions. Checked rows
 * of the server list are the targets, in list order, so several tests go through the row helpers
 * of the fixture class. Two tests also write the task record of the Schedule page, because
 * validation and the offered behaviours depend on its trigger mode and real-time flag.
 */
#include "PropPageDeployServersFixture.h"

#include "base/abstractdata/RowServer.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kez::tasks::test;
using kez::ui::test::RunLoopUntil;
using Page = CPropPageDeployOptions;

// The name is cut at the first at sign and the naming service comes back in upper case, while the
// server name keeps its case. A name splits only if something follows the sign: "@HOST" does, with
// an empty server, and "Depot@" does not.
TEST(DeployOptionsTargets, ARowNameSplitsAtItsFirstAtSign)
{
    struct SCase
    {
        std::wstring name;
        bool split;
        std::wstring server;
        std::wstring namingService;
    };
    // "Depot@a@b" shows why the first sign counts: everything after it, "a@b", belongs to the
    // naming service and becomes "A@B".
    const SCase cases[] = {
        {L"Depot@studio-host", true, L"Depot", L"STUDIO-HOST"},
        {L"Depot@a@b", true, L"Depot", L"A@B"},
        {L"@HOST", true, L"", L"HOST"},
        {L"Depot@", false, L"", L""},
        {L"Depot", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const SCase& c : cases) {
        // Narrowing character by character is enough here because the names in the table are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        // The target starts with old text, so a failed split has to empty both fields; leaving
        // them untouched would show up as "stale".
        Page::STargetServer target{L"stale", L"stale"};
        EXPECT_EQ(kez::tasks::SplitTargetServer(c.name, target), c.split);
        EXPECT_EQ(target.m_strServerName, c.server);
        EXPECT_EQ(target.m_strNamingService, c.namingService);
    }
}

TEST(DeployOptionsRecord, RecordsAreEqualOnlyWithEveryFieldAndTheTargetOrder)
{
    Page::SOptions a;
    a.m_vecTargetServers = {{L"H1", L"A"}, {L"H2", L"B"}};
    a.m_iBehavior = Page::kBehaviorRebuildUnderTarget;
    Page::SOptions b = a;
    EXPECT_TRUE(a == b);
    // The same two targets in another order make a different record, because the order of the
    // targets is part of what is stored.
    std::swap(b.m_vecTargetServers[0], b.m_vecTargetServers[1]);
    EXPECT_FALSE(a == b);
    // The record is reset to the original before each further change, so that each comparison
    // differs in one field only.
    b = a;
    b.m_iOverwriteModificationDate = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_uuidTargetFolder = CUUID("0BADF00D-0000-4000-8000000000000001");
    EXPECT_FALSE(a == b);
}

// Adds to the server fixture what the page tests share: a stored record with one target, the list
// rows as text, and checking a row the way the page notices it.
class DeployOptionsPageTest : public DeployServersTest
{
protected:
    // The stored options of a task that deploys to "Depot" only.
    Page::SOptions StoredOptions() const
    {
        Page::SOptions options;
        Page::STargetServer depot;
        // names[1] is the display name of "Depot" with its naming service; splitting it gives the
        // target in the same spelling the page produces for a checked row.
        EXPECT_TRUE(kez::tasks::SplitTargetServer(names[1], depot));
        options.m_vecTargetServers = {depot};
        options.m_iBehavior = Page::kBehaviorRebuildOriginal;
        // This is the only one of the five tested flags set here, so the loop over the check boxes
        // meets both a stored 1 and stored defaults.
        options.m_iOverwriteObjects = 1;
        options.m_iProcessingSequence = Page::kSequenceServersFiles;
        return options;
    }
    // Gives the rows in list order as "name@service", with " [x]" appended when checked, so one
    // string comparison covers name, order and check state.
    std::vector<std::wstring> RowNames()
    {
        std::vector<std::wstring> result;
        // The list hands out its general row type; the cast reaches the server name and relies on
        // this list holding server rows only.
        for (const CRowForVListCtrl* row : Options().GetTargetServersList().GetRows())
            result.push_back(dynamic_cast<const CRowServer*>(row)->GetServer() + (row->IsChecked() ? L" [x]" : L""));
        return result;
    }
    void Check(std::uint64_t row, bool checked)
    {
        // The list tells the page of the changed count itself.
        Options().GetTargetServersList().SetRowCheck(row, checked);
    }
    // Without an at sign find returns npos, and substr then yields the whole text. With one, a
    // trailing " [x]" is cut off along with the naming service.
    static std::wstring ServerName(const std::wstring& displayName)
    {
        return displayName.substr(0, displayName.find(L'@'));
    }
};

// Walks one sheet through a series of changes and takes each back, so every step starts from the
// stored state. IsPageModified compares with the loaded record; it does not remember that
// something was once touched.
TEST_F(DeployOptionsPageTest, AnExistingTaskShowsItsTargetsCheckedAndTracksWhatChanged)
{
    const Page::SOptions stored = StoredOptions();
    OpenExistingSheet({}, true, &stored);
    Page& page = Options();
    // The stored target first and checked; the source server is never a candidate.
    const std::vector<std::wstring> rows = RowNames();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ServerName(rows[0]), L"Depot");
    EXPECT_NE(rows[0].find(L"[x]"), std::wstring::npos);
    EXPECT_EQ(ServerName(rows[1]), L"Vault");
    EXPECT_EQ(rows[1].find(L"[x]"), std::wstring::npos);
    // The handle is found although the record holds only names, so the page has matched the stored
    // target with the open connection.
    EXPECT_EQ(page.GetServerHandleFrom1stCheckedTargetServer(), Depot());
    std::vector<SServerEx> servers;
    page.GetVectorOfServerExs(servers);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].m_strServerName, L"Depot");
    EXPECT_EQ(servers[0].m_usServerId, Depot());
    EXPECT_FALSE(page.IsPageModified());

    // Each field as stored and read back; a changed value colours its label until it is
    // set back.
    struct SCase
    {
        const char* what;
        UINT control;
        void (Page::*handler)();
        // Handler and field are pointers to members, which lets one loop drive five check boxes
        // that differ only in these.
        std::int32_t Page::SOptions::*field;
    };
    const SCase cases[] = {
        {"overwrite objects", Page::IDC_CB_USE_OVERWRITE, &Page::OnBnClickedCbUseOverwrite,
         &Page::SOptions::m_iOverwriteObjects},
        {"overwrite references", Page::IDC_CB_USE_OVERWRITE_REFERENCES, &Page::OnBnClickedCbUseOverwriteReferences,
         &Page::SOptions::m_iOverwriteReferences},
        {"source owner", Page::IDC_CB_USE_SOURCE_OWNER, &Page::OnBnClickedCbUseSourceOwner,
         &Page::SOptions::m_iUseSourceOwner},
        {"creation date", Page::IDC_CB_OVERWRITE_CREATION_DATE, &Page::OnClickedOverwriteCreationDate,
         &Page::SOptions::m_iOverwriteCreationDate},
        {"modification date", Page::IDC_CB_OVERWRITE_MODIFICATION_DATE, &Page::OnClickedOverwriteModificationDate,
         &Page::SOptions::m_iOverwriteModificationDate},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = dynamic_cast<CCheckButton*>(page.GetDlgItem(static_cast<int>(c.control)));
        ASSERT_NE(box, nullptr);
        // The loaded value decides the direction: "overwrite objects" is stored as 1 and gets
        // unchecked first, a flag stored as 0 gets checked first.
        const std::int32_t loaded = stored.*c.field;
        EXPECT_EQ(box->GetCheck(), loaded ? BST_CHECKED : BST_UNCHECKED);
        // SetCheck changes only the box. The record follows when the click handler runs, which is
        // why the handler is called right after it.
        box->SetCheck(loaded ? BST_UNCHECKED : BST_CHECKED);
        (page.*c.handler)();
        EXPECT_EQ(page.GetOptions().*c.field, loaded ? 0 : 1);
        EXPECT_TRUE(page.IsPageModified());
        EXPECT_TRUE(page.IsLabelChanged(c.control));
        // Orange marks a label whose value differs from the loaded one; CLR_DEFAULT further down
        // means that no colour of its own is set.
        EXPECT_EQ(page.GetLabelColor(c.control), RGB(233, 131, 0));
        box->SetCheck(loaded ? BST_CHECKED : BST_UNCHECKED);
        (page.*c.handler)();
        EXPECT_EQ(page.GetOptions().*c.field, loaded);
        EXPECT_FALSE(page.IsPageModified());
        EXPECT_FALSE(page.IsLabelChanged(c.control));
        EXPECT_EQ(page.GetLabelColor(c.control), CLR_DEFAULT);
    }
    page.OnBnClickedRbProcessingSequenceParallel();
    EXPECT_EQ(page.GetOptions().m_iProcessingSequence, Page::kSequenceParallel);
    EXPECT_TRUE(page.IsLabelChanged(Page::IDC_GB_PROCESSING_SEQUENCE));
    // Servers/files is the stored sequence, so choosing it again makes the page unmodified.
    page.OnBnClickedRbProcessingSequenceServersFiles();
    EXPECT_FALSE(page.IsPageModified());

    // Checking the second server makes it a target; moving it first changes the order,
    // moving it back is the stored task again.
    Check(1, true);
    std::vector<Page::STargetServer> targets;
    page.GetVectorOfTargetServers(targets);
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_TRUE(page.IsPageModified());
    EXPECT_TRUE(page.IsLabelChanged(Page::IDC_GB_TARGET_SERVERS));
    Check(1, false);
    EXPECT_FALSE(page.IsPageModified());
    CVListCtrl& list = page.GetTargetServersList();
    // The move buttons work on the selected row, not on the checked one, so row 1 has to be
    // selected first.
    list.SelectRowAt(1, true, false);
    page.OnBnClickedPbTargetServersMoveToTop();
    EXPECT_EQ(ServerName(RowNames()[0]), L"Vault");
    EXPECT_FALSE(page.IsPageModified()); // the checked targets keep their order
    // "Vault" is now the first row. Checking it gives the targets Vault, Depot, where the stored
    // task has Depot alone.
    Check(0, true);
    EXPECT_TRUE(page.IsPageModified());
    // "Vault" is still selected after the move to the top, so this moves it below "Depot" and the
    // targets become Depot, Vault.
    page.OnBnClickedPbTargetServersMoveDown();
    page.GetVectorOfTargetServers(targets);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].m_strServerName, L"Depot");
}

// A connected server is listed under the name the servers tree shows, the one that reaches
// it, and a checked one becomes a target under that naming service.
TEST_F(DeployOptionsPageTest, ConnectedServersAreListedUnderTheirDisplayNames)
{
    OpenNewSheet({});
    Page& page = Options();
    std::vector<std::wstring> rows = RowNames();
    // Both lists are sorted because the row order of a new task is not what is tested here.
    std::sort(rows.begin(), rows.end());
    // The first name is left out: it is the source server, which is not offered as a target.
    std::vector<std::wstring> expected(names.begin() + 1, names.end());
    std::sort(expected.begin(), expected.end());
    // The row texts would carry " [x]" if checked, so this equality also shows that a new task
    // starts without a checked target.
    EXPECT_EQ(rows, expected);
    for (std::uint64_t row = 0; row < rows.size(); ++row)
        Check(row, true);
    std::vector<Page::STargetServer> targets;
    page.GetVectorOfTargetServers(targets);
    ASSERT_EQ(targets.size(), expected.size());
    for (const Page::STargetServer& target : targets) {
        SCOPED_TRACE(std::string(target.m_strServerName.begin(), target.m_strServerName.end()));
        EXPECT_EQ(target.m_strNamingService, L"LOCALHOST");
        // The two parts joined again must lead back to an open connection; a naming service in a
        // form the connections do not know would give 0.
        EXPECT_NE(
            CKezDbServers::Instance()->GetServerIdByName(target.m_strServerName + L"@" + target.m_strNamingService), 0);
    }
}

// A target folder lives on one server, so it has a meaning only while one server is checked. The
// second check must clear the folder, its looked-up parent and the behaviour that needs them.
TEST_F(DeployOptionsPageTest, ASecondCheckedServerResetsTheTargetFolder)
{
    const CUUID shots = studio.AddFolder(CUUID(), "shots");
    OpenNewSheet({});
    Page& page = Options();
    EXPECT_EQ(RowNames().size(), 2u);
    Check(0, true);
    // Index 1 is "rebuild under target". Selecting from code does not run the handler, so it is
    // called on the next line.
    page.GetModeCombo().SetCurSel(1);
    page.OnSelchangeCbMode();
    EXPECT_EQ(page.GetOptions().m_iBehavior, Page::kBehaviorRebuildUnderTarget);
    EXPECT_TRUE(page.GetTargetEdit().IsWindowEnabled());
    // The folder is set directly, without a drop; the null second argument is the parent.
    page.SetTarget(shots, CUUID());
    EXPECT_EQ(page.GetOptions().m_uuidTargetFolder, shots);
    Check(1, true);
    EXPECT_TRUE(page.GetOptions().m_uuidTargetFolder.IsNull());
    EXPECT_EQ(page.GetTargetParent(), Page::kParentNotLookedUp);
    EXPECT_EQ(page.GetOptions().m_iBehavior, Page::kBehaviorRebuildOriginal);
    EXPECT_FALSE(page.GetTargetEdit().IsWindowEnabled());
}

TEST_F(DeployOptionsPageTest, ValidationNamesWhatIsMissing)
{
    OpenNewSheet({});
    Page& page = Options();
    CPropPageDeploySchedule& schedule = *sheet->m_pPropPageDeploySchedule;
    // Takes a copy of the whole task record, changes the trigger mode and writes it back, so the
    // other schedule values stay as they are.
    const auto setTriggerMode = [&schedule](std::int32_t mode) {
        CPropPageDeploySchedule::STaskData task = schedule.GetTaskData();
        task.m_iTriggerMode = mode;
        schedule.SetTaskData(task);
    };
    struct SCase
    {
        const char* what;
        // One entry for each row of the list, in list order; the loop sets them all, so no check
        // is left over from the case before.
        std::vector<bool> checks;
        std::int32_t behavior;
        std::wstring message; // empty: valid
    };
    const SCase cases[] = {
        {"no target server",
         {false, false},
         Page::kBehaviorRebuildOriginal,
         L"You did not check any target server.\nPlease check at least one."},
        {"a behaviour without its target",
         {true, false},
         Page::kBehaviorRebuildUnderTarget,
         L"You did not yet specify a target folder/project.\nPlease drag'n'drop a folder/project from the target "
         L"server."},
        {"rebuilding the original structure", {true, true}, Page::kBehaviorRebuildOriginal, L""},
    };
    // Without a trigger the version check of scheduled tasks stays out of these cases, whatever
    // versions the test servers have.
    setTriggerMode(CPropPageDeploySchedule::eTriggerNone);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.checks.size(); ++i)
            Check(i, c.checks[i]);
        page.GetModeCombo().SetCurSel(c.behavior == Page::kBehaviorRebuildOriginal ? 0 : 1);
        page.OnSelchangeCbMode();
        boxes.Clear();
        EXPECT_EQ(page.Validate(), c.message.empty());
        // With no box shown the expression gives an empty text, which is what the valid case
        // expects.
        EXPECT_EQ(boxes.Count() ? boxes.Last().text : std::wstring(), c.message);
    }

    // A scheduled task refuses a checked server too old to be a target, and selects it.
    setTriggerMode(CPropPageDeploySchedule::eTriggerOnce);
    // The last case left both rows checked, so now only row 1 remains as a target.
    Check(0, false);
    boxes.Clear();
    CKezDbI::CSupportInfo info;
    // The expectation is taken from the connection itself, so the test holds for servers on either
    // side of the required version. It relies on row 1 being the server of connections[2].
    const bool supported = connections[2]->Supports(CVDBConstants::eFeatureDeployTaskTarget, &info);
    EXPECT_EQ(page.Validate(), supported);
    if (!supported) {
        // The row text ends in " [x]" because the row is checked; cutting at " [" leaves the
        // display name that the message quotes.
        EXPECT_EQ(boxes.Last().text,
                  L"The Kez Quozen '" + RowNames()[1].substr(0, RowNames()[1].find(L" [")) +
                      L"'\ncannot be a target of a scheduled Deploy Task\nbecause its version is < " +
                      Wide(info.GetFirstVersion().ToString(true).c_str()) + L".\nPlease uncheck it!");
        EXPECT_TRUE(page.GetTargetServersList().GetItemState(1, LVIS_SELECTED) != 0);
    }
}

// Real time together with a recurring trigger removes the third behaviour. If it was selected, the
// page falls back to the first one and says so.
TEST_F(DeployOptionsPageTest, RecurringRealtimeTakesAwayCopyToTargetFolderOnly)
{
    OpenNewSheet({});
    Page& page = Options();
    Check(0, true);
    CComboBox& mode = page.GetModeCombo();
    ASSERT_EQ(mode.GetCount(), 3);
    mode.SetCurSel(2);
    page.OnSelchangeCbMode();
    EXPECT_EQ(page.GetOptions().m_iBehavior, Page::kBehaviorCopyToTargetOnly);

    CPropPageDeploySchedule& schedule = *sheet->m_pPropPageDeploySchedule;
    CPropPageDeploySchedule::STaskData task = schedule.GetTaskData();
    task.m_bRealTime = true;
    task.m_iTriggerMode = CPropPageDeploySchedule::eTriggerRecurring;
    schedule.SetTaskData(task);
    boxes.Clear();
    // Setting the schedule record does not touch this page; the call makes it look at the schedule
    // again and rebuild the combo box.
    page.DoCbModeStuff(true);
    EXPECT_EQ(boxes.Last().text, L"Note:\n\nThe 'Behavior options' on the 'Options' page has been automatically set to "
                                 L"'Rebuild original structure'!");
    EXPECT_EQ(mode.GetCount(), 2);
    EXPECT_EQ(page.GetOptions().m_iBehavior, Page::kBehaviorRebuildOriginal);

    // The trigger stays recurring, so it is the real-time flag alone that brings the third entry
    // back.
    task.m_bRealTime = false;
    schedule.SetTaskData(task);
    page.DoCbModeStuff(true);
    ASSERT_EQ(mode.GetCount(), 3);
    std::wstring last;
    mode.GetLBText(2, last);
    EXPECT_EQ(last, L"Copy to target folder only");
    // The entry returns but the earlier choice does not: the behaviour stays at the fallback until
    // the user selects again.
    EXPECT_EQ(page.GetOptions().m_iBehavior, Page::kBehaviorRebuildOriginal);
}

// Runs the drop target of the edit field against rows from the wrong server, of the wrong type and
// at the wrong depth, and last against one that is taken.
TEST_F(DeployOptionsPageTest, TheTargetFolderComesByDropFromTheCheckedServer)
{
    CKezDbI depot;
    // A connection of its own to "Depot" creates the folders, so that they exist on the server
    // before the sheet opens.
    ASSERT_TRUE(depot.OpenServerAny("Depot", "LOCALHOST", kez::test::kPort));
    ASSERT_TRUE(depot.Login("Administrator", kez::test::kAdminPassword));
    const CUUID top = depot.AddFolder(CUUID(), "top");
    const CUUID sub = depot.AddFolder(top, "sub");
    const CUUID studioFolder = studio.AddFolder(CUUID(), "shots");
    ASSERT_FALSE(top.IsNull() || sub.IsNull() || studioFolder.IsNull());
    OpenNewSheet({});
    Page& page = Options();
    const std::vector<std::wstring> rows = RowNames();
    // The row order of a new task is not fixed for this test, so the row of "Depot" is looked up
    // by name.
    const std::size_t depotRow = ServerName(rows[0]) == L"Depot" ? 0 : 1;
    Check(depotRow, true);
    page.GetModeCombo().SetCurSel(2);
    page.OnSelchangeCbMode();
    ASSERT_TRUE(page.GetTargetEdit().IsWindowEnabled());

    // Plays a whole drag: the offered data, enter, over and drop. The data stays in a local
    // variable because the data object is built on its raw pointer.
    const auto drop = [&page](const std::wstring& source, const CRowFiles& row) {
        auto data = OfferFiles(source, {row});
        COleDataObject object(data.get());
        CKezDropTargetEdUuid3 target;
        target.OnDragEnter(&page.GetTargetEdit(), &object, 0, CPoint(2, 2));
        target.OnDragOver(&page.GetTargetEdit(), &object, 0, CPoint(2, 2));
        return target.OnDropEx(&page.GetTargetEdit(), &object, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(2, 2));
    };
    CRowFiles subRow(Depot(), sub, L"sub", CRowFiles::kTypeFolder, 0, false);
    // Gives the row its parent folder. The row for "top" has none, and this difference decides
    // whether the copy mode accepts it.
    subRow.SetOrAddFolderUUID(top);
    struct SCase
    {
        const char* what;
        std::wstring source;
        CRowFiles row;
        std::wstring refusal; // empty: taken
    };
    const SCase cases[] = {
        {"a folder of another server", names[0], CRowFiles(Studio(), studioFolder, L"shots", 1, 0, false),
         L"Folder/project from wrong Server!"},
        {"a file", names[1], CRowFiles(Depot(), sub, L"x.png", 49, 0, false), L"Not a folder or project!"},
        {"a folder at the root", names[1], CRowFiles(Depot(), top, L"top", 1, 0, false),
         L"It is not allowed to set 'top'\nas target for mode 'Copy to target folder only'!"},
        {"a folder below the root", names[1], subRow, L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        drop(c.source, c.row);
        if (c.refusal.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            // The refusal may come only when the message loop runs, so the test waits up to two
            // seconds; ASSERT then keeps Last from being read without a box.
            ASSERT_TRUE(RunLoopUntil([this] { return boxes.Count() > 0; }, 2000));
            EXPECT_EQ(boxes.Last().text, c.refusal);
        }
    }
    EXPECT_EQ(page.GetOptions().m_uuidTargetFolder, sub);
    // The parent comes from the dropped row, which carries "top" as its folder.
    EXPECT_EQ(page.GetTargetParent(), top);
    std::wstring text;
    page.GetTargetEdit().GetWindowText(text);
    EXPECT_EQ(text, L"sub");
    // Unscheduled, so that the servers' versions do not matter.
    CPropPageDeploySchedule::STaskData task = sheet->m_pPropPageDeploySchedule->GetTaskData();
    task.m_iTriggerMode = CPropPageDeploySchedule::eTriggerNone;
    sheet->m_pPropPageDeploySchedule->SetTaskData(task);
    boxes.Clear();
    EXPECT_TRUE(page.Validate());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DeployOptionsPageTest, OutsideAWizardTheProceedGroupIsHiddenAndAViewOnlyTaskIsDisabled)
{
    const Page::SOptions stored = StoredOptions();
    // The second argument is false here, where the tests that edit an existing task pass true; it
    // opens the sheet for viewing only.
    OpenExistingSheet({}, false, &stored);
    // The two pages are of different classes, so the list names the common base type explicitly.
    for (CWnd* page : std::initializer_list<CWnd*>{&Options(), &Data()}) {
        for (UINT id : {Page::IDC_GB_PROCEED, Page::IDC_CB_IS_TO_SEE_ANALYZE}) {
            CWnd* control = page->GetDlgItem(static_cast<int>(id));
            ASSERT_NE(control, nullptr);
            EXPECT_FALSE(control->IsWindowVisible());
        }
        EXPECT_FALSE(page->IsWindowEnabled());
    }
    // A disabled page must not take drops either, so neither the target field nor the object list
    // has a drop target registered.
    EXPECT_EQ(Options().GetDropTarget(&Options().GetTargetEdit()), nullptr);
    EXPECT_EQ(Data().GetDropTarget(&Data().GetObjectsList()), nullptr);
    // The stored values are shown all the same.
    EXPECT_EQ(Options().GetOptions(), stored);
    EXPECT_EQ(Options().GetServerHandleFrom1stCheckedTargetServer(), Depot());
}

} // namespace
