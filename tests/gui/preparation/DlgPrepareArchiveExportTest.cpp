/*
 * Drives the analysis dialog that precedes an export to an archive, and checks its texts, its
 * counts and sizes, and what it leaves to its caller. A test writes an archive file, prepares
 * rows, opens the dialog and lets a worker thread go through its steps, or stops it on the way.
 * The dialog gets the addresses of the fixture's list, flag and entry points, so these are read
 * after it has closed. The parent records 1 when the list is handed over and 0 when it is
 * discarded. Since thread and dialog talk through messages, the waiting helpers have to keep
 * serving them.
 */
#include "gui/preparation/DlgPrepareArchiveExport.h"
#include "gui/preparation/PreparationFixture.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/abstractdata/VJobMessageFinished.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VQZMArchive.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "support/ArchiveJobs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace kez::preparation::test {
namespace {

using kez::test::ArchiveContent;
using kez::test::FileRecord;

// The OK button reads this after an analysis that allows the export; after a failed one it reads
// "Close".
constexpr const wchar_t* kContinue = L"Continue...";
using Dlg = CVDlgPrepareArchiveExport;

// Adds to the preparation fixture the text and wait helpers for this dialog and the tracking of
// the one that is open. The latter lets TearDown end a dialog that a failed assertion left behind.
class DlgPrepareArchiveExportTest : public PreparationFixture,
                                    public AnalysisDialogQueries<Dlg>,
                                    public OpenedDialog<Dlg>
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        // A directory of its own for the archive, so the test that needs a missing file can rely
        // on nothing else having put one there.
        dir = kez::test::TestEnvironment::MakeTempDir("export");
        sourceId = serverId;
    }
    void TearDown() override
    {
        // The dialog goes first: its thread may be waiting for an archive job, so the archives are
        // shut down only after it has ended. The base part comes last, as both still work with
        // what it set up.
        if (IsOpen())
            Close(*open);
        // The content jobs end before the next case.
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
        PreparationFixture::TearDown();
    }

    // An archive file holding the objects with the given checksums.
    SFilePathParts WriteArchive(const std::vector<std::pair<CUUID, CCRC64>>& objects)
    {
        // The files differ only in UUID and checksum; name and size are the same for all. The
        // sizes the dialog shows must therefore come from the database, not from the 10 bytes
        // stated here. An empty list gives a valid archive without objects, which is enough for
        // most tests.
        ArchiveContent content;
        for (const auto& [uuid, checksum] : objects) {
            kez::kza::FileHeaderRecord file = FileRecord(uuid, kTypeScene, "held.scn", 10, CUUID());
            file.checksum = checksum;
            content.model.files.push_back(file);
        }
        const std::filesystem::path path = dir / "target.qzm";
        // EXPECT, because the function returns a value and an ASSERT would need one returning
        // void. A failed write is recorded and the path is still returned.
        EXPECT_TRUE(content.Write(path.string())) << path;
        return SFilePathParts(dir.wstring(), L"target.qzm", true);
    }

    Dlg* Open()
    {
        // All the pointers lead to fixture members, which have to be filled before this call and
        // stay alive until the dialog has closed. The callers test the result for null before
        // using it.
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new Dlg(&parent, &message, &prepared, &sourceId, &archive, &allLinkNames, &entryPoints);
        return Track(dialog, parent);
    }
    void Close(Dlg& dialog)
    {
        // Cancelling also discards the list, so each use of this helper adds a 0 to the parent's
        // finish values. Callers don't touch the dialog afterwards.
        dialog.OnCancel();
        EXPECT_TRUE(WaitClosed());
    }
    static std::vector<std::wstring> Warnings(Dlg& dialog)
    {
        std::vector<std::wstring> texts;
        CVListCtrl& list = dialog.GetWarnings();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            // A row of another kind becomes "?" instead of being skipped, so it makes the
            // comparison of the whole list fail.
            const auto* row = dynamic_cast<const NVServerCopyEtcAnalysis::CRowWarning*>(list.GetRowAt(i));
            texts.push_back(row ? row->GetMessage() : L"?");
        }
        return texts;
    }
    // Adds a scene whose size is known, since the tests add these sizes up. If the engine refuses,
    // the failure is recorded and an empty UUID is returned instead of reading from an empty
    // vector.
    CUUID AddSized(const std::string& name, std::uint64_t size, const CUUID& in)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kTypeScene;
        file.size = size;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, in, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }
    // Serves only the thread's calls, no posted message: the archive's messages stay queued,
    // so the thread comes to wait for them in step 4.
    // The thread writes the step's label before the detail's; wait for both.
    static bool WaitForStep4(Dlg& dialog)
    {
        const auto shown = [&dialog] {
            return Text(dialog, Dlg::IDC_ST_STEP) == L"Step 4 - Loading archive:" &&
                   Text(dialog, Dlg::IDC_ST_DETAIL) == L"Loading archive...";
        };
        // The event is never signalled, so each wait ends by its timeout. 1500 rounds of 10 ms
        // give the thread up to 15 seconds to reach the step.
        HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        for (int i = 0; i < 1500 && !shown(); ++i)
            ::WaitForSingleObject(never, 10);
        ::CloseHandle(never);
        // Asks once more, because the loop may have ended on its count just as the text appeared.
        return shown();
    }
    CRowFiles* PreparedIn(const CUUID& uuid, const std::wstring& name)
    {
        // The folder makes the difference to a plain Prepared row: with it the source text shows
        // the full path and the link name option is offered, without it neither is the case.
        CRowFiles* row = Prepared(uuid, name, kTypeScene);
        row->AddFolderUUID(folder);
        return row;
    }

    std::filesystem::path dir;
    CFinishedRecorder parent;
    // The dialog reads the source server through this address; SetUp fills it with the fixture's
    // own server.
    std::uint16_t sourceId = 0;
    SFilePathParts archive;
    // Goes both ways: its value sets the box when the dialog opens, and OK writes the box back to
    // it.
    bool allLinkNames = false;
    // Filled by the dialog on OK with one entry for each prepared object; referenced objects don't
    // get one.
    std::map<CUUID, bool> entryPoints;
};

TEST_F(DlgPrepareArchiveExportTest, OpensWithTheArchiveTheFreeSpaceAndTheSource)
{
    archive = WriteArchive({});
    const CUUID inner = AddContainer(folder, "inner", CRowFiles::kTypeFolder);
    const CUUID file = AddFile("a.scn");
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    // The database separates folders by a slash, while the dialog shows backslashes, so the
    // expected text is converted.
    const auto path = [&](const CUUID& uuid) {
        std::wstring text = connection->GetPathName(uuid, false);
        std::replace(text.begin(), text.end(), L'/', L'\\');
        return text;
    };
    // The selection is a function, not a list of rows, because the rows have to be made anew in
    // each round after the old ones are deleted.
    struct Case
    {
        const char* name;
        std::function<void()> select;
        std::wstring source;
    };
    // The path brings its own leading separator, so the server name is put directly before it. An
    // object without a folder has no path, and its name follows the server name with nothing in
    // between.
    const Case cases[] = {
        {"a folder: its path", [&] { Prepared(inner, L"inner", CRowFiles::kTypeFolder); }, name + path(inner)},
        {"an object: its folder and name", [&] { PreparedIn(file, L"a.scn"); }, name + path(folder) + L"\\a.scn"},
        {"an object without folder: its name", [&] { Prepared(file, L"a.scn", kTypeScene); }, name + L"a.scn"},
        {"several",
         [&] {
             PreparedIn(file, L"a.scn");
             Prepared(inner, L"inner", CRowFiles::kTypeFolder);
         },
         name + L" - multiple entrypoints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After a cancel the rows are still in the list and belong to the test, which deletes them
        // before making the next selection.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        c.select();
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(*dialog), L"Export to archive - Analysis");
        EXPECT_EQ(Text(*dialog, Dlg::IDC_ST_ARCHIVE), archive.GetFullPath());
        EXPECT_EQ(Text(*dialog, Dlg::IDC_ST_SOURCE), c.source);
        // rfind with position 0 tests for a beginning. The rest of the label names the drive or
        // folder and the value depends on the machine, so neither is compared in full.
        EXPECT_EQ(Text(*dialog, Dlg::IDC_ST_FREE_SPACE_LABEL).rfind(L"Available free disk space on '", 0), 0u);
        EXPECT_NE(Text(*dialog, Dlg::IDC_ST_FREE_SPACE), L"N/A");
        EXPECT_FALSE(dialog->GetDetailProgress().IsWindowVisible());
        Close(*dialog);
    }
    // Round brackets make four zeros, one for each case closed by a cancel. With braces alone this
    // would be a list of the two values 4 and 0.
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>(4, 0)));
}

TEST_F(DlgPrepareArchiveExportTest, AFolderThatCannotBeUsedHasNoFreeSpace)
{
    PreparedIn(AddFile("a.scn"), L"a.scn");
    // A relative folder can't be asked for its free space. The label then also drops the quoted
    // place name, so the texts differ from the usual ones in both controls.
    archive.m_Folder = L"relative/folder";
    archive.m_Name = L"target";
    archive.m_Extension = L"qzm";
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(*dialog, Dlg::IDC_ST_FREE_SPACE_LABEL), L"Available free disk space:");
    EXPECT_EQ(Text(*dialog, Dlg::IDC_ST_FREE_SPACE), L"N/A");
    Close(*dialog);
}

TEST_F(DlgPrepareArchiveExportTest, TheLinkNameChoiceIsTakenOnOkAndFixedWhenNotOffered)
{
    archive = WriteArchive({});
    const CUUID file = AddFile("a.scn");
    // The ways to leave the dialog. OK is tried both after the analysis and during it, since the
    // flag has to be taken over in either case.
    enum class EEnd
    {
        eOkAfterAnalysis,
        eOkWhileRunning,
        eCancel,
    };
    // The flag before and after, with the state of the box in between. When the folder is known
    // the box opens as the flag says; when it isn't, the box is ticked and disabled, and OK turns
    // the flag from false to true.
    struct Case
    {
        const char* name;
        bool folderKnown;
        bool flagBefore;
        bool checkedAtOpen;
        bool enabled;
        bool toggle;
        EEnd end;
        bool flagAfter;
        WPARAM finished;
    };
    const Case cases[] = {
        {"offered, off stays off", true, false, false, true, false, EEnd::eOkAfterAnalysis, false, 1},
        {"offered, unchecked by the user", true, true, true, true, true, EEnd::eOkAfterAnalysis, false, 1},
        {"offered, checked by the user, skipping", true, false, false, true, true, EEnd::eOkWhileRunning, true, 1},
        {"offered, a cancel keeps the flag", true, false, false, true, true, EEnd::eCancel, false, 0},
        {"no folder known: fixed on", false, false, true, false, false, EEnd::eOkAfterAnalysis, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        if (c.folderKnown)
            PreparedIn(file, L"a.scn");
        else
            Prepared(file, L"a.scn", kTypeScene);
        allLinkNames = c.flagBefore;
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        CCheckButton& check = dialog->GetAllLinkNames();
        EXPECT_EQ(check.GetCheck() == BST_CHECKED, c.checkedAtOpen);
        EXPECT_EQ(check.IsWindowEnabled() != FALSE, c.enabled);
        // The user's click is imitated by inverting whatever the box shows. The second case opens
        // ticked, so the toggle leads to false.
        if (c.toggle)
            check.SetCheck(check.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        // In the other two endings the analysis is deliberately not waited for, so they act on a
        // dialog whose thread has only just been started.
        if (c.end == EEnd::eOkAfterAnalysis) {
            ASSERT_TRUE(WaitAnalysis(*dialog));
        }
        if (c.end == EEnd::eCancel)
            dialog->OnCancel();
        else
            dialog->OnOK();
        ASSERT_TRUE(WaitClosed());
        open = nullptr;
        EXPECT_EQ(allLinkNames, c.flagAfter);
        // The finish values of all rounds collect in one list, so only the last one belongs to
        // this case.
        EXPECT_EQ(parent.finished.back(), c.finished);
    }
}

TEST_F(DlgPrepareArchiveExportTest, ObjectsAlreadyInTheArchiveLowerTheSizeToWrite)
{
    // The three sizes give different sums in every combination: 100 + 50 selected, 300 referenced,
    // 450 in all. A count that went to the wrong group would show.
    const CUUID referenced = AddSized("wall.img", 300, folder);
    const CUUID same = AddSized("room.scn", 100, folder);
    const CUUID other = AddSized("hall.scn", 50, folder);
    CVDBConstants::DBERROR error;
    // Room.scn refers to wall.img, which is not selected itself. It enters the analysis only
    // through this reference.
    ASSERT_TRUE(engine->SetReferences(admin, same, {referenced}, error)) << error.GetText();
    // The referenced and the first object are archived as they are, the second in another form.
    archive = WriteArchive(
        {{referenced, Object(referenced).checksum}, {same, Object(same).checksum}, {other, CCRC64(0xDEAD, 0xBEEF)}});
    PreparedIn(same, L"room.scn");
    PreparedIn(other, L"hall.scn");
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    // All three are known from the archive, even hall.scn with its other checksum. Whether an
    // object must be written is decided by comparing the checksums, not by its presence alone.
    EXPECT_EQ(dialog->GetArchiveContentMap().size(), 3u);
    using KezUtilities::FormatByteSize;
    // Wall.img and room.scn match the archive and need no writing, which leaves the 50 bytes of
    // hall.scn. So the selected part falls from 150 to 50, the referenced part from 300 to 0, and
    // the total from 450 to 50.
    const std::pair<int, std::wstring> texts[] = {
        {Dlg::IDC_ST_SELECTED_COUNT, L"2"},
        {Dlg::IDC_ST_REFERENCED_COUNT, L"1"},
        {Dlg::IDC_ST_ALL_COUNT, L"3"},
        {Dlg::IDC_ST_SELECTED_SIZE, FormatByteSize(150)},
        {Dlg::IDC_ST_REFERENCED_SIZE, FormatByteSize(300)},
        {Dlg::IDC_ST_ALL_SIZE, FormatByteSize(450)},
        {Dlg::IDC_ST_SELECTED_WRITE, FormatByteSize(50)},
        {Dlg::IDC_ST_REFERENCED_WRITE, FormatByteSize(0)},
        {Dlg::IDC_ST_ALL_WRITE, FormatByteSize(50)},
        {Dlg::IDC_ST_STEP, L"Step 6 - Analyzing objects in the archive:"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(Text(*dialog, id), text) << id;
    // A clean analysis still gives one row, an information; the list is not left empty.
    EXPECT_EQ(Warnings(*dialog),
              (std::vector<std::wstring>{L"Info: Analysis finished without any warnings or errors!"}));
    EXPECT_EQ(Text(dialog->GetOkButton()), kContinue);
    EXPECT_TRUE(dialog->GetOkButton().IsWindowEnabled());
    // The first showing carries the size.
    CVTreeCtrlEx& tree = dialog->GetTree();
    // The first top-level item is the first prepared row. Its child is the object it refers to, so
    // the tree shows the references as levels.
    const HTREEITEM top = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(top, nullptr);
    // The name is tested at the start and the size at the end of the text, which leaves room for
    // other details between them.
    EXPECT_EQ(tree.GetItemText(top).rfind(L"room.scn (", 0), 0u);
    EXPECT_NE(tree.GetItemText(top).find(FormatByteSize(100) + L")"), std::wstring::npos) << tree.GetItemText(top);
    const HTREEITEM child = tree.GetChildItem(top);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.GetItemText(child).rfind(L"wall.img (", 0), 0u);
    // A double-click on the information row leaves the tree's selection.
    tree.SelectItem(child);
    dialog->GetWarnings().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    LRESULT result = 0;
    // The three members are the list's window, its control id and the notification code, as a real
    // double-click would deliver them. The handler is then called directly.
    NMHDR header{dialog->GetWarnings().GetSafeHwnd(), static_cast<UINT_PTR>(Dlg::IDC_LC_WARNINGS), NM_DBLCLK};
    dialog->OnDblclkWarnings(&header, &result);
    EXPECT_EQ(tree.GetSelectedItem(), child);

    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    ASSERT_EQ(prepared.size(), 2u);
    // Number and size of an entry include its references: room.scn has 2 objects and 100 + 300 =
    // 400 bytes, hall.scn has 1 and 50. What is already in the archive is not deducted here,
    // unlike in the sizes to write.
    EXPECT_EQ(prepared[0]->GetColumn<unsigned int>(4711), 2u);
    EXPECT_EQ(prepared[0]->GetColumn<std::uint64_t>(4712), 400u);
    EXPECT_EQ(prepared[1]->GetColumn<unsigned int>(4711), 1u);
    EXPECT_EQ(prepared[1]->GetColumn<std::uint64_t>(4712), 50u);
    EXPECT_EQ(entryPoints, (std::map<CUUID, bool>{{same, false}, {other, false}}));
}

TEST_F(DlgPrepareArchiveExportTest, FailuresEndWithOneRedRowAndClose)
{
    const CUUID file = AddFile("a.scn");
    const CUUID empty = AddContainer(folder, "empty", CRowFiles::kTypeFolder);
    // An analysis that can't go on, with the single row it must leave, the number of prepared rows
    // that remain and the finish value.
    struct Case
    {
        const char* name;
        bool archiveExists;
        bool emptyFolder;
        std::wstring row;
        std::size_t rowsLeft;
        WPARAM finished;
    };
    // The two cases end differently although the button reads "Close" in both. Without an archive
    // file the object stays in the list and is handed over, giving 1; the empty folder yields
    // nothing, so the list ends empty and the result is 0.
    const Case cases[] = {
        {"no archive file", false, false, L"Error: The archive content could not be loaded!", 1, 1},
        {"only an empty folder", true, true, L"Info: No objects were contained within the selected folders/projects!",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        // The path to the missing file is well formed and its directory exists, so the failure
        // comes from loading the content and not from the path.
        archive = c.archiveExists ? WriteArchive({}) : SFilePathParts(dir.wstring(), L"missing.qzm", true);
        if (c.emptyFolder)
            Prepared(empty, L"empty", CRowFiles::kTypeFolder);
        else
            PreparedIn(file, L"a.scn");
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitAnalysis(*dialog));
        EXPECT_EQ(Text(dialog->GetOkButton()), L"Close");
        EXPECT_TRUE(dialog->GetOkButton().IsWindowEnabled());
        EXPECT_EQ(Warnings(*dialog), (std::vector<std::wstring>{c.row}));
        // Checked before the button is pressed: the empty folder is taken out of the list by the
        // analysis, not by the closing.
        EXPECT_EQ(prepared.size(), c.rowsLeft);
        dialog->OnOK();
        ASSERT_TRUE(WaitClosed());
        EXPECT_EQ(parent.finished.back(), c.finished);
    }
}

TEST_F(DlgPrepareArchiveExportTest, StoppingTheRunningAnalysisClosesAfterTheThreadEnds)
{
    archive = WriteArchive({});
    // The four ways in which a running analysis can be interrupted.
    enum class EAction
    {
        eCancel,
        eOk,
        eClose,
        eDestroyedByOwner,
    };
    struct Case
    {
        const char* name;
        EAction action;
        bool waitForArchive; // stopped while the thread waits for the archive's content
        WPARAM finished;
    };
    const Case cases[] = {
        {"Cancel discards the list", EAction::eCancel, false, 0},
        {"Skip analysis hands the list over", EAction::eOk, false, 1},
        {"the close box discards the list", EAction::eClose, false, 0},
        {"destroyed with its owner", EAction::eDestroyedByOwner, false, 0},
        {"Cancel while the archive loads wakes the thread", EAction::eCancel, true, 0},
        {"Skip analysis while the archive loads", EAction::eOk, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After a hand-over the rows are still there and serve the next round as well. Only after
        // a discard does a new one have to be made, with the case name keeping the file names
        // apart.
        if (prepared.empty())
            PreparedIn(AddFile(std::string(c.name) + ".scn"), L"a.scn");
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        // The case makes sense only while the thread is at work, so it stops here if the analysis
        // has already ended.
        ASSERT_TRUE(dialog->IsAnalysisRunning());
        if (c.waitForArchive) {
            // Returns with the archive's messages still queued, so the thread is blocked waiting
            // for them. The stop has to wake it; otherwise the dialog would never close and
            // WaitClosed would fail.
            ASSERT_TRUE(WaitForStep4(*dialog));
        }
        switch (c.action) {
        case EAction::eCancel:
            dialog->OnCancel();
            break;
        case EAction::eOk:
            dialog->OnOK();
            break;
        case EAction::eClose:
            dialog->SendMessage(WM_CLOSE, 0, 0);
            break;
        case EAction::eDestroyedByOwner:
            dialog->DestroyWindow();
            break;
        }
        // Destroying the window takes effect at once, so in that case there is no window left to
        // look at and the dialog isn't touched again. The finish value is still expected below.
        if (c.action != EAction::eDestroyedByOwner) {
            // The window stays until the thread has reported its end.
            EXPECT_TRUE(::IsWindow(openWindow));
            EXPECT_TRUE(dialog->IsStopRequested());
        }
        ASSERT_TRUE(WaitClosed());
        EXPECT_EQ(parent.finished.back(), c.finished);
        // A discarded list is emptied here, so the next round finds it empty and prepares a new
        // row. After a hand-over it is left alone.
        if (c.finished == 0) {
            for (CRowFiles* row : prepared)
                delete row;
            prepared.clear();
        }
    }
}

TEST_F(DlgPrepareArchiveExportTest, TheApplicationsOpenerMakesTheDialog)
{
    archive = WriteArchive({});
    PreparedIn(AddFile("a.scn"), L"a.scn");
    const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
    ASSERT_TRUE(kez::actionlog::GetPreparationDialogs().CreatePrepareArchiveExport(
        &parent, &message, &prepared, &sourceId, &archive, &allLinkNames, &entryPoints));
    // The opener only tells whether it succeeded, so the dialog is looked up by its type among the
    // parent's children.
    Dlg* dialog = nullptr;
    for (CWnd* child : parent.GetChildren())
        if (auto* found = dynamic_cast<Dlg*>(child))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    // From here on it counts as the open dialog, just as one made by Open, so the waits work and
    // TearDown can close it.
    ASSERT_EQ(Track(dialog, parent), dialog);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    EXPECT_EQ(entryPoints.size(), 1u);
}

TEST_F(DlgPrepareArchiveExportTest, TheArchiveMessagesShowTheLoadingOnceTheThreadWaitsForIt)
{
    archive = WriteArchive({});
    PreparedIn(AddFile("a.scn"), L"a.scn");
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitForStep4(*dialog));
    // With every bit set the phase text is whatever the archive class makes of it. The test asks
    // for that text instead of spelling it out, so it follows a change of the wording.
    const std::uint32_t flags = 0xFFFFFFFF;
    std::wstring phase;
    CVQZMArchive::GetNotifyFlagsText(flags, phase);
    // Tells the dialog which job a message belongs to. A message with another value, such as mode
    // + 1 below, must not change any text.
    const std::uint32_t mode = CVJobArchiveGetContent::eModeAll;
    // The step's text shows a moment before the thread stands waiting for the archive; until
    // it does, the dialog leaves the archive's messages aside.
    HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Each round sends a new message, since the dialog deletes the one it gets. The text is tested
    // before the next is sent, so the loop ends with the first probe that is shown and no dot is
    // added to it.
    for (int i = 0; i < 1500 && Text(*dialog, Dlg::IDC_ST_DETAIL) != phase + L" - Object: probe"; ++i) {
        dialog->SendMessage(CVArchivesInterface::m_stcuiMessage,
                            reinterpret_cast<WPARAM>(static_cast<CVJobMessage*>(
                                new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "probe", flags))),
                            0);
        ::WaitForSingleObject(never, 10);
    }
    ::CloseHandle(never);
    ASSERT_EQ(Text(*dialog, Dlg::IDC_ST_DETAIL), phase + L" - Object: probe");
    // A message, the control it should change and the text expected there. The function type
    // returns the base class pointer, so the derived pointer is converted before it is cast to a
    // number; the receiver reads it back as that base type.
    struct Step
    {
        const char* name;
        std::function<CVJobMessage*()> make;
        int id;
        std::wstring text;
    };
    // The order matters, because the dots depend on the message before. The same object five times
    // in a row shows no dot, one, two, three and then none again, so the display runs in a cycle
    // of four.
    const Step steps[] = {
        {"loading starts", [&] { return new CVJobMessageArchiveGeneral(mode, 4, archive, nullptr); },
         Dlg::IDC_ST_DETAIL, L"Loading archive..."},
        {"progress of an object",
         [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "wall.img", flags); }, Dlg::IDC_ST_DETAIL,
         phase + L" - Object: wall.img"},
        {"the same again: a dot",
         [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "wall.img", flags); }, Dlg::IDC_ST_DETAIL,
         phase + L" - Object: wall.img."},
        {"two dots", [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "wall.img", flags); },
         Dlg::IDC_ST_DETAIL, phase + L" - Object: wall.img.."},
        {"three dots", [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "wall.img", flags); },
         Dlg::IDC_ST_DETAIL, phase + L" - Object: wall.img..."},
        {"none again", [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "wall.img", flags); },
         Dlg::IDC_ST_DETAIL, phase + L" - Object: wall.img"},
        {"without a name", [&] { return new CVJobMessageArchiveOnNotify(mode, archive, nullptr, "", flags); },
         Dlg::IDC_ST_DETAIL, phase + L" - Object: N/A"},
        {"another job's message is only deleted",
         [&] { return new CVJobMessageArchiveGeneral(mode + 1, 4, archive, nullptr); }, Dlg::IDC_ST_DETAIL,
         phase + L" - Object: N/A"},
        {"the content starts", [&] { return new CVJobMessageArchiveGetContentStarted(mode, archive, nullptr, 25); },
         Dlg::IDC_ST_STEP, L"Step 5 - Retrieving archive content:"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Sent, so the text can be read right after the call. The message object is handed to the
        // dialog with it and must not be used or deleted here.
        dialog->SendMessage(CVArchivesInterface::m_stcuiMessage, reinterpret_cast<WPARAM>(step.make()), 0);
        EXPECT_EQ(Text(*dialog, step.id), step.text);
    }
    EXPECT_FALSE(dialog->GetDetailProgress().IsWindowVisible());
    // The job's end wakes the thread; the archive counts as loaded since its content started.
    dialog->SendMessage(
        CVArchivesInterface::m_stcuiMessage,
        reinterpret_cast<WPARAM>(static_cast<CVJobMessage*>(new CVJobMessageFinished(mode, 0, nullptr))), 0);
    // The thread was blocked until the job's end was reported. That the button then reads
    // "Continue..." shows that the archive was taken as loaded and not as failed.
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(dialog->GetOkButton()), kContinue);
}

TEST_F(DlgPrepareArchiveExportTest, TheExportWindowGetsTheAnalysedEntries)
{
    // Names the worker this window needs; the tests above open the dialog without an action log
    // window and do without it.
    workerTypes = {CActionLogWorkerArchiveExportRowFiles::kTypeName};
    archive = WriteArchive({});
    const CUUID box = AddContainer(folder, "box", CRowFiles::kTypeFolder);
    const CUUID wall = AddSized("wall.img", 300, folder);
    const CUUID room = AddSized("room.scn", 100, box);
    CVDBConstants::DBERROR error;
    // Wall.img lies outside the selected folder, so it can come into the export only through this
    // reference.
    ASSERT_TRUE(engine->SetReferences(admin, room, {wall}, error)) << error.GetText();
    const std::unique_ptr<CRowFiles> selected = Row(box, L"box", CRowFiles::kTypeFolder);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int result = -1;
    CDlgActionLog* window = CActionLogWorkerArchiveExportRowFiles::OpenActionLog(serverId, {selected.get()}, archive,
                                                                                 nullptr, &result, true, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, 0);
    // The window opens the dialog itself as its child, so it has to be looked up there.
    Dlg* dialog = nullptr;
    for (CWnd* child : window->GetChildren())
        if (auto* found = dynamic_cast<Dlg*>(child))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    dialog->OnOK();
    // The folder gives way to its content, which brings its reference along.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
    // The entry is room.scn, and its 2 objects are itself and wall.img. The size cell accordingly
    // shows 100 + 300 = 400 bytes, formatted by the same texter the expected text is taken from.
    EXPECT_EQ(CellText(*window, 0, CActionLogWorkerArchiveExportRowFiles::kColObjects), L"2");
    std::wstring size;
    ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(size, 400ul);
    EXPECT_EQ(CellText(*window, 0, CActionLogWorkerArchiveExportRowFiles::kColSize), size);
}

// Why the control's text does not fit its rectangle; empty when it fits, shows no text or
// ends long texts in an ellipsis.
std::string MisfitOf(CWnd& control)
{
    // A control without a widget or with a hidden one clips nothing, so it counts as fitting.
    QWidget* widget = control.GetWidget();
    if (!widget || widget->isHidden())
        return {};
    const QFontMetrics metrics(widget->font());
    QString text;
    QRect area;
    bool wraps = false;
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        text = group->title();
        // A group title doesn't have the full width: 16 pixels are kept back for the frame at its
        // ends. The height is set to the font's own, so only the width can fail.
        area = QRect(0, 0, widget->width() - 16, metrics.height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        // The style needs the button's current state and size to work out where its text goes.
        // Asking it keeps the test right for whichever style is active.
        QStyleOptionButton option;
        option.initFrom(button);
        // A check box has its indicator beside the text and so less room than its full width; a
        // push button loses its frame.
        const QStyle::SubElement element =
            qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents;
        area = button->style()->subElementRect(element, &option, button);
    } else if (auto* label = dynamic_cast<CStatic*>(&control)) {
        // These labels shorten a long text themselves, so a text wider than the control is
        // intended there.
        if (label->GetStyle() & SS_ELLIPSISMASK)
            return {};
        std::wstring value;
        label->GetWindowText(value);
        text = QString::fromStdWString(value);
        area = widget->contentsRect();
        // Labels may break into several lines, so for them the height is the limit that matters.
        // Buttons and titles are measured as a single line.
        wraps = true;
    } else {
        return {};
    }
    if (text.isEmpty())
        return {};
    // The height offered is practically unlimited, so the result tells how high the wrapped text
    // would become; half of INT_MAX leaves room for sums within the calculation. A single word
    // wider than the label can't be broken and shows up as a width that is too large.
    const QSize needed =
        wraps ? metrics.boundingRect(QRect(0, 0, area.width(), INT_MAX / 2), Qt::TextWordWrap, text).size()
              : QSize(metrics.horizontalAdvance(text), metrics.height());
    if (needed.width() <= area.width() && needed.height() <= area.height())
        return {};
    // Names the control, its text and both sizes, so a failure can be understood without opening
    // the dialog.
    return "control " + std::to_string(control.GetDlgCtrlID()) + " \"" + text.toStdString() + "\" needs " +
           std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + ", has " +
           std::to_string(area.width()) + "x" + std::to_string(area.height());
}

TEST_F(DlgPrepareArchiveExportTest, LabelsAndButtonsAreNotClipped)
{
    archive = WriteArchive({});
    PreparedIn(AddFile("a.scn"), L"a.scn");
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Measured only after the analysis, when the counts, sizes and the final button text are in
    // place.
    ASSERT_TRUE(WaitAnalysis(*dialog));
    int checked = 0;
    for (CWnd* child : dialog->GetChildren()) {
        if (!child->GetWidget() || child->GetWidget()->isHidden())
            continue;
        ++checked;
        const std::string misfit = MisfitOf(*child);
        EXPECT_TRUE(misfit.empty()) << misfit;
    }
    // Guards the loop itself: if the controls were hidden or had no widgets, it would find no
    // misfit and pass without having tested anything.
    EXPECT_GE(checked, 25);
}

TEST(ObjectTypeImagesTest, TheIconOfEachObjectType)
{
    // The last two types, 3 and 999, share icon 40, which none of the others has: it is the one
    // used for a type without an icon of its own.
    const std::pair<std::uint32_t, int> icons[] = {{1, 6},     {2, 18},    {47, 88},   {48, 112}, {49, 64},  {50, 104},
                                                   {51, 56},   {148, 48},  {167, 120}, {195, 80}, {212, 96}, {248, 72},
                                                   {256, 128}, {274, 136}, {314, 144}, {3, 40},   {999, 40}};
    for (const auto& [type, icon] : icons)
        EXPECT_EQ(kez::explore::GetImageIndexForObjectType(type), icon) << type;
}

} // namespace
} // namespace kez::preparation::test
