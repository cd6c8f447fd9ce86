#include "gui/controls/VListCtrlRowSync.h"

#include "gui/controls/VListCtrl.h"

#include <algorithm>
#include <set>
#include <system_error>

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
    if (m_releaser.joinable())
        m_releaser.join();
    for (SEntry& entry : m_vecEntries)
        delete entry.row;
}

void CVListCtrlRowSync::Restart()
{
    m_ePhase = EPhase::eMatch;
    m_nNext = 0;
    m_vecOrder.assign(m_vecEntries.size(), nullptr);
    m_nKept = 0;
    m_setKept.clear();
    m_vecMissing.clear();
    m_dequeNext.clear();
    m_vecEntering.clear();
    m_ui64Stamp = m_list.GetRowsStamp();
}

bool CVListCtrlRowSync::Step(std::chrono::microseconds budget)
{
    if (m_ePhase == EPhase::eDone)
        return true;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + budget;
    // Rows that entered, left or moved meanwhile make the work so far stale.
    if (m_ePhase < EPhase::eRelease && m_list.GetRowsStamp() != m_ui64Stamp)
        Restart();
    // The swap takes a step of its own once the steps before it spent their budget.
    const bool swapDue = m_ePhase == EPhase::eSwap;
    std::size_t done = 0;
    const auto spent = [&] { return ++done % kRowsPerClockRead == 0 && Clock::now() >= deadline; };
    // Runs the phase's work for the items from m_nNext to count, then moves on to next.
    const auto run = [&](EPhase phase, std::size_t count, EPhase next, const auto& work) {
        if (m_ePhase != phase)
            return;
        for (; m_nNext < count; ++m_nNext) {
            if (spent())
                return;
            work(m_nNext);
        }
        m_nNext = 0;
        m_ePhase = next;
    };

    const bool unique = m_list.GetUniqueKeyMode() == CVListCtrl::eKeyModeUnique;
    const std::size_t rows = m_list.m_dequeRows.size();
    run(EPhase::eMatch, m_vecEntries.size(), EPhase::eMark, [&](std::size_t k) {
        const SEntry& entry = m_vecEntries[k];
        if (!entry.row)
            return;
        CRowForVListCtrl* existing = unique ? m_list.FindRowByKey(entry.key) : m_list.FindMatchingRow(*entry.row);
        if (existing) {
            existing->UpdateFrom(*entry.row, false);
            m_vecOrder[k] = existing;
            ++m_nKept;
        }
    });
    // Which of the list's rows go is asked only when some do.
    if (m_ePhase == EPhase::eMark && m_nKept == rows)
        m_ePhase = EPhase::eOrder;
    run(EPhase::eMark, m_vecOrder.size(), EPhase::eMissing, [&](std::size_t k) {
        if (m_vecOrder[k])
            m_setKept.insert(m_vecOrder[k]);
    });
    run(EPhase::eMissing, rows, EPhase::eOrder, [&](std::size_t i) {
        CRowForVListCtrl* row = m_list.m_dequeRows[i];
        if (m_setKept.count(row) == 0)
            m_vecMissing.push_back(row);
    });
    run(EPhase::eOrder, m_vecOrder.size(), EPhase::eSwap, [&](std::size_t k) {
        if (!m_vecOrder[k]) {
            if (!m_vecEntries[k].row)
                return;
            m_vecEntering.push_back(k);
        }
        m_dequeNext.push_back(m_vecOrder[k]);
    });
    if (m_ePhase == EPhase::eSwap && (swapDue || Clock::now() < deadline)) {
        Swap();
        m_nNext = 0;
        m_ePhase = EPhase::eRelease;
        StartReleaser();
    }
    if (m_ePhase == EPhase::eRelease)
        Release(spent);
    ++m_nSteps;
    m_dLongestStep = std::max(m_dLongestStep, std::chrono::duration<double>(Clock::now() - start).count());
    return m_ePhase == EPhase::eDone;
}

void CVListCtrlRowSync::StartReleaser()
{
    // The thread has the entries, the order and the kept set to itself until it is done.
    try {
        m_releaser = std::thread([this] {
            for (SEntry& entry : m_vecEntries)
                delete entry.row;
            std::vector<SEntry>().swap(m_vecEntries);
            std::vector<CRowForVListCtrl*>().swap(m_vecOrder);
            std::unordered_set<const CRowForVListCtrl*>().swap(m_setKept);
            m_bReleased.store(true);
        });
    } catch (const std::system_error&) {
        // No thread: the rows go step by step on this one.
    }
}

void CVListCtrlRowSync::Release(const std::function<bool()>& spent)
{
    if (m_releaser.joinable()) {
        if (!m_bReleased.load())
            return;
        m_releaser.join();
        m_ePhase = EPhase::eDone;
        return;
    }
    for (; m_nNext < m_vecEntries.size(); ++m_nNext) {
        if (spent())
            return;
        delete m_vecEntries[m_nNext].row;
        m_vecEntries[m_nNext].row = nullptr;
    }
    m_vecEntries.clear();
    m_setKept.clear();
    std::vector<CRowForVListCtrl*>().swap(m_vecOrder);
    m_ePhase = EPhase::eDone;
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
    entering.reserve(m_vecEntering.size());
    for (std::size_t k : m_vecEntering)
        entering.push_back(m_vecEntries[k].row);
    const std::vector<std::uint8_t> entered = list.EnterKeys(entering);
    bool refused = false;
    std::size_t position = 0;
    for (std::size_t i = 0; i < m_vecEntering.size(); ++i, ++position) {
        // The entering rows' places, in order, are the nulls of the new order.
        while (m_dequeNext[position])
            ++position;
        CRowForVListCtrl*& row = m_vecEntries[m_vecEntering[i]].row;
        // A row the key map refused stays with the entries and goes with them.
        if (!entered[i]) {
            refused = true;
            continue;
        }
        m_dequeNext[position] = row;
        if (row->IsChecked())
            ++list.m_uiCheckedCount;
        row = nullptr;
    }
    if (refused)
        m_dequeNext.erase(std::remove(m_dequeNext.begin(), m_dequeNext.end(), nullptr), m_dequeNext.end());
    {
        const std::lock_guard<std::recursive_mutex> lock(list.m_RowLock);
        list.m_dequeRows.swap(m_dequeNext);
        ++list.m_ui64RowsStamp;
    }
    // The view stays where it was scrolled to.
    list.SetItemCountFromRows(false, false);
    if (list.m_bOwnsRows)
        for (CRowForVListCtrl* row : m_vecMissing)
            delete row;
    m_vecMissing.clear();
    list.RestoreSelection(selection);
    if (focused) {
        const auto at = std::find(list.m_dequeRows.begin(), list.m_dequeRows.end(), focused);
        if (at != list.m_dequeRows.end())
            list.SetItemState(static_cast<int>(at - list.m_dequeRows.begin()), LVIS_FOCUSED, LVIS_FOCUSED);
    }
    if (list.m_uiCheckedCount != checkedBefore)
        list.NotifyCheckCountChanged(CVListCtrl::kNotifyManyRows);
    list.InvalidateList();
    // The old order, pointers only.
    std::deque<CRowForVListCtrl*>().swap(m_dequeNext);
}
