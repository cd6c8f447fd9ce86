#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowSortColumn.h"
#include "base/platform/win/WinTypes.h"
#include "gui/controls/VListCtrlSortKey.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

// One stable sort of rows by resolved keys, in two halves: the rows' values are read (where
// the rows live, under their lock), then Order puts them in order. When every key's column
// gives precomputed keys, Order reads those keys alone and no row, so it may run on any thread
// while the rows stay with their owner.
class CVListCtrlSortJob
{
public:
    // Takes the rows (rows is left empty) and reads their values. With keysOnly it takes
    // nothing and answers false unless every key's column gives precomputed keys.
    bool Prepare(std::vector<CRowForVListCtrl*>& rows, const std::vector<SVListCtrlResolvedSortKey>& keys,
                 bool keysOnly);
    // Prepare with keysOnly in steps, so that the rows' thread stays free between them: Begin
    // takes the rows, each Step reads the next rows' values into keys for about budget.
    enum class EStep
    {
        eMore,
        eDone,
        eNoKeys,
    };
    bool BeginKeys(std::vector<CRowForVListCtrl*>& rows, const std::vector<SVListCtrlResolvedSortKey>& keys);
    EStep StepKeys(std::chrono::steady_clock::duration budget);
    void Order();
    // The rows, in order once Order ran.
    std::vector<CRowForVListCtrl*>& Rows() { return m_vecRows; }

private:
    // A row with its position among the rows sorted, and the first key's precomputed key kept
    // in the entry, since most comparisons are decided by the first key.
    struct SEntry
    {
        CRowSortColumn::SKey first;
        std::size_t index;
        CRowForVListCtrl* row;
    };

    std::vector<CRowForVListCtrl*> m_vecRows;
    std::vector<SVListCtrlResolvedSortKey> m_vecKeys;
    std::vector<const KezAD::ADBase*> m_vecValues;
    std::vector<CRowSortColumn> m_vecColumns;
    // The rows whose values are read into keys so far (BeginKeys, StepKeys).
    std::size_t m_nRead = 0;
};

// A list's sort of its sorted range (CVListCtrl::StartBackgroundSort): the job, the row
// store's stamp and fixed top rows when it began, where it stands, and the ordering thread.
struct SVListCtrlBackgroundSort
{
    CVListCtrlSortJob job;
    std::uint64_t stamp = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    // Where the steps post; the thread's end is posted there too.
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool ordering = false;
    std::atomic<bool> ordered{false};
    std::thread thread;
};
