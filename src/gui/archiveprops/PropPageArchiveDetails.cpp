/*
 * Lays out the label and field pairs of the page from one table, turns the sheet's archive
 * properties into texts, and moves those texts into the fields by data exchange. Set is the single
 * path for new data: it can be called repeatedly, and the sheet's header, integrity and failure
 * states decide which texts it renews. The state of the button that packs the archive is derived
 * from the text of one field, so the controls are updated after each change of the texts.
 */
#include "gui/archiveprops/PropPageArchiveDetails.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/archives/ArchivePropertiesTexts.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"

#include <iterator>

namespace {

using DetailsPage = CVPropPageArchiveDetails;

// One label with its field. The index of a row is also the index of its controls in m_labels and
// m_fields, which hold 14 each, so a new row needs both arrays enlarged.
struct SDetailsRow
{
    UINT labelId;
    const wchar_t* label;
    UINT fieldId;
    // Top of the field; CreateControls puts the label 2 units lower.
    int y;
    int width; // 0: to the page's right edge, stretching with it
};

// In page order; a separator lies between "Quick info:" and "Application identifier:".
constexpr SDetailsRow kDetailsRows[] = {
    {DetailsPage::IDC_ST_ENTRIES, L"Number of entries:", DetailsPage::IDC_ED_ENTRIES, 28, 60},
    {DetailsPage::IDC_ST_ENTRY_POINTS, L"Number of entrypoints:", DetailsPage::IDC_ED_ENTRY_POINTS, 42, 60},
    {DetailsPage::IDC_ST_EMPTY_SEGMENTS, L"Empty segments:", DetailsPage::IDC_ED_EMPTY_SEGMENTS, 56, 30},
    {DetailsPage::IDC_ST_HEADER_SIZE, L"Header size:", DetailsPage::IDC_ED_HEADER_SIZE, 70, 0},
    {DetailsPage::IDC_ST_TYPE, L"Type:", DetailsPage::IDC_ED_TYPE, 84, 60},
    {DetailsPage::IDC_ST_FILE_SIZE, L"File size:", DetailsPage::IDC_ED_FILE_SIZE, 98, 0},
    {DetailsPage::IDC_ST_CHECKSUM, L"Checksum:", DetailsPage::IDC_ED_CHECKSUM, 112, 0},
    {DetailsPage::IDC_ST_QUICK_INFO, L"Quick info:", DetailsPage::IDC_ED_QUICK_INFO, 126, 0},
    {DetailsPage::IDC_ST_APP_ID, L"Application identifier:", DetailsPage::IDC_ED_APP_ID, 150, 0},
    {DetailsPage::IDC_ST_CLIENT_APP, L"Client application:", DetailsPage::IDC_ED_CLIENT_APP, 164, 0},
    {DetailsPage::IDC_ST_CLIENT_VERSION, L"Client version:", DetailsPage::IDC_ED_CLIENT_VERSION, 178, 0},
    {DetailsPage::IDC_ST_MODULE_VERSION, L"Module version:", DetailsPage::IDC_ED_MODULE_VERSION, 192, 0},
    {DetailsPage::IDC_ST_ARCHIVE_VERSION, L"Archive version:", DetailsPage::IDC_ED_ARCHIVE_VERSION, 206, 0},
    {DetailsPage::IDC_ST_SERVER_VERSION, L"QZ version:", DetailsPage::IDC_ED_SERVER_VERSION, 220, 0},
};
// Left edge of the fields. Labels start at 7 and are 90 - 9 = 81 wide, so they end at 88, 2 units
// before the field.
constexpr int kDetailsFieldX = 90;

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveDetails, CVPropPageArchiveBase)
ON_COMMAND(CVPropPageArchiveDetails::IDC_PB_COMPRESS, &CVPropPageArchiveDetails::OnCompress)
ON_UPDATE_COMMAND_UI(CVPropPageArchiveDetails::IDC_PB_COMPRESS, &CVPropPageArchiveDetails::OnUpdateCompress)
END_MESSAGE_MAP()

CVPropPageArchiveDetails::CVPropPageArchiveDetails(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"Details", kIcon)
{
}

CVPropPageArchiveDetails::~CVPropPageArchiveDetails() = default;

void CVPropPageArchiveDetails::CreateControls()
{
    CreatePathRow();
    for (std::size_t i = 0; i < std::size(kDetailsRows); ++i) {
        const SDetailsRow& row = kDetailsRows[i];
        CreateLabel(m_labels[i], row.label, row.labelId, 7, row.y + 2, kDetailsFieldX - 9);
        const bool fixed = row.width != 0;
        // A width of 0 becomes kPageWidth - 97, which ends the field 7 units before the page's
        // right edge.
        CreateField(m_fields[i], row.fieldId, kDetailsFieldX, row.y,
                    fixed ? row.width : kPageWidth - kDetailsFieldX - 7, fixed);
    }
    CreateSeparator(m_stSeparatorApp, IDC_ST_SEPARATOR_APP, 143);
    // Stands beside the "Empty segments:" field, which ends at 90 + 30 = 120, while the button
    // starts at 124.
    CreateAt(m_pbCompress, *this, L"Button", L"Compress", WS_TABSTOP, IDC_PB_COMPRESS, kDetailsFieldX + 34, 55, 50, 14);
    AddAnchor(&m_pbCompress, TOP_LEFT);
}

BOOL CVPropPageArchiveDetails::OnInitDialog()
{
    // The fields must exist before Set, because the data exchange finds them by their IDs.
    CreateControls();
    CVPropPageArchiveBase::OnInitDialog();
    Set();
    // Set updates the button only when it gets past CanSet. This call also covers an early return,
    // where the empty text leaves the button disabled.
    UpdateDialogControls(this, FALSE);
    return TRUE;
}

void CVPropPageArchiveDetails::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
    DDX_Text(pDX, IDC_ED_ENTRIES, m_strEntries);
    DDX_Text(pDX, IDC_ED_ENTRY_POINTS, m_strEntryPoints);
    DDX_Text(pDX, IDC_ED_EMPTY_SEGMENTS, m_strEmptySegments);
    DDX_Text(pDX, IDC_ED_HEADER_SIZE, m_strHeaderSize);
    DDX_Text(pDX, IDC_ED_TYPE, m_strType);
    DDX_Text(pDX, IDC_ED_FILE_SIZE, m_strFileSize);
    DDX_Text(pDX, IDC_ED_CHECKSUM, m_strChecksum);
    DDX_Text(pDX, IDC_ED_QUICK_INFO, m_strQuickInfo);
    DDX_Text(pDX, IDC_ED_APP_ID, m_strAppId);
    DDX_Text(pDX, IDC_ED_CLIENT_APP, m_strClientApp);
    DDX_Text(pDX, IDC_ED_CLIENT_VERSION, m_strClientVersion);
    DDX_Text(pDX, IDC_ED_MODULE_VERSION, m_strModuleVersion);
    DDX_Text(pDX, IDC_ED_ARCHIVE_VERSION, m_strArchiveVersion);
    DDX_Text(pDX, IDC_ED_SERVER_VERSION, m_strServerVersion);
}

std::wstring CVPropPageArchiveDetails::EntryPointsText(const SArchiveProperties& p, bool gotIntegrity, bool loadFailed)
{
    // Integrity data is tested first, so a count that did arrive is shown even if the load is
    // marked as failed.
    if (!gotIntegrity)
        return loadFailed ? L"N/A" : L"loading...";
    // No entry points and 5 entries give "N/A", while an archive with no entries shows its zero as
    // a number.
    if (p.m_uiEntryPointCount == 0 && p.m_uiEntryCount != 0)
        return L"N/A";
    return KezUtilities::FormatNumber(p.m_uiEntryPointCount);
}

std::wstring CVPropPageArchiveDetails::QuickInfoText(const SArchiveProperties& p)
{
    // Internal wins if both flags are set. The position is judged separately from the flags, and 0
    // means that none is appended.
    std::wstring text = p.m_bHasQuickInfo ? L"Internal" : p.m_bHasExternalQuickInfo ? L"External" : L"None";
    if (p.m_ui64QuickInfoPosition != 0)
        text += L" (" + KezUtilities::FormatNumber(p.m_ui64QuickInfoPosition) + L")";
    return text;
}

bool CVPropPageArchiveDetails::Set()
{
    // On false, neither the texts nor the controls are touched.
    if (!CanSet())
        return false;
    const CVPropSheetArchive& sheet = Sheet();
    // Without the header the earlier texts stay as they are, including the initial ones from the
    // class.
    if (sheet.HasFlag(CVPropSheetArchive::kGotHeader)) {
        const SArchiveProperties& p = sheet.GetProperties();
        m_strPath = p.m_FileName;
        m_strEntries = std::to_wstring(p.m_uiEntryCount);
        m_strEmptySegments = p.m_bHasFreeSpace ? L"Yes" : L"No";
        m_strHeaderSize = KezArchiveTexts::SizeText(p.m_usHeaderSize);
        m_strType = p.m_b32BitArchive ? L"32-bit" : L"64-bit";
        m_strFileSize = KezArchiveTexts::SizeText(p.m_ui64TotalFileSize);
        m_strChecksum = KezUtilities::CRC64ToString(p.m_Checksum);
        m_strQuickInfo = QuickInfoText(p);
        m_strAppId = KezArchiveTexts::AppIdText(p.m_ui64Identifier, /*withHalves=*/true);
        m_strClientApp = p.m_Application;
        m_strClientVersion = KezArchiveTexts::VersionText(p.m_AppVersion, L"N/A");
        m_strModuleVersion = KezArchiveTexts::VersionText(p.m_ClientVersion, L"N/A");
        m_strArchiveVersion = KezArchiveTexts::VersionText(p.m_ArchiveVersion, nullptr);
        m_strServerVersion = KezArchiveTexts::VersionText(p.m_ServerVersion, nullptr);
    }
    // Kept apart from the block above because a load can fail before the header came: the field
    // then changes from "..." to "N/A". With the header but no integrity data yet it reads
    // "loading...".
    if (sheet.HasFlag(CVPropSheetArchive::kGotHeader) || sheet.HasLoadFailed())
        m_strEntryPoints = EntryPointsText(sheet.GetProperties(), sheet.HasFlag(CVPropSheetArchive::kGotIntegrity),
                                           sheet.HasLoadFailed());
    // Writes the texts to the fields; the button is updated afterwards from the same
    // m_strEmptySegments.
    UpdateData(FALSE);
    UpdateDialogControls(this, FALSE);
    return true;
}

BOOL CVPropPageArchiveDetails::OnApply()
{
    // A page whose window was never created has nothing to read back and agrees to the apply.
    // Otherwise a failed exchange refuses it.
    return !GetSafeHwnd() || UpdateData(TRUE) ? TRUE : FALSE;
}

void CVPropPageArchiveDetails::OnCompress()
{
    Sheet().Compress();
}

void CVPropPageArchiveDetails::OnUpdateCompress(CCmdUI* pCmdUI)
{
    // Compares with the literal that Set stores for an archive with free space, so both places
    // must change together. Before the header arrives the text is empty and the button stays
    // disabled.
    pCmdUI->Enable(m_strEmptySegments == L"Yes" ? TRUE : FALSE);
}
