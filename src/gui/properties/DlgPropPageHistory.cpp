/*
 * Shows the history of the first row's file in a sorted, read-only list. The dialog set-up creates
 * and anchors the controls, and the first activation defines the columns before it opens the file
 * on the server and adds one row for each entry. Later activations refresh just the header. The
 * list keeps the rows it accepts; a refused row is deleted here.
 */
#include "gui/properties/DlgPropPageHistory.h"

#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/PropertyPageMakers.h"

#include <vector>

CDlgPropPageHistory::CDlgPropPageHistory(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'H', IDD, L"&History", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
}

CDlgPropPageHistory::~CDlgPropPageHistory() = default;

BOOL CDlgPropPageHistory::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    // The controls must exist before the anchors below refer to them by id.
    kez::properties::CreateHistoryControls(*this, m_header, m_stLine, IDC_ST_LINE, SS_BLACKFRAME, m_listHistory,
                                           IDC_LC_HISTORY);
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);

    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(IDC_ST_LINE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LC_HISTORY, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = &m_listHistory;
    return TRUE;
}

BOOL CDlgPropPageHistory::OnSetActive()
{
    const bool first = m_bFirstActivation;
    // Cleared before anything can fail, so the list is set up and read at most once in the page's
    // life.
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return TRUE;
    ShowHeader(m_header, first);
    if (!first)
        return TRUE;
    if (!GetConnectedServer())
        return TRUE;
    m_listHistory.SetExtendedStyle(m_listHistory.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_listHistory.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // Columns come before the rows, whose user ids need the texter defined there to appear as
    // names.
    DefineColumns();
    FillHistory();
    return TRUE;
}

void CDlgPropPageHistory::DefineColumns()
{
    const CRowFiles* row = GetFirstRow();
    unsigned short serverId = row ? row->GetServerIndex() : 0;
    // The index 255 is treated like a missing row: user names are then looked up with id 0.
    if (serverId == 255)
        serverId = 0;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(
        ADTexterDataLocaleDateTime(true, false, false, L" ", L"", L"", true, true, true));
    const ADTexter<unsigned short, ADTexterDataUserNameFromId> userTexter{ADTexterDataUserNameFromId(serverId)};
    // Sorting the user column needs its own comparison with the same server id, because the rows
    // hold ids while the user sees names.
    const ADLesser<unsigned short, ADLesserDataUserNameFromId> userLesser{ADLesserDataUserNameFromId(serverId)};
    kez::properties::SetUpHistoryColumns(m_listHistory, dateTexter, userTexter, userLesser, false, true);
}

void CDlgPropPageHistory::FillHistory()
{
    CKezDbServer* server = GetConnectedServer();
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return;
    CWaitCursor wait;
    CVDBFile file(server);
    // Open returns 0 on success. A failure leaves before the list's redraw is switched off, so no
    // path ends with a frozen list.
    if (file.Open(row->GetUUID(), CVDBFile::eOpenRead, -1, nullptr, 0) != 0) {
        ShowAppMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(), L"",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    m_listHistory.SetRedraw(FALSE);
    std::vector<CVHistoryEntry> history;
    file.GetHistory(history);
    for (const CVHistoryEntry& entry : history) {
        CRowForVListCtrl* item = kez::properties::NewHistoryRow(entry);
        // The user id is cut to 16 bits to fit the column's type, which must match the texter and
        // the comparison from DefineColumns. 0x10005 would become 5.
        item->AddColumn<unsigned short>(eColUser, static_cast<unsigned short>(entry.GetUserId() & 0xFFFF));
        if (!m_listHistory.InsertRow(item, false)) {
            delete item;
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        }
    }
    // The control is told the row count without repainting; the single repaint comes at the end,
    // after sorting and sizing.
    if (m_listHistory.GetSafeHwnd())
        m_listHistory.SetItemCountEx(static_cast<int>(m_listHistory.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_listHistory.Sort(false);
    m_listHistory.AutoSizeColumns();
    m_listHistory.SetRedraw(TRUE);
    m_listHistory.Invalidate();
}

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageHistory(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageHistory(pSheet);
}

} // namespace kez::properties
