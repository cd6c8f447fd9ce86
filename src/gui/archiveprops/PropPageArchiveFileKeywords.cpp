/*
 * Lists the keywords of the sheet's properties record and shows how many rows the list holds.
 * OnInitDialog builds the controls and tries a first fill; OnFileProperties runs the same fill
 * when the record comes later. The columns are set up only on the first activation, so rows may be
 * in the list before it has columns, and the activation sorts them again. A refill replaces the
 * old rows, and OnDestroy drops them before the window goes.
 */
#include "gui/archiveprops/PropPageArchiveFileKeywords.h"

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/properties/PropPageCommon.h"

namespace {

constexpr int kPageWidthDlu = 298;
constexpr int kPageHeightDlu = 313;

// Position and size are dialog units, turned into pixels here, and the page becomes the control's
// parent.
bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y, int cx,
              int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveFileKeywords, CVPropPageArchiveFileBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVPropPageArchiveFileKeywords::CVPropPageArchiveFileKeywords(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'K', IDD, L"&Keywords", kTreeIcon)
{
}

CVPropPageArchiveFileKeywords::~CVPropPageArchiveFileKeywords() = default;

BOOL CVPropPageArchiveFileKeywords::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    m_header.Create(*this, kPageWidthDlu);
    const int top = SPropPageHeader::kHeightDlu;
    CreateAt(m_stSeparator, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, top, kPageWidthDlu - 14, 1);
    CreateAt(m_stKeywords, *this, L"Static", L"Keywords:", SS_LEFT, IDC_ST_KEYWORDS, 7, top + 6, 38, 8);
    CreateAt(m_stCount, *this, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_COUNT, 46, top + 6, 66, 8);
    // The height leaves a margin of 7 units at the bottom: the list starts at top + 18 and is 313
    // - top - 25 high, so it ends at 306 whatever the header's height. With LVS_OWNERDATA the
    // control stores no item texts, so it has to be told the row count after a fill.
    m_lcKeywords.Create(L"ListView", nullptr,
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                        ::DialogUnitsToPixels(7, top + 18, kPageWidthDlu - 14, kPageHeightDlu - top - 25), this,
                        IDC_LC_KEYWORDS);
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    OnFilePropertiesArrived();
    SetUpLayout();
    m_pWndLastFocus = &m_lcKeywords;
    return TRUE;
}

BOOL CVPropPageArchiveFileKeywords::OnSetActive()
{
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed() || !m_lcKeywords.GetSafeHwnd())
        return TRUE;
    ShowArchiveHeader(m_header, first);
    SetUpLayout();
    if (!first)
        return TRUE;
    m_stKeywords.SetTextColor(kPropLabelColor, m_stKeywords.GetSafeHwnd() != nullptr);
    kez::properties::PrepareKeywordsList(m_lcKeywords);
    // Rows the record gave before the columns were there.
    m_lcKeywords.Sort(false);
    return TRUE;
}

void CVPropPageArchiveFileKeywords::OnFileProperties()
{
    OnFilePropertiesArrived();
}

bool CVPropPageArchiveFileKeywords::OnFilePropertiesArrived()
{
    if (!CanFill() || !m_lcKeywords.GetSafeHwnd())
        return false;
    // The old rows go first, so this can run again for a new record without doubling them.
    m_lcKeywords.DeleteAllRows(false, true);
    for (const SArchiveKeyword& keyword : GetArchiveSheet().GetFileProp().m_vecKeywords) {
        auto* row = new CRowKeyword(static_cast<unsigned short>(keyword.m_uiId));
        row->InsertKeyword(kez::utils::FromUtf8(keyword.m_Name));
        // A keyword listed twice would break the one row per id the list keeps.
        if (!m_lcKeywords.AddRow(row, false))
            delete row;
    }
    m_lcKeywords.SetItemCountEx(static_cast<int>(m_lcKeywords.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_lcKeywords.Sort(false);
    m_lcKeywords.SetRedraw(TRUE);
    m_lcKeywords.Invalidate();
    // The number comes from the list and not from the record: five keywords with one refused as a
    // repeat show 4.
    KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(m_lcKeywords.GetRowCount()), &m_stCount);
    return true;
}

void CVPropPageArchiveFileKeywords::SetUpLayout()
{
    RemoveAllAnchors();
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(IDC_ST_KEYWORDS, TOP_LEFT);
    for (UINT id : {static_cast<UINT>(IDC_ST_SEPARATOR), static_cast<UINT>(IDC_ST_COUNT)})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LC_KEYWORDS, TOP_LEFT, BOTTOM_RIGHT);
}

void CVPropPageArchiveFileKeywords::OnDestroy()
{
    // WM_DESTROY reaches the page while its child windows still exist, so the list can still be
    // emptied here.
    m_lcKeywords.DeleteAllRows(false, false);
    CDlgPropertyPageBase::OnDestroy();
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageKeywords(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileKeywords(sheet);
}

} // namespace kez::archiveprops
