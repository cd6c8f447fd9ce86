/*
 * Shows the history entries of the sheet's properties record as rows of a list. OnInitDialog
 * creates the controls, the first activation sets up the columns, and only then can
 * OnFilePropertiesArrived add the rows. That method is tried from both the first activation and
 * OnFileProperties, so the list fills whichever of showing and record comes last. Two flags, one
 * for the first activation and one for the filled list, keep columns and rows from being made
 * twice.
 */
#include "gui/archiveprops/PropPageArchiveFileHistory.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ArchiveFileProp.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/properties/PropPageCommon.h"

CVPropPageArchiveFileHistory::CVPropPageArchiveFileHistory(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'H', IDD, L"&History", kTreeIcon)
{
}

CVPropPageArchiveFileHistory::~CVPropPageArchiveFileHistory() = default;

BOOL CVPropPageArchiveFileHistory::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    kez::properties::CreateHistoryControls(*this, m_header, m_stLine, IDC_ST_LINE, SS_ETCHEDHORZ, m_listHistory,
                                           IDC_LC_HISTORY);
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    m_pWndLastFocus = &m_listHistory;
    SetUpLayout();
    return TRUE;
}

BOOL CVPropPageArchiveFileHistory::OnSetActive()
{
    // The flag is cleared before the fill below, since OnFilePropertiesArrived refuses to work
    // while it is still set.
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed() || !m_listHistory.GetSafeHwnd())
        return TRUE;
    ShowArchiveHeader(m_header, first);
    if (!first)
        return TRUE;
    m_listHistory.SetExtendedStyle(m_listHistory.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_listHistory.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(
        ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, false, false));
    kez::properties::SetUpHistoryColumns(m_listHistory, dateTexter, KezAD::GetPlainTexter(), KezAD::GetPlainLesser(),
                                         true, false);
    OnFilePropertiesArrived();
    return TRUE;
}

void CVPropPageArchiveFileHistory::OnFileProperties()
{
    OnFilePropertiesArrived();
}

bool CVPropPageArchiveFileHistory::OnFilePropertiesArrived()
{
    // The columns come with the first activation, which fills the list then.
    if (!CanFill() || !m_listHistory.GetSafeHwnd() || m_bFirstActivation || m_bFilled)
        return false;
    // The loop appends without emptying the list, so a second pass would show each entry twice.
    m_bFilled = true;
    const SArchiveFileProp& prop = GetArchiveSheet().GetFileProp();
    m_listHistory.SetRedraw(FALSE);
    for (const CVHistoryEntry& entry : prop.m_vecHistory) {
        CRowForVListCtrl* row = kez::properties::NewHistoryRow(entry);
        // An entry whose user id has no match in the record's user table shows the id as a number
        // instead of a name.
        const CAUser* user = prop.m_Users.GetUser(entry.GetUserId());
        row->AddColumn<std::wstring>(kez::properties::eHistoryUser,
                                     user ? kez::utils::FromUtf8(user->Name())
                                          : KezUtilities::FormatNumber(static_cast<std::uint64_t>(entry.GetUserId())));
        // A row the list does not take still belongs to this method and must be deleted here.
        if (!m_listHistory.InsertRow(row, false))
            delete row;
    }
    m_listHistory.SetItemCountEx(static_cast<int>(m_listHistory.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_listHistory.Sort(false);
    m_listHistory.AutoSizeColumns();
    m_listHistory.SetRedraw(TRUE);
    m_listHistory.Invalidate();
    SetUpLayout();
    return true;
}

// Runs once at start and again after the fill, so it drops the old anchors before setting new
// ones. The line grows with the page's width, the list with both width and height.
void CVPropPageArchiveFileHistory::SetUpLayout()
{
    RemoveAllAnchors();
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(IDC_ST_LINE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LC_HISTORY, TOP_LEFT, BOTTOM_RIGHT);
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageHistory(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileHistory(sheet);
}

} // namespace kez::archiveprops
