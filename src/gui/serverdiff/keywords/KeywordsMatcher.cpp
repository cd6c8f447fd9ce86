/*
 * Pairs the keywords of two sides by id and turns the pairs into difference rows. AddKeyword parks
 * the first side's values in m_pending; when the other side delivers the same id, the pair is
 * compared, removed and, if the options want it, passed to the sink. What is left after both sides
 * were read exists on one side only, and CompareKeywords reports and empties it. The map owns its
 * rows until they are removed, and the sink takes over each row it receives.
 */
#include "gui/serverdiff/keywords/KeywordsMatcher.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/DifferenceHighlight.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"

#include <memory>

namespace kez::serverdiff {

namespace {

// Puts both sides' values into the row and sets differs on a mismatch; it never resets it, so one
// flag collects the result over several columns. If the other side has no value, only this side's
// is added and differs stays as it was.
template <class T>
void CompareValue(CRowColorable& row, const CRow& other, std::uint32_t column, std::uint32_t thisOffset,
                  std::uint32_t otherOffset, const T& mine, bool& differs)
{
    const AD<T>* theirs = other.GetColumnHolder<T>(column);
    if (!theirs || !theirs->Get()) {
        row.AddColumn<T>(thisOffset + column, mine);
        return;
    }
    row.AddColumn<T>(otherOffset + column, *theirs->Get());
    if (!(*theirs->Get() == mine)) {
        HighlightDifference(row, thisOffset + column);
        HighlightDifference(row, otherOffset + column);
        differs = true;
    }
    row.AddColumn<T>(thisOffset + column, mine);
}

} // namespace

CKeywordsMatcher::~CKeywordsMatcher()
{
    Clear();
}

void CKeywordsMatcher::Clear()
{
    for (auto& entry : m_pending) {
        delete entry.second.first;
        delete entry.second.second;
    }
    m_pending.clear();
}

// With locked set the call takes m_lock; without it the caller must rule out concurrent use of
// m_pending. False is returned only when a row cannot be allocated.
bool CKeywordsMatcher::AddKeyword(std::uint16_t id, const std::wstring& name, unsigned long count, bool isLeft,
                                  bool locked, const RowSink& sink)
{
    if (!locked)
        return AddKeywordLocked(id, name, count, isLeft, sink);
    CVLightLockGuard guard(m_lock);
    return AddKeywordLocked(id, name, count, isLeft, sink);
}

bool CKeywordsMatcher::AddKeywordLocked(std::uint16_t id, const std::wstring& name, unsigned long count, bool isLeft,
                                        const RowSink& sink)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        auto* row = new (std::nothrow) CRow();
        if (!row)
            return false;
        row->AddColumn<std::wstring>(kColName, name);
        row->AddColumn<unsigned long>(kColCount, count);
        // The side decides the slot, left first and right second, and exactly one of the two is
        // filled.
        m_pending.emplace(id, isLeft ? Pending::mapped_type(row, nullptr) : Pending::mapped_type(nullptr, row));
        return true;
    }
    CRow* own = isLeft ? it->second.first : it->second.second;
    CRow* other = isLeft ? it->second.second : it->second.first;
    if (own || !other) {
        // The same id twice from one side: the first stays, the second is dropped.
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return true;
    }
    std::unique_ptr<CRowColorable> row;
    // With showOnlyMissing a complete pair yields no row, but it is still removed below so that
    // CompareKeywords does not take it for missing.
    if (!m_options.showOnlyMissing)
        row.reset(BuildComparisonRow(id, name, count, *other, !isLeft));
    delete other;
    m_pending.erase(it);
    if (row && sink)
        sink(row.release());
    return true;
}

CRowColorable* CKeywordsMatcher::BuildComparisonRow(std::uint16_t id, const std::wstring& name, unsigned long count,
                                                    const CRow& other, bool otherIsLeft) const
{
    const std::uint32_t thisOffset = otherIsLeft ? kRightColumnOffset : 0;
    const std::uint32_t otherOffset = otherIsLeft ? 0 : kRightColumnOffset;
    auto row = std::make_unique<CRowColorable>();
    bool differs = false;
    CompareValue<std::wstring>(*row, other, kColName, thisOffset, otherOffset, name, differs);
    CompareValue<unsigned long>(*row, other, kColCount, thisOffset, otherOffset, count, differs);
    // Keeps differing pairs when showDifferences is set and equal pairs when it is not. For
    // example, counts 3 and 5 under one name set differs, so the row survives only with
    // showDifferences.
    if (m_options.showDifferences != differs)
        return nullptr;
    row->AddColumn<unsigned short>(kKeyColumn, id);
    return row.release();
}

// Walks m_pending without taking the lock, so no AddKeyword may run at the same time.
void CKeywordsMatcher::CompareKeywords(const StopTest& stop, const RowSink& sink, const Progress& progress)
{
    const std::uint64_t total = m_pending.size();
    const std::wstring totalText = GroupedNumber(total);
    if (progress)
        progress(true, static_cast<std::uint32_t>(total), L"Comparing " + totalText + L" items");
    std::uint64_t done = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // A stop leaves the remaining entries in the map, where Clear or the destructor frees
        // them, and skips the final progress call.
        if (stop && stop())
            return;
        CRow* left = it->second.first;
        CRow* right = it->second.second;
        // Without showDifferences the leftovers produce no rows, yet they are still freed and
        // counted.
        if (m_options.showDifferences && (left || right)) {
            auto row = std::make_unique<CRowColorable>();
            const CRow* present = left ? left : right;
            const std::uint32_t offset = left ? 0 : kRightColumnOffset;
            for (const auto& [columnId, value] : *present)
                if (value)
                    row->AddHolder(columnId + offset, *value);
            // The highlight goes to the name column of the side that lacks the keyword: a
            // left-only entry marks kRightColumnOffset + kColName.
            HighlightDifference(*row, left ? kRightColumnOffset + kColName : kColName);
            row->AddColumn<unsigned short>(kKeyColumn, it->first);
            if (sink)
                sink(row.release());
        }
        delete left;
        delete right;
        it = m_pending.erase(it);
        ++done;
        if (done % 100 == 0 && progress)
            progress(false, static_cast<std::uint32_t>(done), GroupedNumber(done) + L" of " + totalText);
    }
    // Reports the end state for totals that are no multiple of 100: 250 entries give 100, 200 and
    // finally 250.
    if (progress)
        progress(false, static_cast<std::uint32_t>(done), GroupedNumber(done) + L" of " + totalText);
}

} // namespace kez::serverdiff
