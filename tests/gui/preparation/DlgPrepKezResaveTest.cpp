/*
 * Drives the kez re-save dialog over a small tree of saved objects and checks what it shows, which
 * rows it leaves and how it ends. The dialog works on the fixture's own row list and force flag
 * through pointers, so a test reads the result there once the parent has recorded the finish
 * value: 1 for a hand-over, 0 for a cancel. With the walk ticked, a thread gathers further rows
 * first and the start button is pressed a second time. Rows must be selected before a dialog
 * opens, and that dialog must have finished before the next selection deletes them.
 */
#include "gui/preparation/DlgPrepKezResave.h"
#include "base/abstractdata/ADDBVersion.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/preparation/VThreadKezResave.h"

#include <map>
#include <optional>
#include <utility>

namespace kez::preparation::test {
namespace {

// Holds the object tree, the recording parent and the helpers that stand in for the user. The
// helpers press and mark through the dialog's own handlers or messages, so the tests take the same
// path as real input.
class DlgPrepKezResaveTest : public PreparationFixture
{
protected:
    // The type filter tells the objects apart by these numbers: with IMAGE marked, pic and shared
    // (49) pass while geo (50) is left out.
    static constexpr std::uint16_t kTypeImage = 49;
    static constexpr std::uint16_t kTypeGeometry = 50;

    void SetUp() override
    {
        // An ASSERT that fails in the base SetUp returns only from that function. Without the
        // check after it the code below would go on with a connection that may not exist.
        PreparationFixture::SetUp();
        if (HasFatalFailure())
            return;
        // work/ holds saved (last saved by the renderer), foreign (by an application named
        // almost alike), plain (no version tag), pic and sub/ with geo and shared, which is
        // linked into work/ too.
        saved = AddSaved(folder, "saved.scn", kTypeScene, kez::renderer::kApplicationName);
        // The trailing space matters: the tests expect no version for this object, so the
        // application name has to match as a whole and not just by its beginning.
        foreign = AddSaved(folder, "foreign.scn", kTypeScene, "kez ");
        plain = AddFileIn(folder, "plain.scn");
        // This object does carry a version tag, only without an application name, which makes it a
        // different case from plain. Both must come out without a version.
        pic = AddSaved(folder, "pic.png", kTypeImage, std::nullopt);
        sub = AddContainer(folder, "sub", 1);
        // Differs from the renderer's name in its first letter, so a comparison that ignored case
        // would wrongly give geo a version.
        geo = AddSaved(sub, "geo.geo", kTypeGeometry, "Kez");
        shared = AddSaved(sub, "shared.png", kTypeImage, kez::renderer::kApplicationName);
        LinkInto(shared, folder, "shared.png");
    }

    // An object with a version tag of the application (none without a name), written through
    // the client library.
    CUUID AddSaved(const CUUID& parent, const std::string& name, std::uint16_t type,
                   const std::optional<std::string>& application)
    {
        // Parent, name and type vary by caller, while the tag always carries kSavedVersion. An
        // object that ends without a version therefore lost it because of the application name,
        // not because the tag had none to offer.
        kez::engine::NewFileWithContent file;
        file.folder = parent;
        file.name = name;
        file.type = type;
        file.versionTag = kez::engine::VersionTagRecord{
            application, kSavedVersion, DBVERSION(2, 0, 0, 0, false), "Linux", DBVERSION(6, 1, 0, 0, false),
            std::nullopt};
        kez::engine::CreatedFile created;
        // EXPECT and not ASSERT, because an ASSERT needs a function returning void. A failed
        // creation is recorded here and the caller goes on with whatever UUID the record holds.
        EXPECT_TRUE(connection->CreateFileWithContent(file, created)) << connection->GetLastErrorStr();
        return created.uuid;
    }
    void Select(const std::vector<std::pair<CUUID, std::uint16_t>>& selection)
    {
        // The list holds plain pointers, so the rows of the round before are deleted before the
        // list is emptied. No dialog may still be working on them at this point.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        // Old finish values have to go too, otherwise WaitFinished would see the previous round's
        // value and return at once.
        parent.finished.clear();
        for (const auto& [uuid, type] : selection)
            Prepared(uuid, L"item", type);
    }
    CDlgPrepKezResave* Open(bool suppress = false)
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        // The dialog is given the addresses of the row list and the force flag, not copies, and
        // leaves its results in them. Both are fixture members and so outlive the dialog.
        auto* dialog = new CDlgPrepKezResave(&parent, &message, &prepared, suppress, &force);
        // Without a window no finish message can be expected, so the object is deleted here and
        // the caller gets null. Once the window exists the tests never delete the dialog
        // themselves.
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    bool WaitFinished()
    {
        // The finish value arrives through the message loop, so the loop has to run while waiting.
        // The result is false when the limit passes first, and callers turn that into a test
        // failure.
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    // Waits for the end of the walk, which leaves "Continue..." without "Auto continue", and
    // presses it.
    void Continue(CDlgPrepKezResave& dialog)
    {
        // The second condition ends the wait early if the dialog finishes by itself. The next
        // assertion then reports this at once instead of after the full limit.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] { return dialog.GetStartButton().IsWindowEnabled() || !parent.finished.empty(); }, 15000));
        ASSERT_TRUE(parent.finished.empty());
        std::wstring text;
        dialog.GetStartButton().GetWindowText(text);
        EXPECT_EQ(text, L"Continue...");
        // This is the handler that also started the walk. The text checked before it shows that
        // the button is now in its second role.
        dialog.OnClickedPbSetOrContinue();
    }
    // The handed-over rows in order, each with its column 30 (nullopt: none).
    std::vector<std::pair<CUUID, std::optional<DBVERSION>>> Handed() const
    {
        std::vector<std::pair<CUUID, std::optional<DBVERSION>>> rows;
        for (const CRowFiles* row : prepared) {
            // Two things may be absent: the column as a whole, or the value inside it. Both become
            // nullopt, so the tests treat them alike.
            const AD<DBVERSION>* version =
                KezAD::ADCast<DBVERSION>(row->FindValue(kez::renderer::kColVersionBeforeSave));
            std::optional<DBVERSION> value;
            if (version && version->Get())
                value = *version->Get();
            rows.emplace_back(row->GetUUID(), value);
        }
        return rows;
    }
    static int WindowHeight(CDlgPrepKezResave& dialog)
    {
        // Only the height is compared, and only with other heights of the same run, so the tests
        // don't depend on fonts or screen settings.
        RECT rect{};
        dialog.GetWindowRect(&rect);
        return rect.bottom - rect.top;
    }
    // Marks the entry of a type name and tells the dialog, as a click in the list does.
    static void Mark(CDlgPrepKezResave& dialog, const std::wstring& name, int mark)
    {
        CCheckComboBox& list = dialog.GetTypeFilterList();
        // A start of -1 searches the list from its first entry. The match is on the whole name, so
        // MATERIAL would not find MATERIAL_ADVANCED.
        const int index = list.FindStringExact(-1, name.c_str());
        ASSERT_NE(index, CB_ERR) << "no entry " << std::string(name.begin(), name.end());
        // The mark is 0 for none, 1 for including a type and 2 for excluding it. Setting it is not
        // enough for the dialog to adjust the other marks, which is why the selection message
        // follows.
        list.SetCheck(index, mark);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPrepKezResave::IDC_CB_TYPE_FILTER, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }
    // Sets "Search in subfolders" and tells the dialog, as a click does.
    static void Walk(CDlgPrepKezResave& dialog, bool on)
    {
        dialog.GetWalkCheck().SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        // The low word holds the control's id and the high word the notification code, where 0 is
        // BN_CLICKED. The message is sent, not posted, so the dialog has reacted when this
        // returns.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPrepKezResave::IDC_CB_SEARCH_SUBFOLDERS, 0),
                           reinterpret_cast<LPARAM>(dialog.GetWalkCheck().GetSafeHwnd()));
    }
    // The marked entries by name.
    static std::map<std::wstring, int> Marks(CDlgPrepKezResave& dialog)
    {
        // Unmarked entries are left out. Comparing the whole map therefore also proves that no
        // other entry carries a mark.
        std::map<std::wstring, int> marks;
        CCheckComboBox& list = dialog.GetTypeFilterList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (const int mark = list.GetCheck(i); mark != 0) {
                std::wstring name;
                list.GetLBText(i, name);
                marks.emplace(name, mark);
            }
        return marks;
    }

    // All four parts are not alike, and the last one differs from zero, so a version that is cut
    // short or filled in the wrong order does not compare equal.
    static inline const DBVERSION kSavedVersion{4, 2, 0, 7, false};
    CFinishedRecorder parent;
    // Counts the message boxes that come up; most tests end by expecting none.
    kez::test::MessageBoxResponder boxes;
    bool force = false;
    CUUID saved, foreign, plain, pic, sub, geo, shared;
};

TEST_F(DlgPrepKezResaveTest, TheDialogFollowsTheSelection)
{
    // One selection with the state the dialog must open in. The flags describe the moment before
    // any input.
    struct Case
    {
        const char* name;
        std::vector<std::pair<CUUID, std::uint16_t>> selected;
        bool suppress;
        bool walkShown;
        bool walkChecked;
        bool filterShown;
        bool filterEnabled;
        bool progressShown;
    };
    // The walk is ticked from the start only when nothing but containers is selected and the
    // option is not suppressed. One file beside the folder is enough to leave it unticked, and
    // with suppression even the box itself is hidden.
    const Case cases[] = {
        {"only files", {{saved, kTypeScene}, {pic, kTypeImage}}, false, false, false, false, false, false},
        {"files and a folder", {{saved, kTypeScene}, {sub, 1}}, false, true, false, false, true, false},
        {"only folders", {{folder, 1}, {sub, 1}}, false, true, true, true, true, true},
        {"only folders, suppressed", {{folder, 1}}, true, false, false, false, true, false},
    };
    // Keyed by case name, for the comparison after the loop. The names used there must match the
    // table exactly, since the index operator adds an entry of 0 for an unknown one.
    std::map<std::string, int> heights;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selected);
        CDlgPrepKezResave* dialog = Open(test.suppress);
        ASSERT_NE(dialog, nullptr);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, L"Re-save with kez...");
        EXPECT_EQ(dialog->GetWalkCheck().IsWindowVisible() != FALSE, test.walkShown);
        EXPECT_EQ(dialog->GetWalkCheck().GetCheck(), test.walkChecked ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(dialog->GetTypeFilterList().IsWindowVisible() != FALSE, test.filterShown);
        EXPECT_EQ(dialog->GetFilterLabel().IsWindowVisible() != FALSE, test.filterShown);
        EXPECT_EQ(dialog->GetTypeFilterList().IsWindowEnabled() != FALSE, test.filterEnabled);
        EXPECT_EQ(dialog->GetProgressGroup().IsWindowVisible() != FALSE, test.progressShown);
        // "Auto continue" comes with the walk, unchecked.
        EXPECT_EQ(dialog->GetAutoContinueCheck().IsWindowVisible() != FALSE, test.walkChecked);
        if (test.walkChecked) {
            EXPECT_EQ(dialog->GetAutoContinueCheck().GetCheck(), BST_UNCHECKED);
        }
        EXPECT_TRUE(dialog->GetStartButton().IsWindowEnabled());
        EXPECT_EQ(Marks(*dialog), (std::map<std::wstring, int>{{L"Any type", 1}}));
        heights[test.name] = WindowHeight(*dialog);
        // Each round ends with a cancel and waits for its finish value, because the next Select
        // deletes the rows this dialog was given.
        dialog->OnClickedPbCancel();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    }
    // Without containers the walk box goes too; the progress group comes with the walk.
    EXPECT_LT(heights["only files"], heights["files and a folder"]);
    // The suppressed case below has the same height as the mixed one although its walk box is
    // hidden: what makes the difference here is the progress group.
    EXPECT_LT(heights["files and a folder"], heights["only folders"]);
    EXPECT_EQ(heights["files and a folder"], heights["only folders, suppressed"]);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DlgPrepKezResaveTest, TheWalkOptionShowsTheFilterAndGrowsTheDialog)
{
    // A mixed selection opens with the walk unticked, so the test begins from the small form.
    Select({{saved, kTypeScene}, {sub, 1}});
    CDlgPrepKezResave* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const int small = WindowHeight(*dialog);
    Walk(*dialog, true);
    EXPECT_GT(WindowHeight(*dialog), small);
    EXPECT_TRUE(dialog->GetTypeFilterList().IsWindowVisible());
    EXPECT_TRUE(dialog->GetFilterLabel().IsWindowVisible());
    EXPECT_TRUE(dialog->GetProgressGroup().IsWindowVisible());
    EXPECT_TRUE(dialog->GetAutoContinueCheck().IsWindowVisible());
    EXPECT_EQ(dialog->GetAutoContinueCheck().GetCheck(), BST_UNCHECKED);
    Walk(*dialog, false);
    // Equality, not just a smaller value: switching the option on and off must not leave the
    // dialog a little taller or shorter each time.
    EXPECT_EQ(WindowHeight(*dialog), small);
    EXPECT_FALSE(dialog->GetTypeFilterList().IsWindowVisible());
    EXPECT_FALSE(dialog->GetFilterLabel().IsWindowVisible());
    EXPECT_FALSE(dialog->GetProgressGroup().IsWindowVisible());
    EXPECT_FALSE(dialog->GetAutoContinueCheck().IsWindowVisible());
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepKezResaveTest, TheFilterKeepsAnyTypeApartFromTheOtherMarks)
{
    // With only a container selected the walk is ticked at once, so the filter is enabled without
    // further input.
    Select({{folder, 1}});
    CDlgPrepKezResave* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The table's names, sorted without regard to case.
    const std::vector<std::wstring> names = {L"Any type",
                                             L"AUDIO_CLIP",
                                             L"BASE_FONT",
                                             L"FONT",
                                             L"FUSION_SHADER",
                                             L"GEOM",
                                             L"IMAGE",
                                             L"MATERIAL",
                                             L"MATERIAL_ADVANCED",
                                             L"MATERIAL_DEFINITION",
                                             L"SCENE",
                                             L"SHARED_MEMORY_MAP",
                                             L"SUBSTANCE",
                                             L"VIDEO_CLIP"};
    std::vector<std::wstring> listed;
    for (int i = 0; i < dialog->GetTypeFilterList().GetCount(); ++i) {
        std::wstring name;
        dialog->GetTypeFilterList().GetLBText(i, name);
        listed.push_back(name);
    }
    // Compares order as well as content. "Any type" stands first by rule, ahead of AUDIO_CLIP,
    // which would otherwise precede it in the alphabet only after "Any".
    EXPECT_EQ(listed, names);

    using Marks_t = std::map<std::wstring, int>;
    const Marks_t any = {{L"Any type", 1}};
    // One input and the full set of marks expected after it.
    struct Step
    {
        const char* name;
        std::wstring entry;
        int mark;
        Marks_t after;
    };
    // Each step starts from the marks the one before left.
    const Step steps[] = {
        {"a type beside any type alone unmarks it", L"IMAGE", 1, {{L"IMAGE", 1}}},
        {"a second type", L"SCENE", 1, {{L"IMAGE", 1}, {L"SCENE", 1}}},
        {"any type clears the other marks", L"Any type", 1, any},
        {"an exclusion beside any type alone unmarks it", L"SCENE", 2, {{L"SCENE", 2}}},
        {"an inclusion beside an exclusion", L"IMAGE", 1, {{L"IMAGE", 1}, {L"SCENE", 2}}},
        {"any type after an exclusion clears it", L"Any type", 1, any},
        {"removing any type marks it again", L"Any type", 0, any},
        {"a type again", L"GEOM", 1, {{L"GEOM", 1}}},
        {"removing the last mark marks any type again", L"GEOM", 0, any},
        {"a type once more", L"FONT", 1, {{L"FONT", 1}}},
        {"excluding any type marks it alone", L"Any type", 2, any},
    };
    // All steps run on the same dialog, so their order is part of the test. For instance GEOM with
    // mark 0 leads back to "Any type" only because the step before left GEOM as the sole mark.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Mark(*dialog, step.entry, step.mark);
        EXPECT_EQ(Marks(*dialog), step.after);
    }
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgPrepKezResaveTest, OnlyFilesAreHandedOverAtOnceWithTheRenderersVersion)
{
    using Row = std::pair<CUUID, std::optional<DBVERSION>>;
    const std::optional<DBVERSION> none;
    struct Case
    {
        const char* name;
        std::vector<std::pair<CUUID, std::uint16_t>> selected;
        bool forced;
        std::vector<Row> rows;
    };
    // One object for each outcome: a matching name, a name that is almost alike, no tag at all,
    // and a match of another type.
    const std::vector<std::pair<CUUID, std::uint16_t>> four = {
        {saved, kTypeScene}, {foreign, kTypeScene}, {plain, kTypeScene}, {shared, kTypeImage}};
    const std::vector<Row> versions = {{saved, kSavedVersion}, {foreign, none}, {plain, none}, {shared, kSavedVersion}};
    const Case cases[] = {
        {"forced", four, true, versions},
        {"not forced", four, false, versions},
        // The first pass ends at a row registered already; the rest keep no version.
        {"a row twice",
         {{saved, kTypeScene}, {saved, kTypeScene}, {shared, kTypeImage}},
         false,
         {{saved, kSavedVersion}, {saved, none}, {shared, none}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selected);
        // Preset to the opposite of what the box will say, so the check after the finish passes
        // only if the dialog has really written the flag.
        force = !test.forced;
        CDlgPrepKezResave* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        dialog->GetForceCheck().SetCheck(test.forced ? BST_CHECKED : BST_UNCHECKED);
        // Goes through the command message instead of calling the handler, which also covers the
        // link between the button's id and its handler.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPrepKezResave::IDC_PB_SET, 0), 0);
        // No walk: the dialog has finished without a thread.
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        EXPECT_EQ(force, test.forced);
        // The order counts here: the rows must come back as they were selected, with only the
        // version added.
        EXPECT_EQ(Handed(), test.rows);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DlgPrepKezResaveTest, TheWalkAddsEachObjectOfAWantedTypeOnce)
{
    using Row = std::pair<CUUID, std::optional<DBVERSION>>;
    const std::optional<DBVERSION> none;
    struct Case
    {
        // The rows start with the selection itself, containers included, followed by what the walk
        // is expected to add.
        const char* name;
        std::vector<std::pair<CUUID, std::uint16_t>> selected;
        std::vector<std::pair<std::wstring, int>> marks;
        std::vector<Row> rows;
    };
    // work/ lists saved, foreign, plain, pic, sub/ (geo, shared) and shared; the walk goes
    // depth first in the order of the listing.
    const Case cases[] = {
        {"any type",
         {{folder, 1}},
         {},
         {{folder, none},
          {saved, kSavedVersion},
          {foreign, none},
          {plain, none},
          {pic, none},
          {geo, none},
          {shared, kSavedVersion}}},
        {"images only", {{folder, 1}}, {{L"IMAGE", 1}}, {{folder, none}, {pic, none}, {shared, kSavedVersion}}},
        {"every type but scenes",
         {{folder, 1}},
         {{L"SCENE", 2}},
         {{folder, none}, {pic, none}, {geo, none}, {shared, kSavedVersion}}},
        {"a selected object and its folder",
         {{sub, 1}, {shared, kTypeImage}, {folder, 1}},
         {{L"IMAGE", 1}},
         {{sub, none}, {shared, kSavedVersion}, {folder, none}, {pic, none}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selected);
        CDlgPrepKezResave* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        // The box is already ticked when only containers are selected. The last case mixes in an
        // image, so there it has to be switched on first.
        if (dialog->GetWalkCheck().GetCheck() != BST_CHECKED)
            Walk(*dialog, true);
        // The marks follow the walk box, since the filter is shown only with the walk ticked.
        for (const auto& [entry, mark] : test.marks)
            Mark(*dialog, entry, mark);
        dialog->OnClickedPbSetOrContinue();
        ASSERT_NE(dialog->GetThread(), nullptr);
        // The first press started the thread; its rows are handed over only after this second one.
        Continue(*dialog);
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        std::vector<Row> handed = Handed();
        // The selection first, as it was; the walk's rows after it in any order.
        const std::size_t selected = test.selected.size();
        // Both lists must be at least as long as the selection, or the iterators for the sorting
        // below would point past the end.
        ASSERT_GE(handed.size(), selected);
        ASSERT_GE(test.rows.size(), selected);
        const auto byUuid = [](const Row& a, const Row& b) { return a.first < b.first; };
        std::vector<Row> expected = test.rows;
        std::sort(handed.begin() + static_cast<std::ptrdiff_t>(selected), handed.end(), byUuid);
        std::sort(expected.begin() + static_cast<std::ptrdiff_t>(selected), expected.end(), byUuid);
        // Shared can be reached through sub/ and through its link in work/, yet it appears once.
        // In the last case it is selected as well and keeps its place there, so the walk adds only
        // pic.
        EXPECT_EQ(handed, expected);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DlgPrepKezResaveTest, AnEmptySelectionMakesNoWindow)
{
    Select({});
    // Goes through the application's opener, whose false result is what a caller sees. Open would
    // only show that no window was made.
    CPreparationDialogsOfApp dialogs;
    const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
    EXPECT_FALSE(dialogs.CreateKezResave(&parent, &message, &prepared, false, &force));
    // The refusal is reported as an error and not passed over silently, but the parent gets no
    // finish value, so nobody may wait for one.
    EXPECT_GE(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_TRUE(parent.finished.empty());
}

TEST_F(DlgPrepKezResaveTest, CancelDuringTheWalkEndsCancelledWithoutAMessage)
{
    // Enough objects that the walk is still under way when Cancel comes.
    std::vector<kez::engine::NewFileRecord> files(2000);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = "many" + std::to_string(i) + ".scn";
        files[i].type = kTypeScene;
        files[i].size = 1;
    }
    CVDBConstants::DBERROR error;
    std::vector<CUUID> uuids;
    // The files go into sub/, one level below the selected folder, so the walk has to descend
    // before it meets them.
    ASSERT_TRUE(engine->AddFiles(admin, sub, files, uuids, error)) << error.GetText();
    Select({{folder, 1}});
    CDlgPrepKezResave* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // With this ticked the walk would need no second press. A finish value of 0 at the end
    // therefore comes from the cancel.
    dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
    dialog->OnClickedPbSetOrContinue();
    ASSERT_NE(dialog->GetThread(), nullptr);
    EXPECT_TRUE(dialog->GetCancelButton().IsWindowEnabled());
    EXPECT_FALSE(dialog->GetStartButton().IsWindowEnabled());
    // The options stay usable while the walk runs.
    EXPECT_TRUE(dialog->GetWalkCheck().IsWindowEnabled());
    EXPECT_TRUE(dialog->GetTypeFilterList().IsWindowEnabled());
    EXPECT_TRUE(dialog->GetAutoContinueCheck().IsWindowEnabled());
    dialog->OnClickedPbCancel();
    // Cancel is disabled as soon as it is pressed, while the thread may still be running, so it
    // can't be pressed twice.
    EXPECT_FALSE(dialog->GetCancelButton().IsWindowEnabled());
    ASSERT_TRUE(WaitFinished());
    // The condition is never met, so the loop runs for its full limit. A second finish message or
    // a late message box would arrive in that time and fail the checks below.
    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::preparation::test
