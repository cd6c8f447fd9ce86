#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowSortColumn.h"
#include "gui/controls/VListCtrlSortKey.h"

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

// One stable sort of rows by resolved keys, in two halves: Prepare reads the rows' values
// (where the rows live, under their lock), Order puts them in order. When every key's column
// gives precomputed keys, Order reads those keys alone and no row, so it may run on any thread
// while the rows stay with their owner.
class CVListCtrlSortJob
{
public:
    // Takes the rows (rows is left empty) and reads their values. With keysOnly it takes
    // nothing and answers false unless every key's column gives precomputed keys.
    bool Prepare(std::vector<CRowForVListCtrl*>& rows, const std::vector<SVListCtrlResolvedSortKey>& keys,
                 bool keysOnly);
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
    std::vector<SEntry> m_vecEntries;
    bool m_bAllBuilt = false;
};

// A list's sort of its sorted range on a thread of its own (CVListCtrl::StartBackgroundSort):
// the job, the row store's stamp and fixed top rows when it was prepared, and the thread.
struct SVListCtrlBackgroundSort
{
    CVListCtrlSortJob job;
    std::uint64_t stamp = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::thread thread;
};
