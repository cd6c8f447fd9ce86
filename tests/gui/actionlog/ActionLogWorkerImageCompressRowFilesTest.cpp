#include "gui/actionlog/ActionLogWorkerImageCompressRowFiles.h"
#include "base/abstractdata/ADTexterCompressionMode.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/imaging/ImageImporter.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ImageCompressDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"

#include <cstring>
#include <functional>
#include <optional>

namespace kez::actionlog::test {
namespace {

using CImageCompressWorker = CActionLogWorkerImageCompressRowFiles;

constexpr std::uint16_t kTypeImage = 49;
constexpr const char* kWorkerType = "CActionLogWorkerImageCompressRowFiles";

class ImageCompressWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {kWorkerType};
        previous = SetPreparationDialogs(&dialogs);
    }
    void TearDown() override
    {
        // A dialog still open leaves with its rows, as a cancelled one does.
        if (dialogs.opened)
            dialogs.Finish(false);
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
    }

    // An object of the folder whose one unit holds bytes with the given attributes.
    CUUID AddContent(const std::string& name, std::uint16_t type, std::vector<std::uint8_t> bytes,
                     std::vector<std::string> attributes)
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = type;
        auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
        kez::engine::NewUnit unit = kez::engine::MakeBytesUnit(data, std::move(attributes));
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }
    // An uncompressed 8 x 8 image in the stored layout: opaque, or with an alpha ramp.
    CUUID AddImage(const std::string& name, bool fullAlpha)
    {
        constexpr int kSide = 8;
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                pixels.push_back(static_cast<std::uint8_t>(x * 32));
                pixels.push_back(static_cast<std::uint8_t>(y * 32));
                pixels.push_back(static_cast<std::uint8_t>((x + y) * 16));
                pixels.push_back(fullAlpha ? static_cast<std::uint8_t>(40 + x * 20) : 255);
            }
        }
        return AddContent(name, kTypeImage, std::move(pixels),
                          {"kez-image=1", "format=rgba8", "level=0", "width=8", "height=8", "levels=1",
                           fullAlpha ? "alpha=full" : "alpha=none", "source=png"});
    }
    // An image object whose content is no picture at all.
    CUUID AddNotAnImage(const std::string& name)
    {
        return AddContent(name, kTypeImage, std::vector<std::uint8_t>(64, 0x5A), {});
    }

    CDlgActionLog* Open(const std::vector<CRow*>& rows, bool hideRecursion = false)
    {
        return CImageCompressWorker::OpenActionLog(serverId, rows, nullptr, true, nullptr, hideRecursion);
    }
    // Opens for the rows, lets the dialog shape the prepared rows and waits for the entries.
    CDlgActionLog* Prepare(const std::vector<CRow*>& rows, const std::function<void(std::vector<CRowFiles*>&)>& shape,
                           std::size_t entries)
    {
        CDlgActionLog* window = Open(rows);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(dialogs.opened.has_value());
        if (!window || !dialogs.opened)
            return nullptr;
        dialogs.Finish(true, shape);
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == entries; }));
        return window;
    }
    // The dialog's marks on every prepared row: mode (nullopt: none) and counter.
    static std::function<void(std::vector<CRowFiles*>&)> Mark(std::optional<unsigned short> mode, int counter = 0)
    {
        return [mode, counter](std::vector<CRowFiles*>& rows) {
            for (CRowFiles* row : rows) {
                if (mode)
                    row->AddColumn<unsigned short>(CImageCompressWorker::kColCompressionMode, *mode);
                row->AddColumn<int>(CImageCompressWorker::kColFolderLinkCounter, counter);
            }
        };
    }
    static const CRowFiles* EntryRow(const CDlgActionLog& window, std::size_t index)
    {
        return dynamic_cast<const CRowFiles*>(window.GetEntryAt(index)->GetItem());
    }
    static std::optional<unsigned short> ModeOf(const CRow& row)
    {
        const AD<unsigned short>* value =
            KezAD::ADCast<unsigned short>(row.FindValue(CImageCompressWorker::kColCompressionMode));
        if (!value || !value->Get())
            return std::nullopt;
        return *value->Get();
    }
    bool WindowGone()
    {
        return kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType(kWorkerType, windows) == 0;
        });
    }

    CImageCompressDialogsFake dialogs;
    IPreparationDialogs* previous = nullptr;
};

TEST(ImageCompressTexts, EachModeHasItsTextAndOtherValuesNone)
{
    const ADTexter<unsigned short, ADTexterCompressionMode> texter;
    const struct
    {
        unsigned short mode;
        const wchar_t* text;
    } cases[] = {{1, L"DXT1"}, {3, L"DXT5"}, {5, L"auto"}, {0, L"n/a"}, {2, L"n/a"}, {4, L"n/a"}, {0xFFFF, L"n/a"}};
    for (const auto& c : cases) {
        const AD<unsigned short> value(c.mode);
        std::wstring text;
        EXPECT_EQ(texter.GetText(text, &value), c.text) << c.mode;
    }
    // A value of another type has no text.
    const AD<int> other(1);
    std::wstring text = L"left";
    EXPECT_EQ(texter.GetText(text, &other), L"");
    std::unique_ptr<KezAD::ADTexterBase> copy(texter.Clone());
    const AD<unsigned short> three(3);
    EXPECT_EQ(copy->GetText(text, &three), L"DXT5");

    const struct
    {
        int result;
        const wchar_t* text;
    } errors[] = {{2, L"error during file-seek operation "},
                  {3, L"error during read "},
                  {4, L"error because of unknown file type "},
                  {5, L"failed to allocate memory. "},
                  {6, L"failed to open/truncate file "},
                  {7, L"error in writing mipmap units. "},
                  {8, L""},
                  {-1, L""}};
    for (const auto& e : errors)
        EXPECT_EQ(CImageCompressWorker::GetCompressErrorText(e.result), std::wstring(e.text)) << e.result;
}

TEST_F(ImageCompressWorkerTest, TheCompressionColumnFollowsTheFileColumnsAndTheWindowIsAServerWindow)
{
    CImageCompressWorker worker(serverId);
    const ColumnTable columns = ColumnsOf(worker);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.back(),
              (ColumnTable::value_type{CImageCompressWorker::kColCompressionMode, L"Compression", 100}));
    CVListCtrl::ColumnDefinitions definitions;
    worker.DefineColumns(definitions);
    const auto it = std::find_if(definitions.begin(), definitions.end(), [](const auto& entry) {
        return entry.first == static_cast<std::int32_t>(CImageCompressWorker::kColCompressionMode);
    });
    ASSERT_NE(it, definitions.end());
    EXPECT_FALSE(it->second.m_bRemovable);
    EXPECT_TRUE(it->second.m_bSortable);
    EXPECT_EQ(it->second.m_uiAlignment, SVListCtrlColumn::kAlignLeft);

    EXPECT_EQ(worker.GetWorkerName(), L"ImageCompressOfFiles");
    EXPECT_EQ(worker.GetCompressionMode(), CImageCompressWorker::kModeAuto);
    EXPECT_FALSE(worker.IsHideRecursion());
    EXPECT_TRUE(worker.IsPreparationModeless());
    EXPECT_TRUE(worker.NeedsWorkerSession());
    EXPECT_FALSE(worker.IsServerIndependent());
    EXPECT_EQ(worker.GetMessageIdModelessPreparationFinished(), 0u);
    worker.SetCompressionMode(3);
    worker.SetHideRecursion(true);
    std::unique_ptr<CActionLogWorkerBase> clone(worker.Clone());
    auto* copy = dynamic_cast<CImageCompressWorker*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCompressionMode(), 3);
    EXPECT_TRUE(copy->IsHideRecursion());

    const SActionLogParams params = CImageCompressWorker::MakeParams(serverId);
    EXPECT_EQ(params.m_strProgressCaption, L"Compressing images...");
    EXPECT_EQ(params.m_strTitle,
              L"Compressing images... (on server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"')");
    EXPECT_EQ(params.m_strActionButtonText, L"&Compress");
    EXPECT_EQ(params.m_uiIconId, 347u);
    const struct
    {
        const char* name;
        bool value;
        bool expected;
    } flags[] = {
        {"continue on error offered", params.m_bShowContinueOnError, false},
        {"start is the default button", params.m_bActionIsDefault, true},
        {"window icon", params.m_bIconForWindow, false},
        {"icon in the window", params.m_bIconInDialog, true},
        {"log file", params.m_bWriteLogFile, false},
        {"reuse", params.m_bReuse, true},
        {"reuse offered", params.m_bShowReuseOptions, true},
        {"skip duplicates", params.m_bSkipDuplicates, true},
        {"close when done", params.m_bCloseIfNoProblems, false},
        {"warn not inserted", params.m_bWarnNotInserted, true},
        {"warn offered", params.m_bShowWarnNotInserted, true},
        {"opens hidden", params.m_bCreateHidden, true},
        {"status column", params.m_bStatusColumn, false},
        {"progress column", params.m_bProgressColumn, false},
        {"progress info column", params.m_bProgressInfoColumn, false},
        {"remaining column", params.m_bRemainingColumn, false},
        {"entries kept", params.m_bNoRemove, false},
        {"drops", params.m_bAcceptDrops, true},
        {"retry", params.m_bOfferRetry, false},
        {"start at once", params.m_bStartImmediately, false},
        {"shows when filled", params.m_bShowWhenFilled, true},
    };
    for (const auto& flag : flags)
        EXPECT_EQ(flag.value, flag.expected) << flag.name;
}

TEST_F(ImageCompressWorkerTest, ThePreparationHandsReducedRowsWithTheirFolderLinksToTheDialog)
{
    const CUUID one = AddImage("one.png", false);
    const CUUID two = AddImage("two.png", false);
    const CUUID sub = AddContainer(folder, "sub", 1);
    // two is listed in a second folder as well.
    const CUUID other = AddContainer(CUUID(), "other", 1);
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->AddLink(admin, two, other, "two.png", error)) << error.GetText();
    const auto oneRow = Row(one, L"one.png", kTypeImage);
    const auto twoRow = Row(two, L"two.png", kTypeImage);
    const auto subRow = Row(sub, L"sub", 1);
    // A list row that knows more than the entry needs, a folder-link count among it.
    const auto richRow = Row(one, L"one.png", kTypeImage);
    richRow->AddColumn<unsigned short>(CRowFiles::eColOwner, 1);
    richRow->AddFolderLinks(7);

    struct SExpected
    {
        CUUID uuid;
        unsigned short type;
        std::optional<unsigned> links; // nullopt: the column without a value
    };
    struct Case
    {
        const char* name;
        std::vector<CRow*> rows;
        bool hideRecursion;
        std::wstring dialogName;
        bool dialogHides;
        std::vector<SExpected> prepared;
    };
    const Case cases[] = {
        {"one image", {oneRow.get()}, false, L"one.png", false, {{one, kTypeImage, 1u}}},
        {"two images, one in two folders",
         {oneRow.get(), twoRow.get()},
         false,
         L"",
         false,
         {{one, kTypeImage, 1u}, {two, kTypeImage, 2u}}},
        {"a count the row has is kept", {richRow.get()}, false, L"one.png", false, {{one, kTypeImage, 7u}}},
        {"a single folder offers its walk", {subRow.get()}, true, L"sub", false, {{sub, 1, std::nullopt}}},
        {"a folder and an image keep the walk hidden",
         {subRow.get(), oneRow.get()},
         true,
         L"",
         true,
         {{sub, 1, std::nullopt}, {one, kTypeImage, 1u}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CDlgActionLog* window = Open(test.rows, test.hideRecursion);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(dialogs.opened.has_value());
        const CImageCompressDialogsFake::SOpened& opened = *dialogs.opened;
        EXPECT_EQ(opened.parent, window);
        EXPECT_EQ(opened.message, CDlgActionLog::GetMessageIdModelessPreparationFinished());
        EXPECT_EQ(opened.name, test.dialogName);
        EXPECT_EQ(opened.suppressRecursion, test.dialogHides);
        auto* worker = dynamic_cast<CImageCompressWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(opened.prepared, &worker->GetPreparedItems());
        ASSERT_EQ(opened.prepared->size(), test.prepared.size());
        for (std::size_t i = 0; i < test.prepared.size(); ++i) {
            const CRowFiles& row = *(*opened.prepared)[i];
            const SExpected& expected = test.prepared[i];
            EXPECT_EQ(row.GetUUID(), expected.uuid) << i;
            EXPECT_EQ(row.GetType(), expected.type) << i;
            const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(row.FindValue(CRowFiles::eColFolderLinks));
            ASSERT_NE(links, nullptr) << i;
            EXPECT_EQ(links->Get() ? std::optional<unsigned>(*links->Get()) : std::nullopt, expected.links) << i;
            // Only the file columns and the count; the rows are the worker's own.
            for (unsigned column : {CRowFiles::eColUUID, CRowFiles::eColName, CRowFiles::eColType,
                                    CRowFiles::eColSizeAndType, CRowFiles::eColFolderLinks})
                EXPECT_TRUE(row.HasColumn(column)) << i << " " << column;
            EXPECT_FALSE(row.HasColumn(CRowFiles::eColOwner)) << i;
            EXPECT_FALSE(row.HasColumn(CImageCompressWorker::kColCompressionMode)) << i;
            EXPECT_EQ(std::find(test.rows.begin(), test.rows.end(), &row), test.rows.end()) << i;
        }
        // Cancelled: nothing is added and the hidden window goes.
        dialogs.Finish(false);
        ASSERT_TRUE(WindowGone());
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageCompressWorkerTest, ThePreparationEndsWithoutAWindowWhenThereIsNoDialog)
{
    const auto row = Row(AddImage("lonely.png", false), L"lonely.png", kTypeImage);
    struct Case
    {
        const char* name;
        bool available;
        bool made;
        std::wstring box;
        int asked;
    };
    const Case cases[] = {
        {"no dialog in this build", false, true, CImageCompressWorker::kNotAvailable, 0},
        {"a dialog that could not be made", true, false, L"", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CNoPreparationDialogs none;
        SetPreparationDialogs(test.available ? static_cast<IPreparationDialogs*>(&dialogs) : &none);
        dialogs.makes = test.made;
        dialogs.count = 0;
        const std::size_t before = boxes.Count();
        EXPECT_EQ(Open({row.get()}), nullptr);
        EXPECT_EQ(dialogs.count, test.asked);
        if (test.box.empty()) {
            EXPECT_EQ(boxes.Count(), before);
        } else {
            ASSERT_EQ(boxes.Count(), before + 1);
            EXPECT_EQ(boxes.Last().text, test.box);
        }
        ASSERT_TRUE(WindowGone());
        SetPreparationDialogs(&dialogs);
        dialogs.makes = true;
    }
}

TEST_F(ImageCompressWorkerTest, ThePreparationTellsWhenTheServerWentBeforeItCouldRead)
{
    const auto row = Row(AddImage("early.png", false), L"early.png", kTypeImage);
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    EXPECT_EQ(Open({row.get()}), nullptr);
    EXPECT_EQ(dialogs.count, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Compressing images cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!");
    ASSERT_TRUE(WindowGone());
}

TEST_F(ImageCompressWorkerTest, RowsWithoutAModeGetTheAutomaticOneWhenTheyAreAdded)
{
    const CUUID a = AddImage("a.png", false);
    const CUUID b = AddImage("b.png", false);
    const CUUID c = AddImage("c.png", false);
    const auto aRow = Row(a, L"a.png", kTypeImage);
    const auto bRow = Row(b, L"b.png", kTypeImage);
    const auto cRow = Row(c, L"c.png", kTypeImage);
    // The dialog marks a with DXT1, leaves b unmarked and c with a mode without value.
    CDlgActionLog* window = Prepare(
        {aRow.get(), bRow.get(), cRow.get()},
        [](std::vector<CRowFiles*>& rows) {
            rows[0]->AddColumn<unsigned short>(CImageCompressWorker::kColCompressionMode, 1);
            rows[2]->AddNullColumn<unsigned short>(CImageCompressWorker::kColCompressionMode);
        },
        3);
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<CImageCompressWorker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    const struct
    {
        std::optional<unsigned short> mode;
        const wchar_t* cell;
    } expected[] = {{1, L"DXT1"}, {5, L"auto"}, {std::nullopt, L""}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ModeOf(*EntryRow(*window, i)), expected[i].mode);
        if (expected[i].mode) {
            EXPECT_EQ(CellText(*window, i, CImageCompressWorker::kColCompressionMode), expected[i].cell);
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageCompressWorkerTest, AServerThatWentWhileTheDialogWasOpenGetsNoEntries)
{
    const auto row = Row(AddImage("gone.png", false), L"gone.png", kTypeImage);
    ASSERT_NE(Open({row.get()}), nullptr);
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    CKezDbServers::Instance()->UnregisterServer(name);
    dialogs.Finish(true, Mark(5));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server '" + name + L"' is not available anymore!");
    EXPECT_NE(boxes.Last().type & MB_ICONINFORMATION, 0u);
    ASSERT_TRUE(WindowGone());
}

TEST_F(ImageCompressWorkerTest, EntriesWithoutAUsableModeOrWithOutsideLinksAreRefusedAndTheRunGoesOn)
{
    const CUUID uuid = AddImage("kept.png", false);
    const std::size_t historyBefore = HistoryCount(uuid);
    using Shape = std::function<void(std::vector<CRowFiles*>&)>;
    struct Case
    {
        const char* name;
        Shape shape;
        std::wstring info;
    };
    const Case cases[] = {
        {"a counter of 2: linked from a folder outside the choice", Mark(5, 2),
         L"Image was NOT compressed! (Reason: External folder link found!)"},
        {"a counter of another type",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddColumn<unsigned short>(CImageCompressWorker::kColCompressionMode, 5);
             rows.front()->AddColumn<long>(CImageCompressWorker::kColFolderLinkCounter, 0);
         },
         L"Image was NOT compressed! (Reason: Critcal internal error!)"},
        {"a mode without value",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddNullColumn<unsigned short>(CImageCompressWorker::kColCompressionMode);
         },
         L"Compression NOT successful! (compression mode could not be retrieved!)"},
        {"a mode of another type",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddColumn<int>(CImageCompressWorker::kColCompressionMode, 1);
         },
         L"Compression NOT successful! (compression mode could not be retrieved!)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto row = Row(uuid, L"kept.png", kTypeImage);
        // A second entry shows that the run went on.
        const auto later = Row(AddNotAnImage(std::string("later-") + std::to_string(&test - cases) + ".png"),
                               L"later.png", kTypeImage);
        CDlgActionLog* window = Prepare({row.get(), later.get()}, test.shape, 2);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), test.info);
        EXPECT_EQ(ErrorCode(*window, 0), L"");
        EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
        EXPECT_NE(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eNotProcessed);
        EXPECT_EQ(HistoryCount(uuid), historyBefore);
        window->WaitForProcessingEnd();
        window->DestroyWindow();
    }
}

TEST_F(ImageCompressWorkerTest, EachImageGetsItsModeAndTheInfoTellsTheCompressionItHasNow)
{
    struct Case
    {
        const char* name;
        bool fullAlpha;
        unsigned short mode;
        int counter;
        unsigned short after;
    };
    const Case cases[] = {
        {"automatic on an opaque image", false, 5, 0, 1},
        {"automatic on an image with alpha", true, 5, 0, 3},
        {"DXT5 chosen for an opaque image", false, 3, 0, 3},
        {"a counter of 1 still compresses", false, 1, 1, 1},
    };
    std::vector<CUUID> uuids;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> chosen;
    for (const Case& test : cases) {
        const std::string name = std::string("image-") + std::to_string(uuids.size()) + ".png";
        uuids.push_back(AddImage(name, test.fullAlpha));
        rows.push_back(Row(uuids.back(), kez::utils::FromUtf8(name), kTypeImage));
        chosen.push_back(rows.back().get());
    }
    CDlgActionLog* window = Prepare(
        chosen,
        [&](std::vector<CRowFiles*>& prepared) {
            for (std::size_t i = 0; i < prepared.size(); ++i) {
                prepared[i]->AddColumn<unsigned short>(CImageCompressWorker::kColCompressionMode, cases[i].mode);
                prepared[i]->AddColumn<int>(CImageCompressWorker::kColFolderLinkCounter, cases[i].counter);
            }
        },
        std::size(cases));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    CImageImporter reader(connection.get(), 0, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::wstring text = ADTexterCompressionMode::GetModeText(cases[i].after);
        EXPECT_EQ(Info(*window, i), L"Compressed successfully! (" + text + L")");
        EXPECT_EQ(ErrorCode(*window, i), L"");
        EXPECT_EQ(window->GetEntryAt(i)->GetStatus(), CDlgActionLog::eSucceeded);
        EXPECT_EQ(reader.IsCompressedImage(uuids[i], nullptr), cases[i].after);
    }
    EXPECT_EQ(window->GetFailedTotal(), 0u);
    window->WaitForProcessingEnd();
    window->DestroyWindow();

    // Once more: already compressed, which counts as done.
    CDlgActionLog* again = Prepare({chosen[0], chosen[1]}, Mark(5), 2);
    ASSERT_NE(again, nullptr);
    const std::size_t history = HistoryCount(uuids[0]);
    ASSERT_TRUE(Run(*again));
    EXPECT_EQ(Info(*again, 0), L"Skipped: Image is already compressed! (DXT1)");
    EXPECT_EQ(Info(*again, 1), L"Skipped: Image is already compressed! (DXT5)");
    EXPECT_EQ(again->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(again->GetEntryAt(1)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(HistoryCount(uuids[0]), history);
}

TEST_F(ImageCompressWorkerTest, AFailedCompressionStopsTheRunWithTheImportersReason)
{
    const auto broken = Row(AddNotAnImage("broken.png"), L"broken.png", kTypeImage);
    const auto next = Row(AddImage("next.png", false), L"next.png", kTypeImage);
    CDlgActionLog* window = Prepare({broken.get(), next.get()}, Mark(5), 2);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Failed to compress image!error because of unknown file type ");
    const std::wstring code = ErrorCode(*window, 0);
    EXPECT_EQ(code.rfind(L"error because of unknown file type ", 0), 0u) << kez::utils::WideToUtf8(code);
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    // Stopped after the failed entry.
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eNotProcessed);
}

} // namespace
} // namespace kez::actionlog::test
