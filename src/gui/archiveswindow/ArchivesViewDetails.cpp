/*
 * Builds a scrollable form of labelled read-only values in code from one table of lines, then
 * fills it from an archive's file record and header. OnCreate sizes the scroll area and makes the
 * controls, and OnInitialUpdate anchors and colours them and leaves them hidden until there is
 * something to show. ShowArchive then writes the texts by control id, shows the whole form and
 * hides a fixed set of controls again. The label and value arrays run along the table, so its rows
 * and the two count constants in the header have to change together.
 */
#include "gui/archiveswindow/ArchivesViewDetails.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/archives/ArchivePropertiesTexts.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/FileFound.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/PageControls.h"

namespace {

using Details = CVArchivesViewDetails;
using CDetailsBase = CVViewWithMasterFrameBase<CVArchivesFrame, CVArchivesView>;

// One line of the form: a label and, unless 0, the value static beside it.
struct SLine
{
    UINT labelId;
    const wchar_t* text;
    // With 0 the line gets no value static and uses up no place in m_values, so places in the two
    // control arrays drift apart after such a line.
    UINT valueId;
    // Top edge in dialog units, the unit of kTemplateWidth and kTemplateHeight, not in pixels.
    int y;
};

// In form order; the comment's edit and the read-only check are made on their own lines.
constexpr SLine kLines[Details::kLabelCount] = {
    {Details::kIdStArchiveName, L"Archive name:", Details::kIdArchiveName, 6},
    {Details::kIdStDateCreated, L"Date created:", Details::kIdDateCreated, 18},
    {Details::kIdStCreatedBy, L"Created by:", Details::kIdCreatedBy, 30},
    {Details::kIdStNewestFile, L"Newest file:", Details::kIdNewestFile, 42},
    {Details::kIdStComment, L"Comment:", 0, 54},
    {Details::kIdStFileSize, L"File size:", Details::kIdFileSize, 94},
    {Details::kIdStDateModified, L"Date modified:", Details::kIdDateModified, 106},
    {Details::kIdStDateAccessed, L"Date accessed:", Details::kIdDateAccessed, 118},
    {Details::kIdStReadOnly, L"Read only:", 0, 130},
    {Details::kIdStEntries, L"No. of entries:", Details::kIdEntries, 142},
    {Details::kIdStEntryPoints, L"No. of entrypoints:", Details::kIdEntryPoints, 154},
    {Details::kIdStChecksum, L"Checksum:", Details::kIdChecksum, 166},
    {Details::kIdStQuickInfo, L"Quickinfo:", Details::kIdQuickInfo, 178},
    {Details::kIdStHeaderSize, L"Header size:", Details::kIdHeaderSize, 190},
    {Details::kIdStType, L"Type:", Details::kIdType, 202},
    {Details::kIdStEmptySegments, L"Empty segments:", Details::kIdEmptySegments, 214},
    {Details::kIdStProtected, L"Protected:", Details::kIdProtected, 230},
    {Details::kIdStSource, L"QZ source:", Details::kIdSource, 246},
    {Details::kIdStRootFolder, L"Root folder:", Details::kIdRootFolder, 258},
    {Details::kIdStAppId, L"Application ID:", Details::kIdAppId, 270},
    {Details::kIdStClientApp, L"Client application:", Details::kIdClientApp, 282},
    {Details::kIdStClientVersion, L"Client version:", Details::kIdClientVersion, 294},
    {Details::kIdStModuleVersion, L"Module version:", Details::kIdModuleVersion, 306},
    {Details::kIdStArchiveVersion, L"Archive version:", Details::kIdArchiveVersion, 318},
    {Details::kIdStServerVersion, L"QZ version:", Details::kIdServerVersion, 330},
};

constexpr int kLabelX = 6;
constexpr int kLabelWidth = 84;
// 6 + 84 + 2 = 92, so the values start two units right of the labels.
constexpr int kValueX = kLabelX + kLabelWidth + 2;
// 264 - 92 - 4 = 168, which leaves a margin of four units at the right edge of the design.
constexpr int kValueWidth = Details::kTemplateWidth - kValueX - 4;
constexpr int kButtonWidth = 50;

// Controls that the form never shows.
constexpr UINT kAlwaysHidden[] = {Details::kIdPbSave,     Details::kIdPbCompress,    Details::kIdStProtected,
                                  Details::kIdProtected,  Details::kIdPbSetPassword, Details::kIdStEntryPoints,
                                  Details::kIdEntryPoints};

std::wstring YesNo(bool yes)
{
    return yes ? L"Yes" : L"No";
}

std::wstring VersionText(const DBVERSION& version)
{
    return KezArchiveTexts::VersionText(version, L"");
}

} // namespace

IMPLEMENT_DYNCREATE(CVArchivesViewDetails, "CVArchivesViewDetails", CView)

BEGIN_MESSAGE_MAP(CVArchivesViewDetails, CDetailsBase)
ON_WM_CREATE()
END_MESSAGE_MAP()

CVArchivesViewDetails::CVArchivesViewDetails() : CDetailsBase(kTemplateId) {}

CVArchivesViewDetails::~CVArchivesViewDetails() = default;

// Returning -1 from WM_CREATE makes the system destroy the window, so a form that lacks a control
// is not opened half built.
int CVArchivesViewDetails::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDetailsBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The design size is in dialog units, while MM_TEXT counts one pixel per unit, so it has to be
    // converted before it can serve as scroll size.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    return CreateControls() ? 0 : -1;
}

// Two counters run through the table: i picks the line and its label, value picks the next free
// static in m_values and moves on just for lines that have one. The results are joined with the
// call on the left of &&, so after a failure the remaining controls are still attempted and the
// failure is kept.
bool CVArchivesViewDetails::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    bool ok = true;
    std::size_t value = 0;
    for (std::size_t i = 0; i < kLabelCount; ++i) {
        const SLine& line = kLines[i];
        ok = CreatePageControl(m_labels[i], form, L"Static", line.text, SS_LEFT | SS_NOPREFIX, line.labelId, kLabelX,
                               line.y, kLabelWidth, 8) &&
             ok;
        // The comment and read-only lines end here; their edit and check box are made after the
        // loop.
        if (line.valueId == 0)
            continue;
        // A path ellipsis shortens the middle and keeps the file name at the end readable, while
        // the other values are cut at their end.
        const DWORD ellipsis = line.valueId == kIdArchiveName ? SS_PATHELLIPSIS : SS_ENDELLIPSIS;
        ok = CreatePageControl(m_values[value++], form, L"Static", L"", SS_LEFT | SS_NOPREFIX | ellipsis, line.valueId,
                               kValueX, line.y, kValueWidth, 8) &&
             ok;
    }
    // The edit is 168 - 50 - 4 = 114 units wide and ends at 92 + 114 = 206. The Save button starts
    // at 264 - 4 - 50 = 210, so a gap of four units stays between them.
    ok = CreatePageControl(m_edComment, form, L"Edit", L"", WS_BORDER | ES_MULTILINE | ES_READONLY, kIdComment, kValueX,
                           53, kValueWidth - kButtonWidth - 4, 38) &&
         ok;
    ok = CreatePageControl(m_pbSave, form, L"Button", L"Save", 0, kIdPbSave, kTemplateWidth - 4 - kButtonWidth, 53,
                           kButtonWidth, 14) &&
         ok;
    ok = CreatePageControl(m_cbReadOnly, form, L"Button", L"", WS_DISABLED, kIdCbReadOnly, kValueX, 129, 10, 10) && ok;
    ok = CreatePageControl(m_pbCompress, form, L"Button", L"Compress", 0, kIdPbCompress, kValueX + 40, 212,
                           kButtonWidth, 12) &&
         ok;
    ok = CreatePageControl(m_pbSetPassword, form, L"Button", L"Set password...", 0, kIdPbSetPassword, kValueX + 40, 228,
                           60, 12) &&
         ok;
    // 25 lines less the two without a value static make 23. A new value line needs a higher
    // kValueCount as well, since the loop has already indexed m_values by the time this test runs.
    return ok && value == kValueCount;
}

void CVArchivesViewDetails::OnInitialUpdate()
{
    CDetailsBase::OnInitialUpdate();
    for (std::size_t i = 0; i < kLabelCount; ++i)
        AddAnchor(&m_labels[i], TOP_LEFT);
    // Anchored at both sides, the values widen with the pane, so a long text shows more of itself;
    // the labels keep their width.
    for (CStatic& value : m_values)
        AddAnchor(&value, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_edComment, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbSave, TOP_RIGHT);
    AddAnchor(&m_cbReadOnly, TOP_LEFT);
    AddAnchor(&m_pbCompress, TOP_LEFT);
    AddAnchor(&m_pbSetPassword, TOP_LEFT);

    for (CLabel& label : m_labels)
        label.SetTextColor(kLabelColor, label.GetSafeHwnd() != nullptr);
    m_edComment.SetReadOnly(TRUE);
    m_edComment.SetText(L"");
    m_cbReadOnly.EnableWindow(FALSE);
    // No archive is selected yet.
    ShowDetails(false);
}

// Finds the control by its id instead of its place in m_values, so the order of the table does not
// matter to callers. It also sets the caption of a button, and an id without a control is ignored.
void CVArchivesViewDetails::SetValue(UINT id, const std::wstring& text)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->SetWindowTextW(text.c_str());
}

// The access time and the read-only state come from the file record, the other values from the
// archive's header. Both arguments are read during the call and no reference to them is kept.
void CVArchivesViewDetails::ShowArchive(const CFileFound& file, const SArchiveProperties& properties)
{
    if (!GetSafeHwnd())
        return;
    const SArchiveProperties& p = properties;
    SetValue(kIdArchiveName, p.m_FileName);
    SetValue(kIdDateCreated, DateText(p.m_i64DateCreated));
    SetValue(kIdCreatedBy, p.m_UserName);
    SetValue(kIdNewestFile, DateText(p.m_i64NewestFileDate));
    m_edComment.SetText(p.m_Comment);
    SetValue(kIdFileSize, SizeText(p.m_ui64TotalFileSize));
    SetValue(kIdDateModified, DateText(p.m_i64DateModified));
    SetValue(kIdDateAccessed, DateText(file.m_i64TimeAccess));
    m_cbReadOnly.SetCheck(file.IsReadOnly() ? BST_CHECKED : BST_UNCHECKED);
    SetValue(kIdEntries, KezUtilities::FormatNumber(p.m_uiEntryCount));
    SetValue(kIdEntryPoints, KezUtilities::FormatNumber(p.m_uiEntryPointCount));
    SetValue(kIdChecksum, KezUtilities::CRC64ToString(p.m_Checksum));
    SetValue(kIdQuickInfo, QuickInfoText(p.m_bHasQuickInfo, p.m_bHasExternalQuickInfo));
    SetValue(kIdHeaderSize, SizeText(p.m_usHeaderSize));
    SetValue(kIdType, p.m_b32BitArchive ? L"32-bit" : L"64-bit");
    SetValue(kIdEmptySegments, YesNo(p.m_bHasFreeSpace));
    SetValue(kIdProtected, YesNo(p.m_bNeedsPassword));
    SetValue(kIdPbSetPassword, p.m_bNeedsPassword ? L"Edit..." : L"Set password...");
    SetValue(kIdSource, p.m_ServerName);
    SetValue(kIdRootFolder, p.m_Root);
    SetValue(kIdAppId, AppIdText(p.m_ui64Identifier));
    SetValue(kIdClientApp, p.m_Application);
    SetValue(kIdClientVersion, VersionText(p.m_AppVersion));
    SetValue(kIdModuleVersion, VersionText(p.m_ClientVersion));
    SetValue(kIdArchiveVersion, VersionText(p.m_ArchiveVersion));
    SetValue(kIdServerVersion, VersionText(p.m_ServerVersion));
    // Has to come before HideAlwaysHidden, because it shows every control, including those that
    // must stay hidden; in the other order they would appear.
    ShowDetails(true);
    HideAlwaysHidden();
}

void CVArchivesViewDetails::ShowDetails(bool show)
{
    if (!GetSafeHwnd())
        return;
    const int command = show ? SW_SHOW : SW_HIDE;
    for (CLabel& label : m_labels)
        label.ShowWindow(command);
    for (CStatic& value : m_values)
        value.ShowWindow(command);
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_edComment, &m_cbReadOnly, &m_pbSave, &m_pbCompress, &m_pbSetPassword})
        control->ShowWindow(command);
}

// Works from ids, so labels, values and buttons can stand in the same list. Any later
// ShowDetails(true) brings these controls back and needs this call after it.
void CVArchivesViewDetails::HideAlwaysHidden()
{
    for (UINT id : kAlwaysHidden) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->ShowWindow(SW_HIDE);
    }
}

std::wstring CVArchivesViewDetails::SizeText(std::uint64_t bytes)
{
    return KezArchiveTexts::SizeText(bytes);
}

// Both flags give "Yes (Intern + Extern)", internal alone "Yes (Intern)", external alone "Yes
// (Extern)" and neither "No".
std::wstring CVArchivesViewDetails::QuickInfoText(bool internal, bool external)
{
    if (!internal && !external)
        return L"No";
    std::wstring text = L"Yes (";
    if (internal)
        text += L"Intern";
    if (internal && external)
        text += L" + ";
    if (external)
        text += L"Extern";
    return text + L")";
}

std::wstring CVArchivesViewDetails::AppIdText(std::uint64_t identifier)
{
    return KezArchiveTexts::AppIdText(identifier, /*withHalves=*/false);
}

std::wstring CVArchivesViewDetails::DateText(std::int64_t seconds)
{
    return KezArchiveTexts::DateText(seconds);
}
