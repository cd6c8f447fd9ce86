#include "gui/controls/VListCtrlRowSync.h"

#include "gui/controls/VListCtrl.h"

#include <algorithm>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

// The clock is read once per this many rows.
constexpr std::size_t kRowsPerClockRead = 256;

} // namespace

CVListCtrlRowSync::CVListCtrlRowSync(CVListCtrl& list, std::vector<SEntry> entries)
    : m_list(list), m_vecEntries(std::move(entries))
{
    Restart();
}

CVListCtrlRowSync::~CVListCtrlRowSync()
{
    for (SEntry& entry : m_vecEntries)
        delete entry.row;
}

void CVListCtrlRowSync::Restart()
{
    m_ePhase = EPhase::eMatch;
    m_nNext = 0;
    m_vecOrder.assign(m_vecEntries.size(), nullptr);
    m_setKept.clear();
    m_vecMissing.clear();
    m_ui64Stamp = m_list.GetRowsStamp();
}

bool CVListCtrlRowSync::Step(std::chrono::microseconds budget)
{
    if (m_ePhase == EPhase::eDone)
        return true;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + budget;
    // Rows that entered or left meanwhile make the matching so far stale.
    if (m_ePhase != EPhase::eRelease && m_list.GetRowsStamp() != m_ui64Stamp)
        Restart();
    // The swap takes a step of its own once the steps before it spent their budget.
    const bool swapDue = m_ePhase == EPhase::eSwap;
    const auto spent = [&](std::size_t done) { return done % kRowsPerClockRead == 0 && Clock::now() >= deadline; };

    if (m_ePhase == EPhase::eMatch) {
        const bool unique = m_list.GetUniqueKeyMode() == CVListCtrl::eKeyModeUnique;
        for (std::size_t done = 1; m_nNext < m_vecEntries.size(); ++m_nNext, ++done) {
            if (spent(done))
                break;
            const SEntry& entry = m_vecEntries[m_nNext];
            if (!entry.row)
                continue;
            CRowForVListCtrl* existing = unique ? m_list.FindRowByKey(entry.key) : m_list.FindMatchingRow(*entry.row);
            if (existing && m_setKept.insert(existing).second) {
                existing->UpdateFrom(*entry.row, false);
                m_vecOrder[m_nNext] = existing;
            }
        }
        if (m_nNext == m_vecEntries.size()) {
            m_nNext = 0;
            m_ePhase = m_setKept.size() == m_list.m_dequeRows.size() ? EPhase::eSwap : EPhase::eMissing;
        }
    }
    if (m_ePhase == EPhase::eMissing) {
        const CVListCtrl::Rows& rows = m_list.m_dequeRows;
        for (std::size_t done = 1; m_nNext < rows.size(); ++m_nNext, ++done) {
            if (spent(done))
                break;
            if (m_setKept.count(rows[m_nNext]) == 0)
                m_vecMissing.push_back(rows[m_nNext]);
        }
        if (m_nNext == rows.size())
            m_ePhase = EPhase::eSwap;
    }
    if (m_ePhase == EPhase::eSwap && (swapDue || Clock::now() < deadline)) {
        Swap();
        m_nNext = 0;
        m_ePhase = EPhase::eRelease;
    }
    if (m_ePhase == EPhase::eRelease) {
        // The given rows of kept keys go; the list never saw them.
        for (std::size_t done = 1; m_nNext < m_vecEntries.size(); ++m_nNext, ++done) {
            if (spent(done))
                break;
            delete m_vecEntries[m_nNext].row;
            m_vecEntries[m_nNext].row = nullptr;
        }
        if (m_nNext == m_vecEntries.size()) {
            m_vecEntries.clear();
            m_vecOrder.clear();
            m_setKept.clear();
            m_ePhase = EPhase::eDone;
        }
    }
    ++m_nSteps;
    m_dLongestStep = std::max(m_dLongestStep, std::chrono::duration<double>(Clock::now() - start).count());
    return m_ePhase == EPhase::eDone;
}

void CVListCtrlRowSync::Swap()
{
    CVListCtrl& list = m_list;
    // The selection and the focus stay with their rows, wherever these move.
    const int focusedItem = list.GetNextItem(-1, LVNI_FOCUSED);
    const CRowForVListCtrl* focused =
        list.GetRowAt(focusedItem >= 0 ? static_cast<std::uint64_t>(focusedItem) : list.m_dequeRows.size());
    std::set<const CRowForVListCtrl*> selection;
    if (list.GetSelectedCount() > 0)
        list.RememberSelection(selection);
    const std::uint32_t checkedBefore = list.m_uiCheckedCount;
    const bool unique = list.m_uiKeyMode == CVListCtrl::eKeyModeUnique;
    for (const CRowForVListCtrl* row : m_vecMissing) {
        if (unique)
            list.m_mapKeys.Erase(row);
        if (row->IsChecked() && list.m_uiCheckedCount > 0)
            --list.m_uiCheckedCount;
        selection.erase(row);
        if (row == focused)
            focused = nullptr;
    }

    std::vector<CRowForVListCtrl*> entering;
    for (std::size_t k = 0; k < m_vecOrder.size(); ++k)
        if (!m_vecOrder[k] && m_vecEntries[k].row)
            entering.push_back(m_vecEntries[k].row);
    const std::vector<std::uint8_t> entered = list.EnterKeys(entering);

    CVListCtrl::Rows rows;
    std::size_t next = 0;
    for (std::size_t k = 0; k < m_vecOrder.size(); ++k) {
        if (m_vecOrder[k]) {
            rows.push_back(m_vecOrder[k]);
            continue;
        }
        CRowForVListCtrl*& row = m_vecEntries[k].row;
        if (!row)
            continue;
        // A row the key map refused stays with the entries and goes with them.
        if (entered[next++]) {
            rows.push_back(row);
            if (row->IsChecked())
                ++list.m_uiCheckedCount;
            row = nullptr;
        }
    }
    {
        const std::lock_guard<std::recursive_mutex> lock(list.m_RowLock);
        list.m_dequeRows.swap(rows);
        ++list.m_ui64RowsStamp;
    }
    // The view stays where it was scrolled to.
    list.SetItemCountFromRows(false, false);
    if (list.m_bOwnsRows)
        for (CRowForVListCtrl* row : m_vecMissing)
            delete row;
    m_vecMissing.clear();
    list.RestoreSelection(selection);
    const auto at = std::find(list.m_dequeRows.begin(), list.m_dequeRows.end(), focused);
    if (focused && at != list.m_dequeRows.end())
        list.SetItemState(static_cast<int>(at - list.m_dequeRows.begin()), LVIS_FOCUSED, LVIS_FOCUSED);
    if (list.m_uiCheckedCount != checkedBefore)
        list.NotifyCheckCountChanged(CVListCtrl::kNotifyManyRows);
    list.InvalidateList();
}
