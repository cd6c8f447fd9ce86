/*
 * Tests how the owner dialog extends a selection by walking its folders. A test selects objects of
 * a small tree on the server, picks Jane as new owner, sets the options and starts. The walk adds
 * rows to prepared, and the test compares them by name and counter. Without the automatic option
 * the dialog stops after the walk until Continue or Cancel is pressed. The dialog works on the
 * fixture's own row list, so rows are freed only after it has reported.
 */
#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationFixture.h"

#include "base/platform/kezdbi/VDBFD.h"

#include <map>

namespace kez::preparation::test {
namespace {

// The tree: folders A and B at the top, A holding a.scn, ab.scn (also linked into B) and
// the folder sub with s.scn.
class DlgOwnerWalkTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        ASSERT_TRUE(AddJaneKnown());
        a = AddContainer(CUUID(), "A", CRowFiles::kTypeFolder);
        b = AddContainer(CUUID(), "B", CRowFiles::kTypeFolder);
        sub = AddContainer(a, "sub", CRowFiles::kTypeFolder);
        fa = AddFileIn(a, "a.scn");
        fab = AddFileIn(a, "ab.scn");
        // Gives ab.scn two parents, which is what makes the counters in the cases below differ.
        LinkInto(fab, b, "ab.scn");
        fs = AddFileIn(sub, "s.scn");
        names = {{a, L"A"}, {b, L"B"}, {sub, L"sub"}, {fa, L"a.scn"}, {fab, L"ab.scn"}, {fs, L"s.scn"}};
    }

    CDlgOwner* Open(bool suppress)
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgOwner(&parent, &message, L"", &current, &ownerOut, &prepared, suppress);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // Turns the ids into prepared rows before the dialog opens, with the type chosen by whether
    // the id is one of the three folders.
    void Select(const std::vector<CUUID>& selection)
    {
        for (const CUUID& uuid : selection) {
            const bool container = uuid == a || uuid == b || uuid == sub;
            Prepared(uuid, names[uuid], container ? CRowFiles::kTypeFolder : kTypeScene);
        }
    }
    static void Choose(CDlgOwner& dialog, int userId)
    {
        CComboBox& list = dialog.GetOwnerList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(list.GetItemData(i)) == userId)
                list.SetCurSel(i);
        // Setting the selection by code sends no notification, so the handler is called directly.
        dialog.OnSelchangeCbOwner();
    }
    // Sets the box as a click would. Only the walk box has a handler that the tests rely on, so
    // only it is called.
    static void Click(CDlgOwner& dialog, CCheckButton& box, bool on)
    {
        box.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        if (&box == &dialog.GetWalkCheck())
            dialog.OnClickedCbApplyToSubfoldersAndObjects();
    }
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    // The name of the folder's child that the server enumerates last.
    std::wstring LastChildOf(const CUUID& folder) const
    {
        std::string last;
        // Each record overwrites the name, so the last one remains. A call without a record is
        // ignored, and returning true keeps the enumeration going.
        const auto keep = [](const char*, const VDBFD* record, void* data) {
            if (record)
                *static_cast<std::string*>(data) = record->name;
            return true;
        };
        // The plus sign turns the lambda, which captures nothing, into the plain function pointer
        // for the callback; the result travels through the data pointer instead.
        connection->EnumTree(folder, +keep, &last, eRequestName | eRequestType);
        return Wide(last.c_str());
    }
    // Name -> counter of every prepared row.
    std::map<std::wstring, int> Outcome() const
    {
        // Keyed by name, which works because the names in this tree are all different; two rows of
        // one name would merge into one entry.
        std::map<std::wstring, int> out;
        for (const CRowFiles* row : prepared)
            out[row->GetName().GetText()] = Counter(row);
        return out;
    }

    CUUID a, b, sub, fa, fab, fs;
    std::map<CUUID, std::wstring> names;
    CFinishedRecorder parent;
    std::uint16_t current = 0;
    std::uint16_t ownerOut = 0;
};

// Runs each selection with its options to the end and compares the complete set of rows.
TEST_F(DlgOwnerWalkTest, SelectionsAndOptionsGiveTheirPreparedRows)
{
    constexpr int kNone = kNoCounter;
    struct Case
    {
        const char* what;
        std::vector<int> selection; // indexes into a, b, sub, fa, fab, fs
        bool walk;
        bool exclusive;
        bool suppress;
        // Makes Jane the owner of s.scn beforehand, so that the walk has something to leave out.
        bool janeOwnsS;
        std::map<std::wstring, int> expected;
    };
    // With the exclusive option the counters match an object's links minus the times it was
    // reached. ab.scn has 2 links: walking A alone leaves 1, walking A and B leaves 0. a.scn has 1
    // link, and being both selected and found in A brings it to -1. Without the option no row has
    // a counter.
    const std::vector<Case> cases = {
        {"a file only", {3}, false, false, false, false, {{L"a.scn", kNone}}},
        {"a file in two folders", {4}, false, true, false, false, {{L"ab.scn", 1}}},
        {"a folder without the walk", {0}, false, false, false, false, {{L"A", kNone}}},
        {"a folder walked",
         {0},
         true,
         true,
         false,
         false,
         {{L"A", 0}, {L"a.scn", 0}, {L"ab.scn", 1}, {L"sub", 0}, {L"s.scn", 0}}},
        {"a folder walked without the exclusive option",
         {0},
         true,
         false,
         false,
         false,
         {{L"A", kNone}, {L"a.scn", kNone}, {L"ab.scn", kNone}, {L"sub", kNone}, {L"s.scn", kNone}}},
        {"a folder and a file inside it",
         {0, 3},
         true,
         true,
         false,
         false,
         {{L"A", 0}, {L"a.scn", -1}, {L"ab.scn", 1}, {L"sub", 0}, {L"s.scn", 0}}},
        {"both folders of a twice linked file",
         {0, 1},
         true,
         true,
         false,
         false,
         {{L"A", 0}, {L"B", 0}, {L"a.scn", 0}, {L"ab.scn", 0}, {L"sub", 0}, {L"s.scn", 0}}},
        {"the walk leaves out what the chosen owner has",
         {0},
         true,
         true,
         false,
         true,
         {{L"A", 0}, {L"a.scn", 0}, {L"ab.scn", 1}, {L"sub", 0}}},
        {"suppressed", {0}, false, false, true, false, {{L"A", kNone}}},
    };
    // Must keep the order a, b, sub, fa, fab, fs, since the cases select by position.
    const std::vector<CUUID*> index = {&a, &b, &sub, &fa, &fab, &fs};
    CVDBConstants::DBERROR error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server keeps its state between cases, so the owner of s.scn is set every time, back
        // to the owner of A where Jane should not have it.
        ASSERT_TRUE(engine->SetOwner(admin, fs, c.janeOwnsS ? janeId : Object(a).owner, error)) << error.GetText();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        parent.finished.clear();
        std::vector<CUUID> selection;
        for (int i : c.selection)
            selection.push_back(*index[static_cast<std::size_t>(i)]);
        Select(selection);
        CDlgOwner* dialog = Open(c.suppress);
        ASSERT_NE(dialog, nullptr);
        if (c.suppress) {
            EXPECT_FALSE(dialog->GetWalkCheck().IsWindowVisible());
            EXPECT_FALSE(dialog->GetExclusiveCheck().IsWindowEnabled());
        }
        Choose(*dialog, janeId);
        if (c.walk) {
            ASSERT_TRUE(dialog->GetWalkCheck().IsWindowVisible());
            Click(*dialog, dialog->GetWalkCheck(), true);
            EXPECT_TRUE(dialog->GetAutoContinueCheck().IsWindowVisible());
            EXPECT_EQ(dialog->GetAutoContinueCheck().GetCheck(), BST_UNCHECKED);
            // Lets the dialog finish by itself after the walk; otherwise it would wait for
            // Continue and the wait below would time out.
            dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
        }
        // A disabled box cannot be set by a user, so in that state the test only checks that it
        // already shows the value the case expects.
        if (dialog->GetExclusiveCheck().IsWindowEnabled())
            dialog->GetExclusiveCheck().SetCheck(c.exclusive ? BST_CHECKED : BST_UNCHECKED);
        else
            EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck() == BST_CHECKED, c.exclusive);
        ASSERT_TRUE(dialog->GetStartButton().IsWindowEnabled());
        dialog->OnClickedPbSetOrContinue();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        EXPECT_EQ(ownerOut, janeId);
        EXPECT_EQ(Outcome(), c.expected);
    }
}

// Ticking the walk box enables and ticks the exclusive box and makes the window taller; unticking
// undoes all of it.
TEST_F(DlgOwnerWalkTest, TheWalkOptionDrivesTheExclusiveOptionAndTheHeight)
{
    Select({a});
    CDlgOwner* dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsAllContainers());
    EXPECT_FALSE(dialog->GetExclusiveCheck().IsWindowEnabled());
    EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(dialog->GetProgressGroup().IsWindowVisible());
    RECT before{};
    dialog->GetClientRect(&before);
    Click(*dialog, dialog->GetWalkCheck(), true);
    EXPECT_TRUE(dialog->GetExclusiveCheck().IsWindowEnabled());
    EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), BST_CHECKED);
    EXPECT_TRUE(dialog->GetProgressGroup().IsWindowVisible());
    RECT grown{};
    dialog->GetClientRect(&grown);
    EXPECT_GT(grown.bottom - grown.top, before.bottom - before.top);
    Click(*dialog, dialog->GetWalkCheck(), false);
    EXPECT_FALSE(dialog->GetExclusiveCheck().IsWindowEnabled());
    EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(dialog->GetAutoContinueCheck().IsWindowVisible());
    RECT after{};
    dialog->GetClientRect(&after);
    // The height must return exactly to its start, so repeated toggling cannot make the window
    // creep.
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

// Starts a walk without the automatic option and leaves the pause once by Continue and once by
// Cancel.
TEST_F(DlgOwnerWalkTest, AWalkWithoutAutoContinueWaitsForContinue)
{
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "continue" : "cancel");
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        parent.finished.clear();
        Select({a});
        CDlgOwner* dialog = Open(false);
        ASSERT_NE(dialog, nullptr);
        Choose(*dialog, janeId);
        Click(*dialog, dialog->GetWalkCheck(), true);
        dialog->OnClickedPbSetOrContinue();
        std::wstring text;
        // The pause is recognised by the start button's new text, as nothing is reported to the
        // parent yet.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                dialog->GetStartButton().GetWindowText(text);
                return text == L"Continue...";
            },
            15000));
        EXPECT_TRUE(dialog->GetStartButton().IsWindowEnabled());
        EXPECT_TRUE(parent.finished.empty());
        const std::size_t found = prepared.size();
        // The five rows are A itself, a.scn, ab.scn, sub and s.scn.
        EXPECT_EQ(found, 5u);
        // The bar's range is the number of selected rows.
        EXPECT_EQ(dialog->GetProgressBar().GetPos(), 1);
        // However the texts were coalesced, the walk's last item shows.
        std::wstring shown;
        dialog->GetProgressText().GetWindowText(shown);
        // The server decides the order of the children, so the expected name is asked of it rather
        // than written down.
        EXPECT_EQ(shown, L"A\\" + LastChildOf(a));
        if (goOn)
            dialog->OnClickedPbSetOrContinue();
        else
            dialog->OnClickedPbCancel();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{goOn ? 1u : 0u}));
        // Neither way out adds or removes rows; cancelling leaves the found ones in the list too.
        EXPECT_EQ(prepared.size(), found);
    }
}

TEST_F(DlgOwnerWalkTest, CancelDuringTheWalkPostsCancelledOnce)
{
    // Enough objects that the walk is still under way when Cancel comes.
    std::vector<kez::engine::NewFileRecord> files(3000);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = "many" + std::to_string(i) + ".scn";
        files[i].type = kTypeScene;
        files[i].size = 1;
    }
    CVDBConstants::DBERROR error;
    std::vector<CUUID> uuids;
    // The files go into sub, below the selected folder A, so only the walk can reach them.
    ASSERT_TRUE(engine->AddFiles(admin, sub, files, uuids, error)) << error.GetText();
    Select({a, b});
    CDlgOwner* dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    Choose(*dialog, janeId);
    Click(*dialog, dialog->GetWalkCheck(), true);
    dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
    dialog->OnClickedPbSetOrContinue();
    // The walk runs on its own thread, which exists as soon as the start handler returns.
    ASSERT_NE(dialog->GetThread(), nullptr);
    EXPECT_TRUE(dialog->GetCancelButton().IsWindowEnabled());
    dialog->OnClickedPbCancel();
    // Cancel waited for the thread's end; the window closes on its result.
    EXPECT_FALSE(dialog->GetCancelButton().IsWindowEnabled());
    ASSERT_TRUE(WaitFinished());
    // Keeps the loop running for another 200 ms so that a second result would be recorded and
    // break the comparison.
    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

// Deletes users on the server while the dialog is open, first the selected one and then another.
TEST_F(DlgOwnerWalkTest, ADeletedUserLeavesTheList)
{
    CVDBConstants::DBERROR error;
    int paulId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "paul", "Paul Miller", 0, 1, {}, true}, "Paul-Passw0rd!", paulId, error))
        << error.GetText();
    // Waits until the client knows the new user, so that he is in the list when the dialog fills
    // it.
    ASSERT_TRUE(IdleUntil([&] { return IsUserKnown(paulId); }));
    Select({fa});
    CDlgOwner* dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    Choose(*dialog, paulId);
    const int before = dialog->GetOwnerList().GetCount();
    ASSERT_TRUE(engine->DeleteUser(admin, paulId, error)) << error.GetText();
    // The deletion reaches the dialog through the message loop, so the shorter list has to be
    // waited for.
    ASSERT_TRUE(IdleUntil([&] { return dialog->GetOwnerList().GetCount() == before - 1; }));
    EXPECT_EQ(boxes.Last().text, L"Info:\nThe selected user 'paul'\nhas just been deleted from the server.\nPlease "
                                 L"select another user to set as owner.");
    // With the chosen user gone, the selection falls back to the first entry.
    EXPECT_EQ(dialog->GetOwnerList().GetCurSel(), 0);
    // Another user's deletion only removes its entry.
    const std::size_t shown = boxes.Count();
    ASSERT_TRUE(engine->DeleteUser(admin, janeId, error)) << error.GetText();
    // Two entries fewer than at the start: paul and now Jane.
    ASSERT_TRUE(IdleUntil([&] { return dialog->GetOwnerList().GetCount() == before - 2; }));
    // Jane was not selected, so no further message box may appear.
    EXPECT_EQ(boxes.Count(), shown);
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

} // namespace
} // namespace kez::preparation::test
