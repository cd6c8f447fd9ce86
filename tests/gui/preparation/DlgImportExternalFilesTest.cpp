/*
 * Drives the image import dialog through a running message loop, over real files in a temporary
 * folder. A test fills a recording worker with dropped paths and opens the dialog, which walks
 * them on another thread and offers what it finds to the worker's CreatePreparedItem. The test
 * waits until that walk is over, checks the offers and the controls, then closes the dialog. The
 * result arrives in parent.finished as 1 for an import or 0 for a cancel. Worker and recorder
 * outlive the dialog, so a test that opens several in turn must wait for each result and empty the
 * recorder before the next.
 */
#include "gui/preparation/DlgImportExternalFiles.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/Beep.h"
#include "gui/preparation/PreparationFixture.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kez::preparation::test {
namespace {

namespace fs = std::filesystem;

// The worker with its dropped items set directly; it records every path offered to it and can
// refuse some or hold the first offer until the test lets it go.
class CRecordingImportWorker : public CActionLogWorkerImportExternalFiles
{
public:
    using CActionLogWorkerImportExternalFiles::CActionLogWorkerImportExternalFiles;

    // Stands in for a drop: the row goes straight into the list that the dialog walks. The tests
    // call it before Open, since the walk can begin as soon as the dialog exists.
    void AddSource(const fs::path& path) { m_vecItemsInPreparation.push_back(new CRowExternalFile(path.wstring())); }

    // Records the offer first and decides afterwards, so a refused path still appears in offered
    // but not among the prepared entries. Null is the answer for a refusal; otherwise the base
    // class makes the item from the same arguments.
    CRowExternalFileManaged* CreatePreparedItem(const std::wstring& fullPath, const std::uint64_t* size) override
    {
        {
            // The walk calls this on its own thread while the test polls Offered() from the
            // message loop, so the records need the lock.
            std::unique_lock<std::mutex> lock(mutex);
            offered.push_back(fullPath);
            // A missing size is stored as the largest 64-bit value, which keeps it apart from an
            // empty file's 0 and makes the later comparison with the size on disk fail.
            sizes.push_back(size ? *size : ~std::uint64_t{0});
            baseDirectories.push_back(GetBaseDirectory());
            // The path is already recorded here, so size 1 means the first offer and later ones
            // pass straight through. The wait gives up the mutex, which lets the test see the held
            // offer, and its condition covers both a spurious wake-up and a Release that came
            // earlier.
            if (holdFirst && offered.size() == 1)
                released.wait(lock, [this] { return !holdFirst; });
        }
        // Runs after the lock is dropped, so neither the test's callback nor the base class's work
        // blocks a concurrent Offered().
        if (refuse && refuse(fullPath))
            return nullptr;
        return CActionLogWorkerImportExternalFiles::CreatePreparedItem(fullPath, size);
    }

    // Lets a held first offer go on. The flag changes under the mutex so that the waiting thread
    // cannot miss it between testing the condition and falling asleep.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holdFirst = false;
        }
        released.notify_all();
    }
    // Returns a copy made under the lock, so the caller can look at it while the walk keeps
    // appending to the original.
    std::vector<std::wstring> Offered()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return offered;
    }

    std::mutex mutex;
    std::condition_variable released;
    bool holdFirst = false;
    // An empty function refuses nothing. It is read without the lock, so it has to be set before
    // the dialog opens.
    std::function<bool(const std::wstring&)> refuse;
    // The three lists run in parallel: index i in each belongs to the same offer. Tests read them
    // directly only once the walk has ended; before that they go through Offered().
    std::vector<std::wstring> offered;
    std::vector<std::uint64_t> sizes;
    std::vector<std::wstring> baseDirectories;
};

// Owns the worker and lends the dialog a raw pointer to it. Replacing the worker is therefore left
// until the previous dialog has reported its result.
class DlgImportExternalFilesTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("import-dialog-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same id would add files that the walk then
        // offers.
        fs::remove_all(root);
        fs::create_directories(root);
        source = serverId;
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        // Beeps are collected instead of merely sounding, so a test can compare their number and
        // type. The callback holds this fixture's address.
        kez::ui::SetBeepHook([this](UINT type) { beeps.push_back(type); });
    }
    void TearDown() override
    {
        // Removed first, because the callback points into a fixture that is about to go away.
        kez::ui::SetBeepHook({});
        worker.reset();
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail the test here.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        PreparationFixture::TearDown();
    }

    // Creates the missing parent folders and a file of exactly the given length. The content is
    // just a run of x, so the tests depend on names and sizes, not on image data.
    fs::path File(const fs::path& relative, std::size_t bytes = 3)
    {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream is closed at the end of this statement, so the full size is on disk
        // before the path is handed out.
        std::ofstream(path) << std::string(bytes, 'x');
        return path;
    }
    fs::path Folder(const fs::path& relative)
    {
        fs::create_directories(root / relative);
        return root / relative;
    }
    // Stores the target exactly as given. A relative target is resolved from the link's own
    // folder, and the target need not exist, which is how the dangling link is made.
    fs::path Link(const fs::path& relative, const fs::path& target)
    {
        fs::create_directories((root / relative).parent_path());
        fs::create_symlink(target, root / relative);
        return root / relative;
    }
    // A folder holding two images, a text file, a subfolder with images and a link to an image.
    fs::path MixedFolder()
    {
        // The two images differ in length, 5 and 7 bytes, so sizes recorded for the wrong file
        // would show up.
        File("drop/A.TIF", 5);
        File("drop/b.jpeg", 7);
        File("drop/c.txt");
        File("drop/sub/d.png");
        File("drop/sub/e.gif");
        File("elsewhere/f.png");
        Link("drop/link.png", root / "elsewhere/f.png");
        return root / "drop";
    }

    // Gives null when no window was made, and deletes the object itself in that case. A dialog
    // that was created is closed rather than deleted by the tests, apart from the one about
    // deletion.
    CDlgImportExternalFiles* Open()
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgImportExternalFiles(&parent, &message, worker.get(), source);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // The recorder is tested first, so a dialog that has already reported and may have deleted
    // itself is not touched again. After 15 seconds the wait gives up with false.
    bool WaitReady(CDlgImportExternalFiles* dialog)
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty() || dialog->IsPreparationFinished(); },
                                           15000);
    }
    // Returns at once if an older result is still recorded, which is why loops clear
    // parent.finished after each round.
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    static std::wstring TextOf(const CWnd& wnd)
    {
        std::wstring text;
        wnd.GetWindowText(text);
        return text;
    }
    static std::wstring W(const fs::path& path) { return path.wstring(); }
    // Selecting by code does not notify the dialog, so the change message that a user's choice
    // would cause is sent by hand. A failed assertion leaves only this helper, not the calling
    // test.
    static void Choose(CDlgImportExternalFiles* dialog, const std::wstring& text)
    {
        CComboBox& combo = dialog->GetCompressionCombo();
        ASSERT_GE(combo.SelectString(-1, text.c_str()), 0) << text;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgImportExternalFiles::IDC_CB_COMPRESSION, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo.m_hWnd));
    }
    // Gives an empty text when nothing is selected, because the index is then negative.
    static std::wstring Selected(CComboBox& combo)
    {
        std::wstring text;
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return text;
    }

    fs::path root;
    CFinishedRecorder parent;
    std::uint16_t source = 0;
    std::unique_ptr<CRecordingImportWorker> worker;
    std::vector<UINT> beeps;
};

// Each case builds its own tree, drops some paths and lists the offers it expects, in order.
TEST_F(DlgImportExternalFilesTest, OffersTheDroppedFilesAndTheImportableFilesOfDroppedFolders)
{
    struct Case
    {
        const char* what;
        // Functions rather than finished lists, because the root is wiped before each case. Files
        // made while the table is being built would be gone by the time the dialog looks for them.
        std::function<std::vector<fs::path>()> sources;
        std::function<std::vector<fs::path>()> offered;
    };
    const std::vector<Case> cases = {
        {"a folder: images of any case, no text file, no subfolder, no link",
         [this] { return std::vector<fs::path>{MixedFolder()}; },
         [this] {
             return std::vector<fs::path>{root / "drop/A.TIF", root / "drop/b.jpeg"};
         }},
        {"a dropped file is not tested for its extension", [this] { return std::vector<fs::path>{File("notes.txt")}; },
         [this] { return std::vector<fs::path>{root / "notes.txt"}; }},
        {"a name without a dot inside a folder is passed over",
         [this] {
             File("plain/README");
             File("plain/x.sgi");
             return std::vector<fs::path>{root / "plain"};
         },
         [this] { return std::vector<fs::path>{root / "plain/x.sgi"}; }},
        {"a link to a folder is scanned as its target",
         [this] {
             MixedFolder();
             return std::vector<fs::path>{Link("to-drop", root / "drop")};
         },
         [this] {
             return std::vector<fs::path>{root / "drop/A.TIF", root / "drop/b.jpeg"};
         }},
        {"a relative link to a file gives its target",
         [this] {
             File("images/g.tga");
             return std::vector<fs::path>{Link("images/to-g", "g.tga")};
         },
         [this] { return std::vector<fs::path>{root / "images/g.tga"}; }},
        {"a file and its folder are offered twice",
         [this] {
             MixedFolder();
             return std::vector<fs::path>{root / "drop/b.jpeg", root / "drop"};
         },
         [this] {
             return std::vector<fs::path>{root / "drop/b.jpeg", root / "drop/A.TIF", root / "drop/b.jpeg"};
         }},
        {"missing paths and dangling links are passed over",
         [this] {
             File("kept.png");
             return std::vector<fs::path>{root / "missing.png", Link("dangling", root / "gone"), root / "kept.png"};
         },
         [this] { return std::vector<fs::path>{root / "kept.png"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers of the previous case would otherwise be found by the next folder scan.
        fs::remove_all(root);
        fs::create_directories(root);
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        for (const fs::path& path : c.sources())
            worker->AddSource(path);
        std::vector<std::wstring> expected;
        for (const fs::path& path : c.offered())
            expected.push_back(W(path));
        CDlgImportExternalFiles* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        // Compares order and repeats as well. For the file dropped along with its folder that
        // means three offers: b.jpeg for itself, then A.TIF and b.jpeg again from the folder.
        EXPECT_EQ(worker->Offered(), expected);
        // With no refusal set, each offer becomes an entry, so repeated files are prepared twice
        // too.
        EXPECT_EQ(worker->GetPreparedEntries().size(), expected.size());
        // Each offer is made with the size on the disk and the folder of its source.
        for (std::size_t i = 0; i < worker->offered.size(); ++i) {
            EXPECT_EQ(worker->sizes[i], fs::file_size(fs::path(worker->offered[i]))) << worker->offered[i];
            EXPECT_FALSE(worker->baseDirectories[i].empty());
            EXPECT_EQ(worker->baseDirectories[i].back(), L'/');
        }
        // The base directory is set only for the duration of the walk and must not linger on the
        // worker.
        EXPECT_TRUE(worker->GetBaseDirectory().empty());
        EXPECT_FALSE(dialog->GetStatusLine().IsWindowVisible());
        EXPECT_TRUE(dialog->GetResultLine().IsWindowVisible());
        // The singular is used for exactly one item; two give "2 items to import".
        const std::wstring count =
            expected.size() == 1 ? L"1 item to import" : std::to_wstring(expected.size()) + L" items to import";
        EXPECT_EQ(TextOf(dialog->GetResultLine()), count);
        EXPECT_TRUE(dialog->GetImportButton().IsWindowEnabled());
        EXPECT_EQ(TextOf(dialog->GetCancelButton()), L"Cancel");
        EXPECT_TRUE(beeps.empty());
        // Takes the same way out as the Import button and must report 1.
        dialog->OnOK();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        parent.finished.clear();
    }
    // Missing paths and dangling links are ordinary input: none of the cases may have raised an
    // error report.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

// Uses 1234 files because a count needs at least four digits before a thousands separator appears.
TEST_F(DlgImportExternalFilesTest, ManyItemsAreCountedWithTheUsersDigitGrouping)
{
    for (int i = 0; i < 1234; ++i)
        File("many/" + std::to_string(i) + ".png", 1);
    worker->AddSource(root / "many");
    CDlgImportExternalFiles* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    const std::wstring grouped = KezUtilities::FormatNumber(std::uint64_t{1234});
    // Pins the helper's own output first, so the next check cannot pass with an ungrouped number.
    // With a comma as separator the line reads "1,234 items to import".
    EXPECT_EQ(grouped, L"1" + CLocaleInfo::Instance()->GetThousandSeparator() + L"234");
    EXPECT_EQ(TextOf(dialog->GetResultLine()), grouped + L" items to import");
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

// Covers the outcomes with nothing to import. Whichever button closes the dialog, the result is a
// cancel.
TEST_F(DlgImportExternalFilesTest, NothingImportableOffersCloseInOrangeWithABeep)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        const wchar_t* result;
        const wchar_t* importText;
        bool importEnabled;
        bool offers;
    };
    const std::vector<Case> cases = {
        {"a folder without images",
         [this] {
             File("texts/a.txt");
             File("texts/b.lnk");
             worker->AddSource(root / "texts");
         },
         L"No importable files found!", L"Import...", false, false},
        {"no dropped item at all", [] {}, L"No importable files found!", L"Import...", false, false},
        // Nothing is walked; Import turns into a second Close.
        {"the server is not connected",
         [this] {
             worker->AddSource(File("x.png"));
             // Takes an id other than the fixture's connected server. The walk must then offer
             // nothing, although x.png exists.
             source = 200;
         },
         L"Error: The source server is not available anymore!", L"Close", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second pass closes with the Import button and only runs where that button is
        // enabled. The first two cases thus open one dialog each and the last one opens two.
        for (bool closeWithImport : {false, true}) {
            if (closeWithImport && !c.importEnabled)
                continue;
            // The worker, the source and the beeps are reset before setUp runs, since setUp adds
            // to the new worker and may change the source.
            worker = std::make_unique<CRecordingImportWorker>(serverId);
            source = serverId;
            beeps.clear();
            c.setUp();
            CDlgImportExternalFiles* dialog = Open();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(WaitReady(dialog));
            EXPECT_TRUE(worker->Offered().empty());
            EXPECT_EQ(dialog->IsServerUnavailable(), source != serverId);
            EXPECT_EQ(TextOf(dialog->GetResultLine()), c.result);
            EXPECT_TRUE(dialog->GetResultLine().IsWindowVisible());
            EXPECT_EQ(dialog->GetResultLine().GetTextColor(), CDlgImportExternalFiles::kNothingFoundColor);
            EXPECT_EQ(TextOf(dialog->GetCancelButton()), L"Close");
            EXPECT_EQ(TextOf(dialog->GetImportButton()), c.importText);
            EXPECT_EQ(dialog->GetImportButton().IsWindowEnabled() != FALSE, c.importEnabled);
            // Exactly one beep is expected for each dialog, so the list is compared as a whole.
            EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONEXCLAMATION}));
            QTest::mouseClick(closeWithImport ? dialog->GetImportButton().GetWidget()
                                              : dialog->GetCancelButton().GetWidget(),
                              Qt::LeftButton);
            ASSERT_TRUE(WaitFinished());
            EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
            parent.finished.clear();
        }
    }
}

TEST_F(DlgImportExternalFilesTest, ARefusedItemEndsTheWalkOrOnlyItsFolder)
{
    struct Case
    {
        const char* what;
        // Plain paths are enough here: the files are made once before the table and the root is
        // not wiped between cases.
        std::vector<fs::path> sources;
        std::vector<fs::path> offered;
        std::size_t prepared;
    };
    File("one/a.png");
    File("one/refuse.png");
    File("one/z.png");
    File("two/b.png");
    File("refuse.bmp");
    File("c.png");
    const std::vector<Case> cases = {
        {"inside a folder the next source goes on",
         {root / "one", root / "two"},
         {root / "one/a.png", root / "one/refuse.png", root / "two/b.png"},
         2},
        {"a dropped file ends the walk",
         {root / "c.png", root / "refuse.bmp", root / "two"},
         {root / "c.png", root / "refuse.bmp"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        // Searches the whole path, not just the file name. The root contains this test's name,
        // whose "Refused" escapes the case-sensitive match only by its capital letter; a
        // lower-case "refuse" there would refuse every file.
        worker->refuse = [](const std::wstring& path) { return path.find(L"refuse") != std::wstring::npos; };
        for (const fs::path& path : c.sources)
            worker->AddSource(path);
        CDlgImportExternalFiles* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        std::vector<std::wstring> expected;
        for (const fs::path& path : c.offered)
            expected.push_back(W(path));
        EXPECT_EQ(worker->Offered(), expected);
        EXPECT_EQ(worker->GetPreparedEntries().size(), c.prepared);
        EXPECT_TRUE(worker->GetBaseDirectory().empty());
        // What was prepared before or after a refusal can still be imported, so the result is 1.
        dialog->OnOK();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        parent.finished.clear();
    }
}

// Holds the walk at its first file, cancels, and checks that the dialog reports only after the
// walk has really ended.
TEST_F(DlgImportExternalFilesTest, CancelDuringALongScanStopsAtTheNextFile)
{
    // Numbering from 100 to 149 gives names of equal length, so their alphabetical order matches
    // their numbers and 100.png comes first.
    for (int i = 0; i < 50; ++i)
        File("long/" + std::to_string(100 + i) + ".png", 1);
    // Has to be set before Open, or the walk could run past the first offer.
    worker->holdFirst = true;
    worker->AddSource(root / "long");
    worker->AddSource(File("after.png"));
    CDlgImportExternalFiles* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // From here on the walk stands still inside CreatePreparedItem, which makes the following
    // checks of the running state independent of timing.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !worker->Offered().empty(); }, 15000));
    EXPECT_TRUE(dialog->IsPreparationRunning());
    EXPECT_FALSE(dialog->GetImportButton().IsWindowEnabled());
    EXPECT_EQ(TextOf(dialog->GetStatusLine()), L"Preparing 100.png");
    QTest::mouseClick(dialog->GetCancelButton().GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(dialog->IsStopSignalled());
    EXPECT_FALSE(dialog->GetCancelButton().IsWindowEnabled());
    // Closing again while it stops changes nothing.
    dialog->SendMessage(WM_CLOSE, 0, 0);
    // The condition never holds, so this simply runs the message loop for 50 ms and gives a
    // premature result the chance to arrive.
    kez::ui::test::RunLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(parent.finished.empty());
    // The walk can notice the stop only after the held call returns.
    worker->Release();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    // The held file was already offered; neither 101.png nor the second source after.png may
    // follow it.
    EXPECT_EQ(worker->Offered(), (std::vector<std::wstring>{W(root / "long/100.png")}));
    EXPECT_TRUE(worker->GetBaseDirectory().empty());
}

// Opens the dialog with nothing dropped, as the options are filled in from the worker regardless
// of the items found.
TEST_F(DlgImportExternalFilesTest, TheWorkersOptionsAreShown)
{
    struct Case
    {
        unsigned long compression;
        unsigned long quality;
        bool bilevel;
        bool overwrite;
        const wchar_t* compressionText;
        const wchar_t* qualityText;
    };
    // Values without an entry fall back to the first one: quality 2 and quality 7 show LOW, and
    // compression 7 shows None.
    const std::vector<Case> cases = {
        {0, 0, true, true, L"None", L"LOW"},   {5, 5, false, true, L"Select automatically", L"MEDIUM"},
        {1, 6, true, false, L"DXT1", L"HIGH"}, {3, 2, false, false, L"DXT5", L"LOW"},
        {7, 7, true, true, L"None", L"LOW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        worker->SetCompression(c.compression);
        worker->SetQuality(c.quality);
        worker->SetBilevelMatteAsRGBA(c.bilevel);
        worker->SetOverwriteExisting(c.overwrite);
        CDlgImportExternalFiles* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        EXPECT_EQ(TextOf(*dialog), L"Import images");
        CComboBox& compression = dialog->GetCompressionCombo();
        ASSERT_EQ(compression.GetCount(), 4);
        // The list's order is not the order of the codes, so code must go by the item data. The
        // third entry, DXT1, carries 1 and not its index 2.
        const std::vector<std::pair<std::wstring, DWORD_PTR>> entries = {
            {L"None", 0}, {L"Select automatically", 5}, {L"DXT1", 1}, {L"DXT5", 3}};
        for (int i = 0; i < 4; ++i) {
            std::wstring text;
            compression.GetLBText(i, text);
            EXPECT_EQ(text, entries[i].first);
            EXPECT_EQ(compression.GetItemData(i), entries[i].second);
        }
        CComboBox& quality = dialog->GetQualityCombo();
        ASSERT_EQ(quality.GetCount(), 3);
        EXPECT_EQ(quality.GetItemData(0), 0u);
        EXPECT_EQ(quality.GetItemData(1), 5u);
        EXPECT_EQ(quality.GetItemData(2), 6u);
        EXPECT_EQ(Selected(compression), c.compressionText);
        EXPECT_EQ(Selected(quality), c.qualityText);
        // This holds for the unlisted 7 as well: the list shows None, yet the dialog keeps
        // reporting the worker's value until a choice is made.
        EXPECT_EQ(dialog->GetSelectedCompression(), c.compression);
        EXPECT_EQ(dialog->GetBilevelCheck().GetCheck(), c.bilevel ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(dialog->GetOverwriteCheck().GetCheck(), c.overwrite ? BST_CHECKED : BST_UNCHECKED);
        // The quality starts enabled whatever the compression.
        EXPECT_TRUE(quality.IsWindowEnabled());
        dialog->OnCancel();
        ASSERT_TRUE(WaitFinished());
        parent.finished.clear();
    }
}

// Only a change notification updates the quality list. It therefore starts enabled although None
// is showing, and the first step, choosing None again, is what disables it.
TEST_F(DlgImportExternalFilesTest, ChoosingTheCompressionEnablesTheQuality)
{
    worker->SetCompression(0);
    worker->AddSource(File("x.png"));
    CDlgImportExternalFiles* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    CComboBox& quality = dialog->GetQualityCombo();
    EXPECT_TRUE(quality.IsWindowEnabled());
    const std::vector<std::pair<std::wstring, bool>> steps = {
        {L"None", false}, {L"DXT1", true}, {L"Select automatically", true}, {L"None", false}, {L"DXT5", true}};
    for (const auto& [choice, enabled] : steps) {
        SCOPED_TRACE(choice);
        Choose(dialog, choice);
        EXPECT_EQ(quality.IsWindowEnabled() != FALSE, enabled);
    }
    // The last step chose DXT5, whose code is 3.
    EXPECT_EQ(dialog->GetSelectedCompression(), 3u);
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
    // Cancel leaves the worker's options alone.
    EXPECT_EQ(worker->GetCompression(), 0u);
}

// Checks that all four options reach the worker when Import is clicked.
TEST_F(DlgImportExternalFilesTest, ImportWritesTheOptionsToTheWorker)
{
    struct Case
    {
        const char* what;
        // The quality the worker holds before the dialog opens.
        unsigned long quality;
        const wchar_t* compression;
        const wchar_t* qualityChoice; // null leaves the shown one
        bool bilevel;
        bool overwrite;
        unsigned long compressionOut;
        unsigned long qualityOut;
    };
    // In the second case 9 matches no entry, LOW is shown, and 0 is written back. In the last case
    // None disables the quality list, but its selected value 5 is still written.
    const std::vector<Case> cases = {
        {"changed", 0, L"DXT5", L"HIGH", false, false, 3, 6},
        {"a quality not in the table goes back as LOW", 9, L"DXT1", nullptr, true, false, 1, 0},
        {"none", 5, L"None", nullptr, false, true, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        // Begins with a code that no case expects at the end (3, 1 and 0), so a missing write
        // cannot go unnoticed.
        worker->SetCompression(5);
        worker->SetQuality(c.quality);
        worker->AddSource(File("x.png"));
        CDlgImportExternalFiles* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        Choose(dialog, c.compression);
        // The quality is set without a notification; the dialog has to read the list when Import
        // is clicked.
        if (c.qualityChoice) {
            ASSERT_GE(dialog->GetQualityCombo().SelectString(-1, c.qualityChoice), 0);
        }
        dialog->GetBilevelCheck().SetCheck(c.bilevel ? BST_CHECKED : BST_UNCHECKED);
        dialog->GetOverwriteCheck().SetCheck(c.overwrite ? BST_CHECKED : BST_UNCHECKED);
        QTest::mouseClick(dialog->GetImportButton().GetWidget(), Qt::LeftButton);
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        parent.finished.clear();
        EXPECT_EQ(worker->GetCompression(), c.compressionOut);
        EXPECT_EQ(worker->GetQuality(), c.qualityOut);
        EXPECT_EQ(worker->IsBilevelMatteAsRGBA(), c.bilevel);
        EXPECT_EQ(worker->IsOverwriteExisting(), c.overwrite);
        EXPECT_EQ(worker->GetPreparedEntries().size(), 1u);
    }
}

// Three ways to leave a finished preparation must all report 0 and keep the worker's compression
// as it was.
TEST_F(DlgImportExternalFilesTest, CancelCloseAndEscapeCancelAfterThePreparation)
{
    struct Case
    {
        const char* what;
        std::function<void(CDlgImportExternalFiles*)> close;
    };
    const std::vector<Case> cases = {
        {"Cancel",
         [](CDlgImportExternalFiles* d) { QTest::mouseClick(d->GetCancelButton().GetWidget(), Qt::LeftButton); }},
        {"close box", [](CDlgImportExternalFiles* d) { d->SendMessage(WM_CLOSE, 0, 0); }},
        {"Escape", [](CDlgImportExternalFiles* d) { QTest::keyClick(d->GetWidget(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worker = std::make_unique<CRecordingImportWorker>(serverId);
        worker->SetCompression(1);
        worker->AddSource(File("x.png"));
        CDlgImportExternalFiles* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        c.close(dialog);
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
        parent.finished.clear();
        EXPECT_EQ(worker->GetCompression(), 1u);
    }
}

// Deletes the dialog while its walk is held. The destructor must stop the walk and wait for it,
// because the walk still uses the dialog and the worker.
TEST_F(DlgImportExternalFilesTest, DeletingTheDialogWhileItScansEndsTheScanFirst)
{
    File("held/a.png");
    File("held/b.png");
    worker->holdFirst = true;
    worker->AddSource(root / "held");
    CDlgImportExternalFiles* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !worker->Offered().empty(); }, 15000));
    // The delete below blocks this thread, so the release has to come from another one. The 50 ms
    // let the delete begin and signal the stop before the held call returns.
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        worker->Release();
    });
    delete dialog;
    release.join();
    // Runs the loop once more so that a result posted by the deleted dialog would be delivered and
    // counted.
    kez::ui::test::RunLoopUntil([] { return false; }, 50);
    EXPECT_TRUE(parent.finished.empty());
    // Only the held file was offered: the stop was seen before b.png.
    EXPECT_EQ(worker->Offered().size(), 1u);
}

// The application's opener makes the dialog, which deletes itself once closed.
TEST_F(DlgImportExternalFilesTest, TheApplicationsOpenerMakesTheDialog)
{
    worker->AddSource(File("x.png"));
    const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
    // The opener reports just success or failure here, so the test has to look for the window
    // itself.
    ASSERT_TRUE(
        kez::actionlog::GetPreparationDialogs().CreateImportExternalFiles(&parent, &message, worker.get(), source));
    QWidget* shown = nullptr;
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            // Finds the dialog by its title among the visible top-level windows. The wait also
            // asks for the first offer, so Escape is pressed only after the walk has reached the
            // worker.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Import images"))
                    shown = widget;
            return shown != nullptr && !worker->Offered().empty();
        },
        5000));
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

} // namespace
} // namespace kez::preparation::test
