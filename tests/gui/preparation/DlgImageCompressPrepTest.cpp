/*
 * Drives the image compression dialog through its own controls and checks which rows it hands
 * back. The fixture builds a small graph of folders, scenes, materials and images; each test fills
 * the shared row list from a selection, opens a dialog on that list and either starts or cancels
 * it. The dialog reports its end by a message to the recording parent, 1 after a completed run and
 * 0 after a cancel. Tests therefore pump the message loop until the message is there and only then
 * read the rows, which the dialog has changed in place. After that message the dialog pointer must
 * not be used.
 */
#include "gui/preparation/DlgImageCompressPrep.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/LabelFit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/preparation/VThreadDlgCompressPrepare.h"

#include <map>
#include <optional>
#include <utility>

namespace kez::preparation::test {
namespace {

constexpr std::uint16_t kTypeMaterial = 47;
constexpr std::uint16_t kTypeImage = CDlgImgComprPrep::kTypeImage;
constexpr std::uint16_t kTypeGeometry = CDlgImgComprPrep::kTypeGeometry;

// One handed-over row: its mode (column 4711) and counter (column 4712, kNoCounter: none).
struct SHanded
{
    // 0 is also what Handed() fills in when the column is missing or null. It differs from the
    // three modes the list offers (5, 1 and 3), so a row without a mode can't pass for a valid
    // one.
    unsigned short mode = 0;
    int counter = 0;
    // Lets whole maps of rows be compared in one assertion.
    bool operator==(const SHanded&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SHanded. Without it a failed map comparison would print the rows as raw bytes.
void PrintTo(const SHanded& handed, std::ostream* os)
{
    *os << "{mode " << handed.mode << ", counter " << handed.counter << "}";
}

// Holds the object graph, the dialog's parent and the helpers that select, open, start and read
// back. The row list itself, prepared, comes from the base fixture.
class DlgImgComprPrepTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before the engine is used.
        if (HasFatalFailure())
            return;
        // work/ holds img1, shared (also in other/), scene1 and sub/ with img2; lib/ holds
        // img3, the material mat with img4, the geometry geo and scene2. scene1 refers to
        // img3 and mat, scene2 to img3, geo to mat, mat to img4.
        img1 = AddObject(folder, "img1.png", kTypeImage);
        shared = AddObject(folder, "shared.png", kTypeImage);
        scene1 = AddObject(folder, "scene1.scn", kTypeScene);
        sub = AddContainer(folder, "sub", 1);
        img2 = AddObject(sub, "img2.png", kTypeImage);
        // The default-constructed id as parent keeps other and lib outside folder. Images in lib
        // can thus be reached from folder only through references, and shared is the one image
        // with two folder links.
        other = AddContainer(CUUID(), "other", 1);
        LinkInto(shared, other, "shared.png");
        lib = AddContainer(CUUID(), "lib", 1);
        img3 = AddObject(lib, "img3.png", kTypeImage);
        img4 = AddObject(lib, "img4.png", kTypeImage);
        mat = AddObject(lib, "mat.mtl", kTypeMaterial);
        geo = AddObject(lib, "geo.geo", kTypeGeometry);
        scene2 = AddObject(lib, "scene2.scn", kTypeScene);
        // References come last because they need the ids AddObject returned. The result is that
        // img3 is used by two scenes, while img4 is reached only through mat, which both scene1
        // and geo refer to.
        Refer(scene1, {img3, mat});
        Refer(scene2, {img3});
        Refer(mat, {img4});
        Refer(geo, {mat});
    }

    CUUID AddObject(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = 10;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. After a failure the caller gets a default id, and the test goes on, already
        // marked as failed.
        EXPECT_TRUE(engine->AddFiles(admin, parent, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }
    void Refer(const CUUID& object, const std::vector<CUUID>& references)
    {
        EXPECT_TRUE(connection->SetReferences(object, references)) << connection->GetLastErrorStr();
    }
    // Starts a new round on the same fixture: frees the rows of the previous one, which the list
    // holds as raw pointers, and adds one per selected object. The previous dialog must have
    // finished by then, as it works on this same list.
    void Select(const std::vector<std::pair<CUUID, std::uint16_t>>& selection)
    {
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        // A message left over from the previous case would make WaitFinished() return at once.
        parent.finished.clear();
        for (const auto& [uuid, type] : selection)
            Prepared(uuid, L"item", type);
    }
    // Returns a dialog that is up, or null if its window wasn't created. The object is deleted
    // here only in the failed case; otherwise it goes away by itself when it finishes, so callers
    // don't delete it.
    CDlgImgComprPrep* Open(bool suppress = false, const std::wstring& name = L"")
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgImgComprPrep(&parent, &message, name, &prepared, suppress);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // Selects by the mode stored as item data and not by position or text. If no entry carries the
    // mode, the current selection stays and the row comparison shows the difference.
    static void ChooseMode(CDlgImgComprPrep& dialog, unsigned short mode)
    {
        CComboBox& list = dialog.GetModeList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItemData(i) == mode)
                list.SetCurSel(i);
    }
    // Pumps messages until the parent has recorded an end, and returns false on timeout. Blocking
    // without a loop would keep the posted message from being delivered.
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    // Waits for the end of the walk, which always leaves "Continue...", and presses it.
    void Continue(CDlgImgComprPrep& dialog)
    {
        // A finish message ends the wait too, so a walk that stops early fails at once instead of
        // using up the timeout. The next check must come before any further use of the dialog,
        // which may be gone by then. These assertions leave only this helper; the calling test
        // carries on to its own WaitFinished().
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] { return dialog.GetStartButton().IsWindowEnabled() || !parent.finished.empty(); }, 15000));
        ASSERT_TRUE(parent.finished.empty());
        std::wstring text;
        dialog.GetStartButton().GetWindowText(text);
        EXPECT_EQ(text, L"Continue...");
        dialog.OnClickedPbSetOrContinue();
    }
    // Reads the rows back keyed by object, so their order in the list doesn't matter. It also
    // checks that nothing but images is left: selected folders, scenes and materials must have
    // been removed from the list.
    std::map<CUUID, SHanded> Handed() const
    {
        std::map<CUUID, SHanded> rows;
        for (const CRowFiles* row : prepared) {
            EXPECT_EQ(row->GetType(), kTypeImage);
            const AD<unsigned short>* mode =
                KezAD::ADCast<unsigned short>(row->FindValue(CDlgImgComprPrep::kColCompressionMode));
            const SHanded handed{mode && mode->Get() ? *mode->Get() : static_cast<unsigned short>(0), Counter(row)};
            // emplace keeps the first row for an id and reports false for a second one, which a
            // plain map assignment would hide.
            EXPECT_TRUE(rows.emplace(row->GetUUID(), handed).second) << "a row twice";
        }
        return rows;
    }
    int WindowHeight(CDlgImgComprPrep& dialog)
    {
        RECT rect{};
        dialog.GetWindowRect(&rect);
        return rect.bottom - rect.top;
    }

    // Records the WPARAM of each finish message. Tests compare the whole list, so a second message
    // fails them just as a wrong value does.
    CFinishedRecorder parent;
    kez::test::MessageBoxResponder boxes;
    CUUID img1, shared, scene1, sub, img2, other, lib, img3, img4, mat, geo, scene2;
};

// Runs each selection with its options to the end and compares the complete result. An expected
// counter of 0 means one folder link and 1 means two, as for shared.
TEST_F(DlgImgComprPrepTest, TheWalkHandsOverTheImagesTheOptionsLetThrough)
{
    constexpr unsigned short dxt5 = CDlgImgComprPrep::kModeDxt5;
    constexpr unsigned short automatic = CDlgImgComprPrep::kModeAutomatic;
    // One selection with its options and the expected outcome. scene ticks the scene option; walks
    // says whether a thread has to collect images before the rows can be handed over.
    struct Case
    {
        const char* name;
        std::vector<std::pair<CUUID, std::uint16_t>> selected;
        unsigned short mode;
        bool scene;
        // nullopt: the box starts as the dialog sets it.
        std::optional<bool> exclusive;
        bool walks;
        // Worked example for the case with folder, sub and geo under the scene option: img2 is met
        // through folder and again through sub, so 0 becomes -1; img4 is met through scene1 and
        // through geo, so -1 becomes -2; img3 is missing because two scenes use it.
        std::map<CUUID, SHanded> rows;
    };
    // Images met through a reference of an object met on the way carry no folder-link count,
    // so their counter is -1.
    const std::vector<Case> cases = {
        {"only images: no walk",
         {{img1, kTypeImage}, {shared, kTypeImage}},
         dxt5,
         false,
         {},
         false,
         {{img1, {dxt5, 0}}, {shared, {dxt5, 1}}}},
        {"a folder without restrictions",
         {{folder, 1}},
         automatic,
         false,
         false,
         true,
         {{img1, {automatic, 0}},
          {shared, {automatic, 1}},
          {img2, {automatic, 0}},
          {img3, {automatic, -1}},
          {img4, {automatic, -1}}}},
        {"a folder, only objects in no other folder",
         {{folder, 1}},
         automatic,
         false,
         {},
         true,
         {{img1, {automatic, 0}}, {img2, {automatic, 0}}}},
        {"a folder and a selected image in one folder outside it",
         {{folder, 1}, {img3, kTypeImage}},
         automatic,
         false,
         true,
         true,
         {{img1, {automatic, 0}}, {img2, {automatic, 0}}, {img3, {automatic, 0}}}},
        {"a selected image in another folder too is refused with the exclusive option",
         {{folder, 1}, {shared, kTypeImage}},
         automatic,
         false,
         true,
         true,
         {{img1, {automatic, 0}}, {img2, {automatic, 0}}}},
        {"a selected image used by two scenes is refused with the scene option",
         {{scene1, kTypeScene}, {img3, kTypeImage}},
         dxt5,
         true,
         {},
         true,
         {{img4, {dxt5, -1}}}},
        {"a selected image used by no scene passes the scene option",
         {{scene1, kTypeScene}, {img1, kTypeImage}},
         dxt5,
         true,
         {},
         true,
         {{img1, {dxt5, 0}}, {img4, {dxt5, -1}}}},
        {"two scenes using one image: one row, nested references",
         {{scene1, kTypeScene}, {scene2, kTypeScene}},
         dxt5,
         false,
         {},
         true,
         {{img3, {dxt5, 0}}, {img4, {dxt5, -1}}}},
        {"an image used by two scenes is refused with the scene option",
         {{scene1, kTypeScene}, {scene2, kTypeScene}},
         dxt5,
         true,
         {},
         true,
         {{img4, {dxt5, -1}}}},
        {"a geometry through its material",
         {{geo, kTypeGeometry}},
         automatic,
         true,
         {},
         true,
         {{img4, {automatic, -1}}}},
        {"an image met twice drops its counter with the scene option",
         {{folder, 1}, {sub, 1}, {geo, kTypeGeometry}},
         automatic,
         true,
         false,
         true,
         {{img1, {automatic, 0}}, {shared, {automatic, 1}}, {img2, {automatic, -1}}, {img4, {automatic, -2}}}},
        {"an image met twice keeps its counter without the scene option",
         {{folder, 1}, {sub, 1}, {geo, kTypeGeometry}},
         automatic,
         false,
         false,
         true,
         {{img1, {automatic, 0}},
          {shared, {automatic, 1}},
          {img2, {automatic, 0}},
          {img3, {automatic, -1}},
          {img4, {automatic, -1}}}},
        {"a material is not walked and is dropped", {{mat, kTypeMaterial}}, automatic, false, {}, true, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selected);
        CDlgImgComprPrep* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ChooseMode(*dialog, test.mode);
        // Only ticking is needed: the box starts unticked, which TheDialogFollowsTheSelection
        // checks.
        if (test.scene)
            dialog->GetSceneCheck().SetCheck(BST_CHECKED);
        // Tests whether a value is present, not the value itself: false unticks a box that the
        // dialog ticked for a folder.
        if (test.exclusive)
            dialog->GetExclusiveCheck().SetCheck(*test.exclusive ? BST_CHECKED : BST_UNCHECKED);
        dialog->OnClickedPbSetOrContinue();
        // Without a walk the dialog finishes at once and is gone: no thread ran.
        if (test.walks) {
            ASSERT_NE(dialog->GetThread(), nullptr);
            Continue(*dialog);
        }
        ASSERT_TRUE(WaitFinished());
        // 1 is expected even where no row survives, as in the material case: an empty result is
        // still a completed run.
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        EXPECT_EQ(Handed(), test.rows);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Checks what the dialog shows before anything is started. A folder turns the exclusive option on
// unless suppressed, a scene or material enables the scene option, and images alone hide the
// progress area.
TEST_F(DlgImgComprPrepTest, TheDialogFollowsTheSelection)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<CUUID, std::uint16_t>> selected;
        bool suppress;
        bool progressShown;
        std::wstring group;
        bool sceneEnabled;
        // Stands for both enabled and ticked, since the two go together in these cases.
        bool exclusiveOn;
    };
    // With images alone the group text keeps its %s placeholder, as nothing is to be scanned and
    // the group is hidden.
    const Case cases[] = {
        {"only images", {{img1, kTypeImage}}, false, false, L"Scan %s progress", false, false},
        {"a folder", {{folder, 1}, {img1, kTypeImage}}, false, true, L"Scan subfolder(s) progress", false, true},
        {"a folder, suppressed", {{folder, 1}}, true, true, L"Scan subfolder(s) progress", false, false},
        {"a material", {{mat, kTypeMaterial}, {img1, kTypeImage}}, false, true, L"Scan scene(s) progress", true, false},
        {"a folder and a scene",
         {{folder, 1}, {scene2, kTypeScene}},
         false,
         true,
         L"Scan subfolder(s) and scene(s) progress",
         true,
         true},
    };
    // Filled by different cases: the images-only case sets the small height, the others the full
    // one. They are compared after the loop, once both are known.
    std::optional<int> fullHeight;
    std::optional<int> smallHeight;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select(test.selected);
        CDlgImgComprPrep* dialog = Open(test.suppress);
        ASSERT_NE(dialog, nullptr);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, L"Compress images...");
        EXPECT_EQ(dialog->GetProgressGroup().IsWindowVisible() != FALSE, test.progressShown);
        EXPECT_EQ(dialog->GetProgressBar().IsWindowVisible() != FALSE, test.progressShown);
        std::wstring group;
        dialog->GetProgressGroup().GetWindowText(group);
        EXPECT_EQ(group, test.group);
        EXPECT_EQ(dialog->GetSceneCheck().IsWindowEnabled() != FALSE, test.sceneEnabled);
        EXPECT_EQ(dialog->GetSceneCheck().GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(dialog->GetExclusiveCheck().IsWindowEnabled() != FALSE, test.exclusiveOn);
        EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), test.exclusiveOn ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_FALSE(dialog->GetAutoContinueCheck().IsWindowVisible());
        // Automatic first, then the two formats.
        CComboBox& modes = dialog->GetModeList();
        // Fatal, because the loop below reads entries 0 to 2.
        ASSERT_EQ(modes.GetCount(), 3);
        EXPECT_EQ(modes.GetCurSel(), 0);
        const std::pair<std::wstring, unsigned short> entries[] = {
            {L"Select automatically", 5}, {L"DXT1", 1}, {L"DXT5", 3}};
        for (int i = 0; i < 3; ++i) {
            std::wstring text;
            modes.GetLBText(i, text);
            EXPECT_EQ(std::make_pair(text, static_cast<unsigned short>(modes.GetItemData(i))), entries[i]);
        }
        (test.progressShown ? fullHeight : smallHeight) = WindowHeight(*dialog);
        dialog->OnClickedPbCancel();
        // The dialog has to be gone before the next round's Select() deletes the rows it was
        // given.
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    }
    ASSERT_TRUE(fullHeight && smallHeight);
    EXPECT_LT(*smallHeight, *fullHeight);
}

// A name passed to the dialog appears in the caption; with an empty name the caption is the
// general one.
TEST_F(DlgImgComprPrepTest, TheCaptionNamesASingleObject)
{
    Select({{img1, kTypeImage}});
    CDlgImgComprPrep* dialog = Open(false, L"img1.png");
    ASSERT_NE(dialog, nullptr);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Compress images of 'img1.png'...");
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
    // Cancelled before the start: the rows stay as the worker made them.
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    ASSERT_EQ(prepared.size(), 1u);
    // Null means the column was never added, which is stricter than finding it with an empty
    // value.
    EXPECT_EQ(prepared.front()->FindValue(CDlgImgComprPrep::kColCompressionMode), nullptr);
}

// The label shows its text on one line in this platform's font; the list starts after it.
TEST_F(DlgImgComprPrepTest, TheLabelShowsItsTextOnOneLineBeforeTheList)
{
    Select({{img1, kTypeImage}});
    CDlgImgComprPrep* dialog = Open(false, L"img1.png");
    ASSERT_NE(dialog, nullptr);
    CWnd* label = dialog->GetDlgItem(CDlgImgComprPrep::IDC_ST_COMPRESSION);
    ASSERT_NE(label, nullptr);
    // Both rectangles are converted to the dialog's coordinates, as they can only be compared in a
    // common system.
    const CRect text = kez::ui::GetRectInAncestor(*label, *dialog);
    const CRect list = kez::ui::GetRectInAncestor(dialog->GetModeList(), *dialog);
    EXPECT_EQ(kez::ui::TextShortfall(*label), 0);
    // Eight vertical dialog units are the height of one text line in the dialog font. Together
    // with the zero shortfall this rules out a label that fits its text only by wrapping it.
    EXPECT_EQ(text.Height(), CRect(::DialogUnitsToPixels(0, 0, 0, 8)).Height()) << "one line";
    EXPECT_LE(text.right, list.left);
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_LE(list.right, client.right);
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
}

TEST_F(DlgImgComprPrepTest, AnEmptySelectionMakesNoWindow)
{
    Select({});
    CPreparationDialogsOfApp dialogs;
    const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
    // Goes through the creating function instead of Open(), since its return value and the error
    // report are what is tested. No dialog comes up, so there is no finish message to wait for.
    EXPECT_FALSE(dialogs.CreateImageCompress(&parent, &message, L"", &prepared, false));
    EXPECT_GE(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

TEST_F(DlgImgComprPrepTest, CancelDuringTheWalkPostsCancelledWithoutABox)
{
    // Enough images that the walk is still under way when Cancel comes.
    std::vector<kez::engine::NewFileRecord> files(3000);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = "many" + std::to_string(i) + ".png";
        files[i].type = kTypeImage;
        files[i].size = 1;
    }
    CVDBConstants::DBERROR error;
    std::vector<CUUID> uuids;
    // The images go into sub, so selecting folder makes the walk descend to them.
    ASSERT_TRUE(engine->AddFiles(admin, sub, files, uuids, error)) << error.GetText();
    Select({{folder, 1}});
    CDlgImgComprPrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->OnClickedPbSetOrContinue();
    ASSERT_NE(dialog->GetThread(), nullptr);
    // The server id is part of the thread name, so the expected text is built from the fixture's
    // value.
    EXPECT_EQ(dialog->GetThread()->GetName(), "DlgCompressImagePrepare-" + std::to_string(serverId));
    EXPECT_TRUE(dialog->GetCancelButton().IsWindowEnabled());
    dialog->OnClickedPbCancel();
    ASSERT_TRUE(WaitFinished());
    // The condition is never true, so this just pumps messages until the timeout and its result is
    // of no interest. It gives a late second message from the stopped walk time to arrive, which
    // the next check would then catch.
    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::preparation::test
