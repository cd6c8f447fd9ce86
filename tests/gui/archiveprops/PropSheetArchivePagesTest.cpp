/*
 * Opens the property sheet of a generated archive and compares what its pages show with the same
 * file read straight through the library. SetUp writes the file and loads it into a second reader,
 * so expected values such as the checksum, the entry count and the identifier come from the file
 * and need no upkeep here. A test opens the sheet, waits for it with WaitDone, and brings a page
 * up, with Show or as the start page, before it reads that page's controls.
 */
#include "PropSheetArchiveFixture.h"

#include "base/archives/ArchivePropertiesTexts.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveprops/PropSheetArchiveSeam.h"
#include "gui/platform/ui/PropertyPage.h"

#include <set>

namespace kez::archiveprops::test {
namespace {

using General = CVPropPageArchiveGeneral;
using Details = CVPropPageArchiveDetails;
using kez::test::kza::Uuid;

class PropSheetArchivePagesTest : public PropSheetArchiveFixture
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test compares a sheet
    // with a library that failed to load.
    void SetUp() override
    {
        WriteFull("full.kza");
        ASSERT_TRUE(library.Load(PathOf("full.kza").c_str(), CVDBArchive::eModeContent));
    }
    // The expected side of the comparisons, loaded apart from the sheet's own archive.
    CVDBArchive library;
};

TEST_F(PropSheetArchivePagesTest, DisplayOpensTheTitledSheetOnTheStartPage)
{
    // The start page is a zero-based index into the caption list checked further down: 3 is the
    // fourth caption, "Integrity check".
    const struct
    {
        int start;
        const wchar_t* caption;
    } cases[] = {{0, L"General"}, {3, L"Integrity check"}, {5, L"Segments"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Sheet* sheet = Open("full.kza", c.start);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(Text(*sheet), L"Properties of Archive '" + Parts("full.kza").GetFullPath() + L"'!");
        EXPECT_EQ(sheet->GetActiveIndex(), c.start);
        EXPECT_EQ(sheet->GetActivePage()->m_strCaption, c.caption);
        ASSERT_TRUE(WaitDone(*sheet));
        sheet->DestroyWindow();
    }
    std::vector<std::wstring> captions;
    Sheet* sheet = Open("full.kza");
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        captions.push_back(sheet->GetPage(i)->m_strCaption);
    // Comparing whole vectors fixes the number of pages and their order too, and with it the
    // meaning of the start index.
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"General", L"Details", L"Import preview", L"Integrity check",
                                                   L"Internals", L"Segments"}));
    EXPECT_TRUE(sheet->IsButtonEnabled(IDOK));
    EXPECT_NE(sheet->GetDlgItem(ID_APPLY_NOW), nullptr);
    ASSERT_TRUE(WaitDone(*sheet));

    // Through the shell's seam.
    InstallArchiveProperties();
    // Counted before both Display calls, so the last check demands that neither the accepted nor
    // the refused one adds to m_opened.
    const std::size_t before = m_opened.size();
    EXPECT_TRUE(kez::shell::GetArchiveProperties().Display(Parts("full.kza"), nullptr, 1));
    RemoveArchiveProperties();
    // After the removal GetArchiveProperties must still return something callable, which then
    // answers false.
    EXPECT_FALSE(kez::shell::GetArchiveProperties().Display(Parts("full.kza"), nullptr, 1));
    EXPECT_EQ(m_opened.size(), before);
}

TEST_F(PropSheetArchivePagesTest, GeneralAndDetailsShowTheHeader)
{
    Sheet* sheet = Open("full.kza");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    // The entry point count reads "loading..." until the integrity result has arrived, so the "2"
    // expected below depends on this.
    ASSERT_TRUE(sheet->HasFlag(Sheet::kGotHeader | Sheet::kGotIntegrity));
    const std::wstring path = Parts("full.kza").GetFullPath();

    General& general = sheet->GetGeneralPage();
    ASSERT_TRUE(Show(*sheet, Sheet::ePageGeneral));
    // Dates are expected through DateText and not written out, so the table assumes nothing about
    // how a time is formatted.
    const std::pair<UINT, std::wstring> generalTexts[] = {
        {General::IDC_ED_ARCHIVE, path},
        {General::IDC_ED_CREATED_BY, L"Anna G\u00e4rtner"},
        {General::IDC_ED_CREATED, KezArchiveTexts::DateText(1700000000)},
        {General::IDC_ED_MODIFIED, KezArchiveTexts::DateText(1700000100)},
        {General::IDC_ED_NEWEST, KezArchiveTexts::DateText(1700000050)},
        {General::IDC_ED_SOURCE, L"media-01"},
        {General::IDC_ED_ROOT, L"/data/export"},
        {General::IDC_ED_COMMENT, L"Export of the spring catalogue"},
    };
    for (const auto& [id, text] : generalTexts)
        EXPECT_EQ(Text(general, id), text) << id;
    // DateText answers "N/A" for a zero time. If it did so for every time, the table above could
    // match with "N/A" on both sides; this check rules that out.
    EXPECT_NE(Text(general, General::IDC_ED_CREATED), L"N/A");
    // Filling the controls must not count as an edit, which would enable Apply.
    EXPECT_FALSE(sheet->IsButtonEnabled(ID_APPLY_NOW));

    Details& details = sheet->GetDetailsPage();
    ASSERT_TRUE(Show(*sheet, Sheet::ePageDetails));
    const std::uint64_t id = library.GetIdentifier();
    const std::pair<UINT, std::wstring> detailTexts[] = {
        {Details::IDC_ED_ARCHIVE, path},
        {Details::IDC_ED_ENTRIES, std::to_wstring(library.GetNumberEntries())},
        {Details::IDC_ED_ENTRY_POINTS, L"2"},
        {Details::IDC_ED_EMPTY_SEGMENTS, L"No"},
        {Details::IDC_ED_HEADER_SIZE, KezArchiveTexts::SizeText(library.GetHeader().GetHeaderSize())},
        {Details::IDC_ED_TYPE, library.Is32BitArchive() ? L"32-bit" : L"64-bit"},
        {Details::IDC_ED_FILE_SIZE, KezUtilities::FormatByteSize(654321) + L" (654,321 bytes)"},
        {Details::IDC_ED_CHECKSUM, KezUtilities::CRC64ToString(library.GetCheckSum())},
        {Details::IDC_ED_APP_ID, KezArchiveTexts::AppIdText(id, true)},
        {Details::IDC_ED_CLIENT_APP, L"Kez QZ Manager"},
        {Details::IDC_ED_CLIENT_VERSION, L"1.0.2.0"},
        {Details::IDC_ED_MODULE_VERSION, L"2.4.0.12"},
        {Details::IDC_ED_ARCHIVE_VERSION, L"3.1.0.7"},
        {Details::IDC_ED_SERVER_VERSION, L"2.4.1.300"},
    };
    for (const auto& [control, text] : detailTexts)
        EXPECT_EQ(Text(details, control), text) << control;
    // rfind with position 0 can match only at the start, so this is a prefix test. The text may go
    // on with a position, as in "Internal (4,096)", which depends on the file written.
    EXPECT_EQ(Text(details, Details::IDC_ED_QUICK_INFO).rfind(L"Internal", 0), 0u);
    // AppIdText turns a zero identifier into "N/A", so with a zero the application ID row would
    // prove little.
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(details.m_pbCompress.IsWindowEnabled());
}

TEST_F(PropSheetArchivePagesTest, InternalsAndSegmentsListTheFile)
{
    Sheet* sheet = Open("full.kza", Sheet::ePageSegments);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));

    CVPropPageArchiveSegs& segs = sheet->GetSegmentsPage();
    ASSERT_TRUE(segs.IsFilled());
    CVListCtrl& list = segs.m_lcSegments;
    ASSERT_EQ(list.GetRowCount(), sheet->GetSegments().size());
    // Counts the headers the library itself reports. The list may hold further rows, so this is a
    // lower bound and not an equality.
    std::size_t stored = 0;
    for (const auto& [position, headers] : library.GetSegments(true))
        stored += headers.size();
    EXPECT_GE(list.GetRowCount(), stored);
    using Segs = CVPropPageArchiveSegs;
    bool sawFile = false;
    bool sawEntryPoint = false;
    std::uint64_t previous = 0;
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const std::wstring kind = Cell(list, i, Segs::eColKind);
        if (kind == L"FileHeader" && Cell(list, i, Segs::eColName) == L"cover.tif") {
            sawFile = true;
            EXPECT_EQ(Cell(list, i, Segs::eColUuid), kez::utils::FromUtf8(Uuid(20).ToString()));
            EXPECT_EQ(Cell(list, i, Segs::eColDetail), L"Picture");
        }
        if (kind == L"EntryPoint") {
            sawEntryPoint = true;
            // An entry point has no name, detail or UUID of its own, and the cells must say so
            // instead of staying blank.
            for (const auto column : {Segs::eColName, Segs::eColDetail, Segs::eColUuid})
                EXPECT_EQ(Cell(list, i, column), L"N/A");
        }
        // The position is read as a number from the row's value, not from the cell's text:
        // compared as text, 1000 would come before 200.
        const std::uint64_t position =
            *KezAD::ADCast<std::uint64_t>(list.GetRowAt(i)->FindValue(Segs::eColPosition))->Get();
        // Rows must come in file order before any sorting; equal positions are allowed.
        EXPECT_LE(previous, position);
        previous = position;
    }
    // Without these two flags the checks inside the loop would pass even if no such row had turned
    // up.
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawEntryPoint);

    // Sorted by the type's text, not its value.
    list.SortByColumn(Segs::eColKind, true, false, false, true);
    std::vector<std::wstring> kinds = Column(list, Segs::eColKind);
    // By value FileHeader (4) would come before EntryPoint (14); by text EntryPoint comes first,
    // so a sort by number fails here.
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));

    ASSERT_TRUE(Show(*sheet, Sheet::ePageInternals));
    CVPropPageArchiveDebug& internals = sheet->GetInternalsPage();
    ASSERT_TRUE(internals.IsFilled());
    const std::vector<std::wstring> tables = Column(internals.m_lcTables, 1);
    EXPECT_NE(std::find(tables.begin(), tables.end(), L"Comment"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), L"Extended Header"), tables.end());
    EXPECT_EQ(std::find(tables.begin(), tables.end(), L"Free Blocks"), tables.end());
    // No listed table may show position 0, in line with "Free Blocks" being left out altogether.
    for (const std::wstring& position : Column(internals.m_lcTables, 2))
        EXPECT_NE(position, L"0");
    CVListCtrl& items = internals.m_lcItems;
    // A set, so the order of the rows does not matter; two identical rows would count as one. Each
    // entry is put together as type, name, value from columns 3, 1 and 2.
    std::set<std::vector<std::wstring>> shown;
    for (std::uint64_t i = 0; i < items.GetRowCount(); ++i)
        shown.insert({Cell(items, i, 3), Cell(items, i, 1), Cell(items, i, 2)});
    // The password's value must appear masked. The type is only a label for the text beside it:
    // "origin" is listed as I32 although its value is not a number.
    const std::set<std::vector<std::wstring>> expected = {{L"String", L"DefaultExtHdr", L"on"},
                                                          {L"I32", L"origin", L"media-01:/data"},
                                                          {L"Password", L"password", L"***"},
                                                          {L"Undefined", L"odd", L"value"}};
    EXPECT_EQ(shown, expected);
}

// Starts on the last page, so the results arrive while the earlier pages have no window. Each page
// must then fill itself from what the sheet has kept when Show creates it.
TEST_F(PropSheetArchivePagesTest, AHeaderBeforeAnyPageWindowIsShownWhenThePageOpens)
{
    Sheet* sheet = Open("full.kza", Sheet::ePageSegments);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitDone(*sheet));
    // Proves the precondition: if these windows already existed, the checks below would not cover
    // late creation.
    for (int page = 0; page < Sheet::ePageSegments; ++page)
        EXPECT_EQ(sheet->GetPage(page)->GetSafeHwnd(), nullptr) << page;
    ASSERT_TRUE(Show(*sheet, Sheet::ePageIntegrityCheck));
    // Only the waiting text is excluded; a page that missed the result would still show it.
    EXPECT_NE(Text(sheet->GetIntegrityCheckPage(), CVPropPageArchiveIntegrityCheck::IDC_ST_STATUS),
              L"Checking archive...");
    ASSERT_TRUE(Show(*sheet, Sheet::ePageDetails));
    EXPECT_EQ(Text(sheet->GetDetailsPage(), Details::IDC_ED_ENTRY_POINTS), L"2");
    ASSERT_TRUE(Show(*sheet, Sheet::ePagePreview));
    EXPECT_EQ(Text(sheet->GetPreviewPage(), CVPropPageArchivePreview::IDC_ED_SIZE),
              KezUtilities::FormatByteSize(123456) + L" (123,456 bytes)");
    // No server is logged in.
    EXPECT_EQ(sheet->GetPreviewPage().m_lcServers.GetRowCount(), 0u);
}

} // namespace
} // namespace kez::archiveprops::test
