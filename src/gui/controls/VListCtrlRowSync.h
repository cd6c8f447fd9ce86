#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class CVListCtrl;
class CRowForVListCtrl;

// Brings a list in line with rows made elsewhere, by key, in steps of bounded length on
// the list's thread. Afterwards the list holds one row per given row, in the given order:
// a row whose key it held already stays (its values updated from the given row, its
// selection kept), the other given rows enter, and the list's rows whose keys are not
// given go. A change of the list's rows between two steps starts the matching again.
class CVListCtrlRowSync
{
public:
    struct SEntry
    {
        std::wstring key;
        CRowForVListCtrl* row = nullptr;
    };

    // Takes the rows; their keys are distinct.
    CVListCtrlRowSync(CVListCtrl& list, std::vector<SEntry> entries);
    // Deletes the given rows that did not enter the list; waits for the thread that does.
    ~CVListCtrlRowSync();
    CVListCtrlRowSync(const CVListCtrlRowSync&) = delete;
    CVListCtrlRowSync& operator=(const CVListCtrlRowSync&) = delete;

    // Works until the budget is spent; true once everything is done.
    bool Step(std::chrono::microseconds budget);
    bool IsDone() const { return m_ePhase == EPhase::eDone; }
    // Whether the list holds the given rows; what is left is giving back memory, which
    // needs no more steps when a thread of its own does it.
    bool IsInLine() const
    {
        return m_ePhase == EPhase::eDone || (m_ePhase == EPhase::eRelease && m_releaser.joinable());
    }
    std::size_t GetSteps() const { return m_nSteps; }
    // The longest step so far, in seconds.
    double GetLongestStep() const { return m_dLongestStep; }

private:
    enum class EPhase
    {
        eMatch,
        eMark,
        eMissing,
        eOrder,
        eSwap,
        eRelease,
        eDone,
    };

    void Restart();
    void Swap();
    // The given rows that did not enter go on a thread of their own: their memory came
    // from another thread, and giving much of it back can take long. Without a thread
    // they go here, step by step.
    void StartReleaser();
    void Release(const std::function<bool()>& spent);

    CVListCtrl& m_list;
    std::vector<SEntry> m_vecEntries;
    // The list's row for each entry, null while the entry's own row is to enter.
    std::vector<CRowForVListCtrl*> m_vecOrder;
    std::size_t m_nKept = 0;
    // Only when some of the list's rows are to go: the rows kept, and those going.
    std::unordered_set<const CRowForVListCtrl*> m_setKept;
    std::vector<CRowForVListCtrl*> m_vecMissing;
    // The rows in their new order, made ahead of the swap; nulls where rows enter.
    std::deque<CRowForVListCtrl*> m_dequeNext;
    std::vector<std::size_t> m_vecEntering;
    std::thread m_releaser;
    std::atomic<bool> m_bReleased{false};
    EPhase m_ePhase = EPhase::eMatch;
    std::size_t m_nNext = 0;
    std::uint64_t m_ui64Stamp = 0;
    std::size_t m_nSteps = 0;
    double m_dLongestStep = 0;
};
