/*
 * Makes the tables of one server equal to those of another by comparing them in memory and sending
 * just the differences. SyncTavikData checks both servers once, then hands the names of
 * DataTableNames() to CopyTavikTable, which picks the row type and runs SyncTable. The counts add
 * up in one SSyncResult across the tables. The first failure ends the run with a text in error,
 * and nothing is rolled back.
 */
#include "base/platform/tavik/TavikSync.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kez::tavik {

namespace {

// True means the copy must not start, and error then says why. A lock stops the copy on the target
// alone, since the source is just read; a stale import stops neither.
bool Busy(CServerTables& tables, bool isTarget, std::wstring& error)
{
    std::vector<CUUID> stale;
    switch (CheckTargetState(tables, stale)) {
    case ETargetState::free:
    case ETargetState::staleImport:
        return false;
    case ETargetState::importRunning:
        error = L"A Tavik import runs on the " + std::wstring(isTarget ? L"target" : L"source") + L" server.";
        return true;
    case ETargetState::locked:
        if (!isTarget)
            return false;
        error = L"The target server's Tavik tables are locked.";
        return true;
    case ETargetState::unreadable:
        break;
    }
    // A state that could not be read counts as busy, so nothing is written on a guess.
    error = L"The Tavik tables of the " + std::wstring(isTarget ? L"target" : L"source") +
            L" server could not be read: " + tables.Error();
    return true;
}

template <class Row>
bool SyncTable(CServerTables& from, CServerTables& to, SSyncResult& result, std::wstring& error, const CopyHook& hook)
{
    using Traits = STableTraits<Row>;
    STableContent<Row> source;
    STableContent<Row> target;
    if (!from.Read(source)) {
        error = L"Reading " + kez::win::Utf8ToWide(Traits::kTable) + L" of the source failed: " + from.Error();
        return false;
    }
    if (!to.Read(target)) {
        error = L"Reading " + kez::win::Utf8ToWide(Traits::kTable) + L" of the target failed: " + to.Error();
        return false;
    }
    // Rows are paired by the UUID they are stored under.
    std::unordered_map<CUUID, const Row*> held;
    // Duplicates go in as well; without them a duplicate row that the source lacks would stay in
    // the target. The map points into target, which must not change from here on.
    held.reserve(target.rows.size() + target.duplicates.size());
    for (const auto& [key, stored] : target.rows)
        held.emplace(stored.uuid, &stored.row);
    for (const SStored<Row>& stored : target.duplicates)
        held.emplace(stored.uuid, &stored.row);
    std::unordered_set<CUUID> kept;
    kept.reserve(source.rows.size() + source.duplicates.size());
    std::vector<const SStored<Row>*> writes;
    // With A, B, C in the source and B, C, D in the target, where C differs, B is unchanged, A and
    // C are written and D is deleted.
    const auto consider = [&](const SStored<Row>& stored) {
        kept.insert(stored.uuid);
        const auto found = held.find(stored.uuid);
        if (found != held.end() && SameRow(*found->second, stored.row))
            ++result.unchanged;
        else
            writes.push_back(&stored);
    };
    for (const auto& [key, stored] : source.rows)
        consider(stored);
    for (const SStored<Row>& stored : source.duplicates)
        consider(stored);
    std::vector<CUUID> doomed;
    for (const auto& [uuid, row] : held)
        if (!kept.contains(uuid))
            doomed.push_back(uuid);
    // The hash map has no defined order; sorting makes the order of the deletes repeatable.
    std::sort(doomed.begin(), doomed.end());

    const auto total = static_cast<std::int64_t>(writes.size() + doomed.size());
    std::int64_t done = 0;
    const auto stopped = [&] {
        if (!hook || hook(done, total))
            return false;
        error = L"Copying " + kez::win::Utf8ToWide(Traits::kTable) + L" was stopped.";
        return true;
    };
    for (const SStored<Row>* stored : writes) {
        if (stopped())
            return false;
        if (!to.Write(stored->row, stored->uuid)) {
            error = L"Writing " + kez::win::Utf8ToWide(Traits::kTable) + L" failed: " + to.Error();
            return false;
        }
        ++result.written;
        ++done;
    }
    // A failed write has returned before this point, so a copy that breaks off while writing has
    // deleted nothing from this table.
    for (const CUUID& uuid : doomed) {
        if (stopped())
            return false;
        if (!to.Delete(Traits::kFirstColumnUuid, uuid)) {
            error = L"Deleting from " + kez::win::Utf8ToWide(Traits::kTable) + L" failed: " + to.Error();
            return false;
        }
        ++result.deleted;
        ++done;
    }
    // Reports the end with done equal to total, (0, 0) for a table without changes. The answer is
    // ignored, as no step is left to stop.
    if (hook)
        hook(done, total);
    return true;
}

} // namespace

bool SyncTavikData(CKezDbI& source, CKezDbI& target, SSyncResult& result, std::wstring& error)
{
    result = {};
    error.clear();
    if (!source.Supports(CVDBConstants::eFeatureTavik) || !target.Supports(CVDBConstants::eFeatureTavik)) {
        error = L"A server holds no Tavik tables.";
        return false;
    }
    CServerTables from(source);
    CServerTables to(target);
    // Runs once, before the first table; when both servers are busy, error names the source.
    if (Busy(from, false, error) || Busy(to, true, error))
        return false;
    for (const std::string_view table : DataTableNames())
        if (!CopyTavikTable(from, to, table, result, error))
            return false;
    return true;
}

// A name added to DataTableNames() needs a branch here, or SyncTavikData stops at it with the
// unknown-table error. The counts in result are not reset.
bool CopyTavikTable(CServerTables& from, CServerTables& to, std::string_view table, SSyncResult& result,
                    std::wstring& error, const CopyHook& hook)
{
    error.clear();
    if (table == ElementKind::kTable)
        return SyncTable<SElementKind>(from, to, result, error, hook);
    if (table == DataElement::kTable)
        return SyncTable<SDataElement>(from, to, result, error, hook);
    if (table == ElementLink::kTable)
        return SyncTable<SElementLink>(from, to, result, error, hook);
    if (table == Sequence::kTable)
        return SyncTable<SSequence>(from, to, result, error, hook);
    error = L"Unknown Tavik table " + kez::win::Utf8ToWide(std::string(table)) + L".";
    return false;
}

} // namespace kez::tavik
