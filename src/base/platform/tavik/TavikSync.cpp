#include "base/platform/tavik/TavikSync.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/win/Text.h"

namespace kez::tavik {

namespace {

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
    error = L"The Tavik tables of the " + std::wstring(isTarget ? L"target" : L"source") +
            L" server could not be read: " + tables.Error();
    return true;
}

template <class Row> bool SyncTable(CServerTables& from, CServerTables& to, SSyncResult& result, std::wstring& error)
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
    for (const auto& [key, stored] : source.rows) {
        const CUUID keyed = Traits::RowUuid(key);
        const auto found = target.rows.find(key);
        if (found != target.rows.end() && found->second.uuid == keyed && SameRow(found->second.row, stored.row)) {
            ++result.unchanged;
            continue;
        }
        if (!to.Write(stored.row, keyed)) {
            error = L"Writing " + kez::win::Utf8ToWide(Traits::kTable) + L" failed: " + to.Error();
            return false;
        }
        ++result.written;
        if (found != target.rows.end() && found->second.uuid != keyed) {
            if (!to.Delete(found->second)) {
                error = L"Deleting from " + kez::win::Utf8ToWide(Traits::kTable) + L" failed: " + to.Error();
                return false;
            }
        }
    }
    std::vector<const SStored<Row>*> doomed;
    for (const SStored<Row>& duplicate : target.duplicates)
        doomed.push_back(&duplicate);
    for (const auto& [key, stored] : target.rows)
        if (!source.rows.contains(key))
            doomed.push_back(&stored);
    for (const SStored<Row>* stored : doomed) {
        if (!to.Delete(*stored)) {
            error = L"Deleting from " + kez::win::Utf8ToWide(Traits::kTable) + L" failed: " + to.Error();
            return false;
        }
        ++result.deleted;
    }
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
    if (Busy(from, false, error) || Busy(to, true, error))
        return false;
    return SyncTable<SElementKind>(from, to, result, error) && SyncTable<SDataElement>(from, to, result, error) &&
           SyncTable<SElementLink>(from, to, result, error) && SyncTable<SSequence>(from, to, result, error);
}

} // namespace kez::tavik
