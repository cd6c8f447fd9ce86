/*
 * Checks how the import preview decides whether an archive fits on a server. The first test runs
 * the two static rules on plain numbers, without a window. The second opens a real sheet against
 * the fixture's logged-in server, takes its own free-space sample and compares it with the row
 * shown, then sends the sheet another header message to make it fill the list again.
 */
#include "ListCellText.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/kezarchive/KzaTestModel.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/properties/PropertiesFixture.h"
#include "support/TestEnvironment.h"

#include <climits>

namespace kez::archiveprops::test {
namespace {

using Preview = CVPropPageArchivePreview;
using Pvw = CRowImportPvw;

TEST(PropSheetArchivePreviewRulesTest, FreeSpaceAndTheImportDecision)
{
    // Megabytes become bytes by a shift of 20, so 1 gives 1,048,576. A negative value must give 0,
    // since converted to unsigned it would look like enormous free space. INT_MAX shows that the
    // value is widened before the shift; in 32 bits it would overflow.
    const struct
    {
        std::int32_t freeMB;
        std::uint64_t bytes;
    } spaces[] = {{0, 0}, {1, 1u << 20}, {-5, 0}, {INT_MAX, std::uint64_t{INT_MAX} << 20}};
    for (const auto& c : spaces) {
        CVDBAdmin::MONITORING_DATA_EX data{};
        data.DiskFreeMB = c.freeMB;
        data.DiskFreeGrossMB = 4096; // before the disk limit: not what an import may use
        EXPECT_EQ(Preview::FreeBytesOf(data), c.bytes) << c.freeMB;
    }
    // The free space must be strictly greater than the data: 11 against 10 passes, 10 against 10
    // does not, and neither does 0 against 0.
    const struct
    {
        std::uint64_t freeBytes, dataBytes;
        bool possible;
    } decisions[] = {{11, 10, true}, {10, 10, false}, {9, 10, false}, {0, 0, false}};
    for (const auto& c : decisions)
        EXPECT_EQ(Preview::IsImportPossible(c.freeBytes, c.dataBytes), c.possible) << c.freeBytes << "/" << c.dataBytes;
}

class PropSheetArchivePreviewTest : public kez::properties::test::PropertiesFixture
{
protected:
    // The sheet goes first, while the archives interface and the base fixture's connection still
    // exist. Both lookups may come back empty, because a test can end before either object was
    // created.
    void TearDown() override
    {
        if (::IsWindow(sheetHwnd))
            if (CWnd* sheet = CWnd::FromHandlePermanent(sheetHwnd))
                sheet->DestroyWindow();
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
        PropertiesFixture::TearDown();
    }
    std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("preview");
    // Kept as a handle and not as a pointer, so TearDown can ask IsWindow whether the sheet still
    // exists, also after an assertion has ended the test early.
    HWND sheetHwnd = nullptr;
};

TEST_F(PropSheetArchivePreviewTest, EachLoggedInServerIsAskedForItsFreeSpace)
{
    kez::kza::ArchiveModel model = kez::test::kza::FullModel();
    ASSERT_TRUE(kez::test::kza::WriteNew((dir / "full.kza").string(), model));
    CVPropSheetArchive* sheet = CVPropSheetArchive::Open(SFilePathParts(dir.wstring(), L"full.kza", true), nullptr,
                                                         CVPropSheetArchive::ePagePreview);
    ASSERT_NE(sheet, nullptr);
    sheetHwnd = sheet->GetSafeHwnd();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return sheet->HasFlag(CVPropSheetArchive::kGotSegments); }, 15000));

    CVDBAdmin::MONITORING_DATA_EX data{};
    ASSERT_TRUE(CVDBAdmin(connection.get()).GetMonitoringDataEx(&data));
    const std::uint64_t freeBytes = Preview::FreeBytesOf(data);
    const std::wstring* name = CKezDbServers::Instance()->GetServerName(serverId);
    ASSERT_NE(name, nullptr);

    Preview& page = sheet->GetPreviewPage();
    CVListCtrl& list = page.m_lcServers;
    ASSERT_EQ(list.GetRowCount(), 1u);
    EXPECT_EQ(Cell(list, 0, Pvw::eColServerName), *name);
    // The disk's free space moves with other processes' files: the row holds its own sample.
    const auto* shown = KezAD::ADCast<std::uint64_t>(list.GetRowAt(0)->FindValue(Pvw::eColAvailable));
    ASSERT_TRUE(shown && shown->Get());
    const std::uint64_t sample = *shown->Get();
    EXPECT_GT(sample, 0u);
    // The smaller value is taken from the larger because the type is unsigned: 5 - 7 would wrap to
    // a huge number. The two samples may differ by less than 1 GiB.
    EXPECT_LT(sample > freeBytes ? sample - freeBytes : freeBytes - sample, std::uint64_t{1} << 30);
    EXPECT_EQ(Cell(list, 0, Pvw::eColAvailable), KezUtilities::FormatByteSize(static_cast<std::int64_t>(sample)));
    // Judged by the row's own sample and not by freeBytes, so a change on the disk between the two
    // cannot make the expectation wrong.
    EXPECT_EQ(Cell(list, 0, Pvw::eColImportPossible), sample > 123456 ? L"Yes" : L"No");

    // A later header fills the list again, with a fresh sample.
    auto* header = new CVJobMessageArchiveGotHeader(20, sheet->GetArchive(), nullptr);
    header->m_Properties = sheet->GetProperties();
    // 2^62 bytes is more than FreeBytesOf can ever return, as INT_MAX megabytes stay below 2^51
    // bytes. The answer is therefore "No" on any disk.
    header->m_Properties.m_ui64TotalDataSize = std::uint64_t{1} << 62;
    sheet->HandleJobMessage(header);
    // Still one row: filling again must replace the old rows, not append to them.
    ASSERT_EQ(list.GetRowCount(), 1u);
    EXPECT_EQ(Cell(list, 0, Pvw::eColImportPossible), L"No");

    // The servers sort by name without regard to case.
    list.DeleteAllRows();
    // Added out of order, so a sort that does nothing fails.
    for (const wchar_t* server : {L"beta", L"Alpha", L"gamma"})
        list.AddRow(new Pvw(1, server, 0, false));
    list.SortByColumn(Pvw::eColServerName, true, false, false, true);
    EXPECT_EQ(Cell(list, 0, Pvw::eColServerName), L"Alpha");
    EXPECT_EQ(Cell(list, 1, Pvw::eColServerName), L"beta");
    EXPECT_EQ(Cell(list, 2, Pvw::eColServerName), L"gamma");
    // Zero free bytes must show as a size, not as an empty cell.
    EXPECT_EQ(Cell(list, 0, Pvw::eColAvailable), L"0.00 KB");
}

} // namespace
} // namespace kez::archiveprops::test
