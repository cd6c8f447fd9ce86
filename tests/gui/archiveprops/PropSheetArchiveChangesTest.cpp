/*
 * Drives whole archive property sheets against archive files on disk: packing, storing an edited
 * comment, losing the archive while a sheet is open, and several sheets on one archive. Jobs
 * deliver their results through the message loop, so a case opens a sheet, waits with WaitDone,
 * acts, and runs the loop until the effect shows. Failures are provoked by a second CVDBArchive
 * that holds the file open for writing. What was really stored is checked by loading the file
 * again, apart from the sheet.
 */
#include "PropSheetArchiveFixture.h"

#include "base/archives/VJobArchiveUnload.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPointer>

namespace kez::archiveprops::test {
namespace {

using General = CVPropPageArchiveGeneral;
using Details = CVPropPageArchiveDetails;
using Integrity = CVPropPageArchiveIntegrityCheck;

// WriteStore and RemoveFiles both name the files through this function, so file 2 is 0x10000002 in
// either.
CUUID FileUuid(int n)
{
    return CUUID(static_cast<std::uint32_t>(0x10000000 + n));
}

class PropSheetArchiveChangesTest : public PropSheetArchiveFixture
{
protected:
    // Four files of 50,000 bytes each.
    void WriteStore()
    {
        kez::test::ArchiveContent content;
        for (int n = 0; n < 4; ++n) {
            auto file = kez::test::FileRecord(FileUuid(n), 5, "f.bin", 1, CUUID());
            file.units = {kez::test::UnitRecord(1, "raw", false)};
            content.model.files.push_back(file);
            // The bytes are computed from the index and the file number, so they vary within a
            // file but are the same on every run.
            std::vector<std::uint8_t> bytes(50000);
            for (std::size_t index = 0; index < bytes.size(); ++index)
                bytes[index] = static_cast<std::uint8_t>((index * 2654435761u + n) >> 13);
            content.units[{FileUuid(n), 0}] = bytes;
        }
        ASSERT_TRUE(content.Write(PathOf("store.kza")));
    }
    // Removes two files; their space stays in the file until it is packed.
    void RemoveFiles()
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.Open(PathOf("store.kza").c_str(), CVDBArchive::eModeContent | CVDBArchive::eModeWritable));
        ASSERT_TRUE(archive.Remove(FileUuid(1).GetGUID()));
        ASSERT_TRUE(archive.Remove(FileUuid(2).GetGUID()));
        ASSERT_TRUE(archive.Close());
    }
    // Loads the file afresh, so it sees what is on disk and not what a sheet still holds. A failed
    // load is only an EXPECT, because a fatal assertion needs a function that returns void.
    std::string StoredComment()
    {
        CVDBArchive archive;
        EXPECT_TRUE(archive.Load(PathOf("store.kza").c_str(), CVDBArchive::eModeContent));
        return archive.GetComment();
    }
    static void TypeComment(Sheet& sheet, const std::wstring& text)
    {
        CWnd* edit = sheet.GetGeneralPage().GetDlgItem(General::IDC_ED_COMMENT);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowTextW(text.c_str());
    }
    // Sends the command a button sends when clicked (notification code 0), so the page's message
    // map is tested along with the handler. SendMessage returns after the handler has run, but a
    // job started by it may still be going.
    static void Click(CWnd& page, UINT id) { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // The archive held by another writer, so that no job can change it.
    bool HoldArchive(CVDBArchive& writer) { return writer.Open(PathOf("store.kza").c_str(), 0x10000C02); }
};

TEST_F(PropSheetArchiveChangesTest, CompressPacksTheArchiveAndTurnsTheButtonOff)
{
    WriteStore();
    RemoveFiles();
    Sheet* sheet = Open("store.kza", Sheet::ePageDetails);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    Details& details = sheet->GetDetailsPage();
    EXPECT_EQ(Text(details, Details::IDC_ED_EMPTY_SEGMENTS), L"Yes");
    EXPECT_TRUE(details.m_pbCompress.IsWindowEnabled());
    // Taken after RemoveFiles, so the later comparison shows that packing gave back the space of
    // the two removed files and not that removing them did.
    const auto before = std::filesystem::file_size(PathOf("store.kza"));

    Click(details, Details::IDC_PB_COMPRESS);
    EXPECT_TRUE(
        kez::ui::test::RunLoopUntil([&] { return Text(details, Details::IDC_ED_EMPTY_SEGMENTS) == L"No"; }, 15000));
    EXPECT_FALSE(details.m_pbCompress.IsWindowEnabled());
    EXPECT_LT(std::filesystem::file_size(PathOf("store.kza")), before);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PropSheetArchiveChangesTest, ACompressionThatCannotRunIsReportedOnce)
{
    WriteStore();
    RemoveFiles();
    Sheet* sheet = Open("store.kza", Sheet::ePageDetails);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    CVDBArchive writer;
    ASSERT_TRUE(HoldArchive(writer)) << writer.GetLastErrorStr();
    // Starting the job succeeds even though the archive is held; the failure arrives later through
    // the message loop.
    ASSERT_TRUE(sheet->Compress());
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }, 15000));
    // The condition is never true, so the loop runs for the full 100 ms. A second box for the same
    // failure would turn up in that time and break the count of one.
    kez::ui::test::RunLoopUntil([] { return false; }, 100);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Error: failed to compress archive.");
    EXPECT_EQ(Text(sheet->GetDetailsPage(), Details::IDC_ED_EMPTY_SEGMENTS), L"Yes");
}

TEST_F(PropSheetArchiveChangesTest, OkStoresAnEditedCommentAndCloses)
{
    WriteStore();
    Sheet* sheet = Open("store.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    // Kept because the sheet object may be gone once OnOK has closed the window; the handle can
    // still be asked about with IsWindow.
    const HWND hwnd = sheet->GetSafeHwnd();
    EXPECT_EQ(Text(sheet->GetGeneralPage(), General::IDC_ED_COMMENT), L"N/A");
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    TypeComment(*sheet, L"Sp\u00e4t am Abend");
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    sheet->OnOK();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !::IsWindow(hwnd); }, 5000));
    // The archive holds UTF-8, where U+00E4 becomes the two bytes C3 A4. A \x escape swallows all
    // hex digits after it; the t is none, so it ends the escape here.
    EXPECT_EQ(StoredComment(), "Sp\xc3\xa4t am Abend");
}

TEST_F(PropSheetArchiveChangesTest, OkWithoutAChangeClosesAndStoresNothing)
{
    WriteStore();
    // The comment reads N/A whether or not the file was rewritten, so the write time is what shows
    // that nothing was stored.
    const auto written = std::filesystem::last_write_time(PathOf("store.kza"));
    Sheet* sheet = Open("store.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    const HWND hwnd = sheet->GetSafeHwnd();
    sheet->OnOK();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !::IsWindow(hwnd); }, 5000));
    EXPECT_EQ(StoredComment(), "N/A");
    EXPECT_EQ(std::filesystem::last_write_time(PathOf("store.kza")), written);
}

TEST_F(PropSheetArchiveChangesTest, ACommentThatCannotBeStoredKeepsTheSheetOpen)
{
    WriteStore();
    Sheet* sheet = Open("store.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    const HWND hwnd = sheet->GetSafeHwnd();
    CVDBArchive writer;
    ASSERT_TRUE(HoldArchive(writer));
    TypeComment(*sheet, L"not stored");
    sheet->OnOK();
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(sheet->HasCommentFailed());
    EXPECT_TRUE(sheet->IsButtonEnabled(ID_APPLY_NOW));
    // The writer lets go of the file before StoredComment loads it.
    writer.Close(true);
    EXPECT_EQ(StoredComment(), "N/A");
}

TEST_F(PropSheetArchiveChangesTest, ACommentLongerThanTheLibraryKeepsIsRefused)
{
    WriteStore();
    Sheet* sheet = Open("store.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    // Two bytes of UTF-8 each: within the box's limit of characters, beyond the library's.
    TypeComment(*sheet, std::wstring(General::kMaxCommentBytes / 2 + 1, L'\u00e4'));
    // With a limit of N bytes the text takes N + 2 bytes if N is even and N + 1 if it is odd, so
    // it is just too long in both cases.
    EXPECT_FALSE(sheet->GetGeneralPage().OnApply());
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(StoredComment(), "N/A");
}

TEST_F(PropSheetArchiveChangesTest, TheSheetKeepsItsCopiesWhenTheArchiveIsUnloaded)
{
    WriteFull("full.kza");
    Sheet* sheet = Open("full.kza", Sheet::ePageDetails);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    ASSERT_FALSE(sheet->GetMissingReferences().empty());

    // Another window unloads the archive and the file changes on disk.
    kez::test::JobReceiver other;
    const CVJobArchiveUnload unload(Parts("full.kza"), other.Hwnd());
    ASSERT_TRUE(CVArchivesInterface::GetInstance()->AddJob(&unload));
    // Declared outside the condition, which runs many times and takes the waiting messages on each
    // run: once the awaited message was seen, the flag has to stay set.
    bool unloaded = false;
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            for (const auto& message : other.Take())
                unloaded = unloaded || message->m_uiMessageType == 1;
            return unloaded;
        },
        15000));
    // Puts a different archive under the same path. Its files are all named f.bin, so a page that
    // read the file again could not show the "spread.lay" expected below.
    std::filesystem::remove(PathOf("full.kza"));
    WriteStore();
    std::filesystem::rename(PathOf("store.kza"), PathOf("full.kza"));

    // The pages first shown now draw from the sheet's copies.
    ASSERT_TRUE(Show(*sheet, Sheet::ePageIntegrityCheck));
    Integrity& integrity = sheet->GetIntegrityCheckPage();
    EXPECT_TRUE(IsShown(integrity.m_tree));
    const HTREEITEM root = integrity.m_tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(integrity.m_tree.GetItemText(root), kez::utils::FromUtf8(kez::test::kza::Uuid(99).ToString()));
    const HTREEITEM file = integrity.m_tree.GetChildItem(root);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(integrity.m_tree.GetItemText(file).rfind(L"spread.lay {", 0), 0u);
    const HTREEITEM name = integrity.m_tree.GetChildItem(file);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(integrity.m_tree.GetItemText(name), L"spread.lay");
    ASSERT_TRUE(Show(*sheet, Sheet::ePageGeneral));
    EXPECT_EQ(Text(sheet->GetGeneralPage(), General::IDC_ED_SOURCE), L"media-01");
}

TEST_F(PropSheetArchiveChangesTest, SheetsOfOneArchiveEachGetTheirOwnResults)
{
    WriteFull("full.kza");
    // One closed at once: its queued job goes, and nothing reaches it.
    Sheet* closed = Open("full.kza");
    ASSERT_NE(closed, nullptr);
    closed->DestroyWindow();
    Sheet* first = Open("full.kza");
    Sheet* second = Open("full.kza", Sheet::ePageIntegrityCheck);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitDone(*first));
    ASSERT_TRUE(WaitDone(*second));
    for (Sheet* sheet : {first, second}) {
        EXPECT_EQ(sheet->GetFlags(), Sheet::kGotHeader | Sheet::kGotIntegrity | Sheet::kGotSegments);
        EXPECT_EQ(sheet->GetProperties().m_ServerName, L"media-01");
        EXPECT_EQ(sheet->GetMissingReferences().size(), first->GetMissingReferences().size());
    }
    first->DestroyWindow();
    // Gives anything still queued for the destroyed sheet time to arrive; the second sheet must
    // keep its own result.
    kez::ui::test::RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(Text(second->GetIntegrityCheckPage(), Integrity::IDC_ST_STATUS),
              L"Encountered the following problems in archive:");
}

} // namespace
} // namespace kez::archiveprops::test
