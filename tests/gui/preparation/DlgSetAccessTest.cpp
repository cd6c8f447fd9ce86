/*
 * Drives the set-access dialog through its real controls against a test engine, from its opening
 * state to the rights that end up on the objects. Most cases open the dialog directly on the
 * fixture's prepared rows, click its boxes and read the result from one shared rights table, then
 * end it and wait for the finished message its parent records. The last case goes through the
 * action log worker instead, with an opener that keeps hold of the dialog. In the rights tables 0
 * means no write, 1 means write, and 2 means the selection is mixed or the class is to be left as
 * it is.
 */
#include "gui/preparation/DlgSetAccess.h"
#include "gui/actionlog/ActionLogWorkerSetAccessRowFiles.h"
#include "gui/preparation/PreparationFixture.h"

#include <QCheckBox>

#include <array>
#include <set>

namespace kez::preparation::test {
namespace {

using Values = std::array<int, 3>; // user, group, world

// Fills column 0 alone, one row per class, so {1, 2, 0} gives user write, an undecided group and
// no world write. ValuesOf reads the same three cells back, which lets the cases compare plain
// arrays.
CAccessRightsTable TableOf(const Values& values)
{
    CAccessRightsTable table;
    for (int row = 0; row < 3; ++row)
        table.Set(row, 0, values[static_cast<std::size_t>(row)]);
    return table;
}

Values ValuesOf(const CAccessRightsTable& table)
{
    return {table.Get(0, 0), table.Get(1, 0), table.Get(2, 0)};
}

// Holds what an open dialog points at: the parent that gets its message and the table it writes
// to. Both must outlive the dialog, so a case has to end its dialog before it returns.
class DlgSetAccessTest : public PreparationFixture
{
protected:
    // A prepared row as the worker makes it: with the access rights and the folder links.
    CRowFiles* PreparedWithRights(const CUUID& uuid, const std::wstring& name, unsigned short type)
    {
        // The rights are read from the engine at this moment, so SetRights has to be called before
        // the row is made. The row goes into the fixture's list as a raw pointer, and that list is
        // what the dialog receives.
        auto* row = new CRowFiles(serverId, uuid, name, type, 10, false);
        const kez::engine::ObjectRecord object = Object(uuid);
        row->AddAccessRights(object.rights);
        if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject)
            row->AddFolderLinks();
        else
            row->AddFolderLinks(object.folderLinkCount);
        prepared.push_back(row);
        return row;
    }
    void SetRights(const CUUID& uuid, std::uint16_t rights)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetRights(admin, uuid, rights, error)) << error.GetText();
    }
    // Opens the dialog the way the worker does: its table is both the current rights and
    // the rights to set.
    CDlgSetAccess* Open(const Values& current, const std::wstring& name = L"", bool suppress = false)
    {
        // Overwrites the whole table, so a case that wants other rights to set than the current
        // ones must change the table after this call.
        rightsToSet = TableOf(current);
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgSetAccess(&parent, &message, name, rightsToSet, &rightsToSet, &prepared, suppress);
        // A dialog that failed to create is deleted here and reported as null, hence the null
        // check after each call. One that was created is not deleted by the cases; they end it
        // through its own buttons.
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // A click as the user makes it: the box changes and notifies the dialog.
    static void Click(CCheckButton& check)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its next
        // expectation.
        ASSERT_NE(check.CheckBox(), nullptr);
        // click() emits the clicked signal, which setChecked() would not, and it does nothing on a
        // disabled box.
        check.CheckBox()->click();
    }
    bool WaitFinished()
    {
        // Any recorded message satisfies this at once, so a case that opens several dialogs must
        // clear the list between them. The limit is 15 seconds.
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    static bool StartEnabled(CDlgSetAccess& dialog) { return dialog.GetStartButton().IsWindowEnabled() != FALSE; }

    CFinishedRecorder parent;
    CAccessRightsTable rightsToSet;
};

TEST_F(DlgSetAccessTest, TheBoxesStartAtTheSharedRightsAndOnlyMixedOnesHaveAThirdState)
{
    struct Case
    {
        const char* name;
        Values current;
        std::array<int, 3> checks; // BST_*
        bool startEnabled;
    };
    const Case cases[] = {
        {"user write only", {1, 0, 0}, {BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}, false},
        {"group differs", {1, 2, 0}, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}, false},
        {"everything differs", {2, 2, 2}, {BST_INDETERMINATE, BST_INDETERMINATE, BST_INDETERMINATE}, false},
    };
    const CUUID file = AddFile("boxes.scn");
    PreparedWithRights(file, L"boxes.scn", kTypeScene);
    // Each pass opens a new dialog on the same prepared row and cancels it, so the passes differ
    // in their current rights alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSetAccess* dialog = Open(c.current, L"boxes.scn");
        ASSERT_NE(dialog, nullptr);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, L"Set access rights of 'boxes.scn'...");
        EXPECT_EQ(ValuesOf(dialog->GetCurrentRights()), c.current);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            CCheckButton& check = dialog->GetWriteCheck(row);
            EXPECT_EQ(check.GetCheck(), c.checks[static_cast<std::size_t>(row)]);
            // A class that is already decided must not offer the undecided state: with {1, 2, 0}
            // the group box has three states, user and world two.
            EXPECT_EQ(check.IsThreeState(), c.current[static_cast<std::size_t>(row)] == 2);
        }
        EXPECT_EQ(StartEnabled(*dialog), c.startEnabled);
        // The table to set is not touched by opening.
        EXPECT_EQ(ValuesOf(rightsToSet), c.current);
        dialog->OnClickedPbCancel();
        ASSERT_TRUE(WaitFinished());
        // Cancel reports 0, while a completed walk reports 1 in the walk case below.
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
        parent.finished.clear();
    }
}

TEST_F(DlgSetAccessTest, TheClassLabelsFitOnOneLineBesideTheirBoxes)
{
    const CUUID file = AddFile("labels.scn");
    PreparedWithRights(file, L"labels.scn", kTypeScene);
    CDlgSetAccess* dialog = Open({1, 1, 1});
    ASSERT_NE(dialog, nullptr);
    // Each box is looked up below as the label's id plus one, so the ids of a label and its box
    // must stay adjacent.
    for (const int id : {CDlgSetAccess::IDC_ST_USER, CDlgSetAccess::IDC_ST_GROUP, CDlgSetAccess::IDC_ST_WORLD}) {
        CWnd* label = dialog->GetDlgItem(id);
        ASSERT_NE(label, nullptr);
        QWidget* widget = label->GetWidget();
        ASSERT_NE(widget, nullptr);
        std::wstring text;
        label->GetWindowText(text);
        // With room to spare: the fonts of other platforms run wider than the offscreen one.
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
        // Asks for a fifth more than the measured text: a label 50 pixels wide needs a widget of
        // at least 60.
        EXPECT_LE(advance + advance / 5, widget->width()) << text;
        // The box beside the label starts after it.
        QWidget* box = dialog->GetDlgItem(id + 1)->GetWidget();
        // x() counts from the parent widget, so the comparison relies on label and box having the
        // same parent.
        EXPECT_GE(box->x(), widget->x() + widget->width()) << text;
    }
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgSetAccessTest, ClicksWriteTheRightsToSetAndDecideTheStartButton)
{
    const CUUID file = AddFile("click.scn");
    PreparedWithRights(file, L"click.scn", kTypeScene);
    // An empty name is what selects the caption for multiple files, even though a single row is
    // prepared.
    CDlgSetAccess* dialog = Open({1, 2, 0});
    ASSERT_NE(dialog, nullptr);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Set access rights of multiple files...");
    // The steps build on each other: each starts from the table the one before left behind, so
    // their order matters. Start is expected to be enabled exactly while the table differs from
    // the opening {1, 2, 0}.
    struct Step
    {
        const char* name;
        int row;        // the box clicked
        int user;       // values to set afterwards
        bool groupKept; // group still undecided
        int world;
        bool startEnabled;
    };
    // The group box cycles through its three states; the others have two.
    const Step steps[] = {
        {"world on", 2, 1, true, 1, true},
        {"world back off: as found", 2, 1, true, 0, false},
        {"group decided", 1, 1, false, 0, true},
        {"group decided the other way", 1, 1, false, 0, true},
        {"group undecided again", 1, 1, true, 0, false},
    };
    // Collects the group values because the steps do not fix whether 0 or 1 follows the undecided
    // state. Together they must still cover all three, so the two decided steps cannot share a
    // value.
    std::set<int> groupStates;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Click(dialog->GetWriteCheck(s.row));
        const Values values = ValuesOf(rightsToSet);
        EXPECT_EQ(values[0], s.user);
        EXPECT_EQ(values[1] == 2, s.groupKept);
        EXPECT_EQ(values[2], s.world);
        // The check states BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE are 0, 1 and 2, the
        // same numbers the table uses, so box and table compare directly.
        EXPECT_EQ(values[1], dialog->GetWriteCheck(1).GetCheck());
        EXPECT_EQ(StartEnabled(*dialog), s.startEnabled);
        groupStates.insert(values[1]);
    }
    EXPECT_EQ(groupStates, (std::set<int>{0, 1, 2}));
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgSetAccessTest, TheWalkOptionAloneEnablesTheStartForUnchangedRights)
{
    const CUUID top = AddContainer(folder, "top", CRowFiles::kTypeFolder);
    PreparedWithRights(top, L"top", CRowFiles::kTypeFolder);
    // Opens with the folder's own rights, so no class differs and the walk box is the one thing
    // that can enable Start.
    CDlgSetAccess* dialog = Open(ValuesOf(CAccessRightsTable(Object(top).rights)));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->GetWalkCheck().IsWindowVisible());
    EXPECT_FALSE(StartEnabled(*dialog));
    Click(dialog->GetWalkCheck());
    EXPECT_TRUE(StartEnabled(*dialog));
    Click(dialog->GetWalkCheck());
    EXPECT_FALSE(StartEnabled(*dialog));
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

// Builds top with sub and exact.scn inside, and group.scn and none.scn inside sub. An object drops
// out when its write rights equal the wanted ones in all three classes. For {1, 0, 0} that is
// exact.scn with 0x0103; for {1, 1, 0} it is sub with 0x0133 and group.scn with 0x0123. With world
// kept at 2 nothing drops out, not even exact.scn, whose user and group already fit.
TEST_F(DlgSetAccessTest, TheWalkLeavesOutObjectsAlreadyAsWantedUnlessAClassIsKept)
{
    struct Case
    {
        const char* name;
        Values toSet;
        std::set<std::string> rows; // names of the prepared rows after the walk
    };
    const Case cases[] = {
        {"user write only wanted", {1, 0, 0}, {"top", "sub", "group.scn", "none.scn"}},
        // The folder already as wanted is left out, its contents are still walked.
        {"group write wanted too", {1, 1, 0}, {"top", "exact.scn", "none.scn"}},
        {"world left as it is", {1, 0, 2}, {"top", "sub", "exact.scn", "group.scn", "none.scn"}},
    };
    const CUUID top = AddContainer(folder, "top", CRowFiles::kTypeFolder);
    const CUUID sub = AddContainer(top, "sub", CRowFiles::kTypeFolder);
    const CUUID exact = AddFileIn(top, "exact.scn");
    const CUUID group = AddFileIn(sub, "group.scn");
    const CUUID none = AddFileIn(sub, "none.scn");
    SetRights(top, 0x0333);
    SetRights(sub, 0x0133);
    SetRights(exact, 0x0103);
    SetRights(group, 0x0123);
    SetRights(none, 0x0111);
    const std::map<CUUID, std::string> names = {
        {top, "top"}, {sub, "sub"}, {exact, "exact.scn"}, {group, "group.scn"}, {none, "none.scn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk changes the list of prepared rows, so every pass frees what the last one left
        // and starts again from top alone.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        parent.finished.clear();
        PreparedWithRights(top, L"top", CRowFiles::kTypeFolder);
        CDlgSetAccess* dialog = Open({1, 1, 1}, L"top");
        ASSERT_NE(dialog, nullptr);
        // Writes the wanted rights straight into the table the dialog points at, after Open has
        // filled it. Clicking could not produce the kept world class, since a box that opens at 1
        // has no third state.
        rightsToSet = TableOf(c.toSet);
        Click(dialog->GetWalkCheck());
        ASSERT_TRUE(StartEnabled(*dialog));
        // The same button is pressed twice: the first press starts the walk, and once its text
        // reads "Continue..." the second ends the dialog.
        dialog->OnClickedPbSetOrContinue();
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::wstring text;
            dialog->GetStartButton().GetWindowText(text);
            // Also stops waiting when the dialog finishes early, so that the assertion after it
            // reports this instead of the loop running into its time limit.
            return text == L"Continue..." || !parent.finished.empty();
        }));
        ASSERT_TRUE(parent.finished.empty());
        dialog->OnClickedPbSetOrContinue();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        // A set, because the order in which the walk adds its rows is not part of what is checked.
        std::set<std::string> seen;
        for (const CRowFiles* row : prepared) {
            const auto name = names.find(row->GetUUID());
            ASSERT_NE(name, names.end());
            seen.insert(name->second);
            // Every row carries the object's own rights for the worker.
            EXPECT_TRUE(row->HasAccessRights()) << name->second;
            EXPECT_EQ(row->GetAccessRights(), Object(row->GetUUID()).rights) << name->second;
        }
        EXPECT_EQ(seen, c.rows);
    }
}

// The application's opener, keeping the dialog it made so that the case can click in it.
class CKeptSetAccessDialog : public CPreparationDialogsOfApp
{
public:
    bool CreateSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                         const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                         std::vector<CRowFiles*>* rows, bool suppressRecursion) override
    {
        dialog =
            new CDlgSetAccess(parent, finishedMessage, singleItemName, current, rightsToSet, rows, suppressRecursion);
        // Same handling as in Open: a dialog that was not created is deleted and the pointer
        // reset, so the member is either null or a created dialog.
        if (!dialog->IsCreated()) {
            delete dialog;
            dialog = nullptr;
        }
        return dialog != nullptr;
    }
    CDlgSetAccess* dialog = nullptr;
};

// Runs the whole path: the worker opens the dialog, the walk gathers the rows, and the action log
// sets the rights. shared.scn lies in top but is also linked into elsewhere, which makes it the
// object that must be refused.
TEST_F(DlgSetAccessTest, TheWorkerSetsTheChosenRightsOnTheWalkedObjectsOnlyInsideTheSelection)
{
    const CUUID top = AddContainer(folder, "top", CRowFiles::kTypeFolder);
    const CUUID own = AddFileIn(top, "own.scn");
    const CUUID shared = AddFileIn(top, "shared.scn");
    const CUUID elsewhere = AddContainer(folder, "elsewhere", CRowFiles::kTypeFolder);
    LinkInto(shared, elsewhere, "shared.scn");
    SetRights(top, 0x0103);
    SetRights(own, 0x0001);
    SetRights(shared, 0x0003);
    CKeptSetAccessDialog opener;
    // Has to come before OpenActionLog, which creates the dialog through the registered opener.
    kez::actionlog::SetPreparationDialogs(&opener);
    workerTypes.push_back("CActionLogWorkerSetAccessRowFiles");
    CRowFiles topRow(serverId, top, L"top", CRowFiles::kTypeFolder, 0, false);
    using Worker = CActionLogWorkerSetAccessRowFiles;
    CDlgActionLog* window = Worker::OpenActionLog(serverId, {&topRow}, nullptr, true, nullptr, false);
    ASSERT_NE(window, nullptr);
    CDlgSetAccess* dialog = opener.dialog;
    ASSERT_NE(dialog, nullptr);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Set access rights of 'top'...");
    EXPECT_EQ(ValuesOf(dialog->GetCurrentRights()), (Values{1, 0, 0}));
    // Turns the table from {1, 0, 0} into {1, 0, 1}, so world write is the one class that differs
    // from the chosen folder.
    Click(dialog->GetWriteCheck(CAccessRightsTable::eWorld));
    Click(dialog->GetWalkCheck());
    // Only folders chosen: the walk may keep to objects without links elsewhere.
    EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), static_cast<int>(BST_CHECKED));
    dialog->OnClickedPbSetOrContinue();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        std::wstring text;
        dialog->GetStartButton().GetWindowText(text);
        return text == L"Continue...";
    }));
    dialog->OnClickedPbSetOrContinue();
    // The three entries are top, own.scn and shared.scn. The linked file is still listed; it is
    // refused later, when the rights are set.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    window->OnAction();
    // The texts and rights below are read only after the run has ended and the cancel button is
    // usable again.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }, 15000));
    // Keyed by object, so the order of the entries does not matter. An object without an entry
    // yields an empty text and fails its comparison.
    std::map<CUUID, std::wstring> infos;
    for (std::size_t i = 0; i < window->GetEntryCount(); ++i) {
        const auto* row = dynamic_cast<const CRowFiles*>(window->GetEntryAt(i)->GetItem());
        ASSERT_NE(row, nullptr);
        infos[row->GetUUID()] = window->GetEntryAt(i)->GetText(CDlgActionLog::eColInfo);
    }
    EXPECT_EQ(infos[top], L"Access rights set successfully!");
    EXPECT_EQ(infos[own], L"Access rights set successfully!");
    EXPECT_EQ(infos[shared], L"Access rights were NOT set! (Reason: External folder link found!)");
    // The chosen folder's user write, shown as checked, goes to the contents as well.
    EXPECT_EQ(Object(top).rights, 0x0303);
    // World write adds 0x0200 to both objects, turning 0x0103 into 0x0303 for top. own.scn had no
    // user write either, so it gains 0x0002 as well: 0x0001 becomes 0x0203.
    EXPECT_EQ(Object(own).rights, 0x0203);
    // The refused file keeps exactly the rights it was given at the start.
    EXPECT_EQ(Object(shared).rights, 0x0003);
}

} // namespace
} // namespace kez::preparation::test
