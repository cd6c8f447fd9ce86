// While a run goes on, the controls that change with every file (the three result lists, the
// count, time and average labels and the progress rows) take their new texts, rows and
// positions at once but are painted by a timer, not after every message of the load balancer;
// the idle update of the dialog's controls follows the same timer.

#include "gui/import/DlgImport.h"

#include <vector>

namespace ids = kez::import::ids;

namespace {

constexpr UINT_PTR kRunDisplayTimer = 5801;
constexpr UINT kRunDisplayMs = 200;

const std::vector<int>& RunDisplayIds()
{
    static const std::vector<int> list = [] {
        std::vector<int> out = {ids::IDC_LC_CORRUPT,       ids::IDC_LC_PROCESSED,        ids::IDC_LC_IMPORTED,
                                ids::IDC_ST_CORRUPT_COUNT, ids::IDC_ST_PROCESSED_COUNT,  ids::IDC_ST_IMPORTED_COUNT,
                                ids::IDC_ST_STARTED,       ids::IDC_ST_RUNNING_SINCE,    ids::IDC_ST_TIME_LEFT,
                                ids::IDC_ST_FINISHED,      ids::IDC_ST_AVERAGE_DURATION, ids::IDC_ST_AVERAGE_SIZE};
        for (const ids::SProgressRowIds& row : ids::kAnalyzeRows)
            out.insert(out.end(), {row.bar, row.actual, row.percent, row.total});
        for (const ids::SProgressRowIds& row : ids::kImportRows)
            out.insert(out.end(), {row.bar, row.actual, row.percent, row.total});
        return out;
    }();
    return list;
}

} // namespace

void CDlgImport::HoldRunDisplay(bool hold)
{
    if (hold == m_bRunDisplayHeld || GetSafeHwnd() == nullptr)
        return;
    m_bRunDisplayHeld = hold;
    for (const int id : RunDisplayIds()) {
        if (CWnd* control = GetDlgItem(id)) {
            control->SetRedraw(hold ? FALSE : TRUE);
            if (!hold)
                control->Invalidate();
        }
    }
    if (hold)
        SetTimer(kRunDisplayTimer, kRunDisplayMs, nullptr);
    else
        KillTimer(kRunDisplayTimer);
}

void CDlgImport::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRunDisplayTimer || !m_bRunDisplayHeld)
        return;
    for (const int id : RunDisplayIds()) {
        if (CWnd* control = GetDlgItem(id)) {
            control->SetRedraw(TRUE);
            control->UpdateWindow();
            control->SetRedraw(FALSE);
        }
    }
    UpdateDialogControls(this, FALSE);
}
