#include "base/serverdata/DbObjectChanges.h"

#include "base/abstractdata/AD.h"
#include "base/serverdata/DbObjectRows.h"

namespace KezServerData {

bool IsDbObjectChangeWanted(CVQZServerDataBase& cache, IVUpdateDistributor& own, std::uint32_t operation,
                            std::uint16_t id)
{
    if (operation > 2)
        return false;
    if (cache.IsLoaded())
        return true;
    if (operation == 0)
        return own.GetNumberOfActiveReceivers() > 0;
    return cache.FindByRowUUID(KeyOfId(id));
}

void ApplyDbObjectAdded(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                        const std::uint16_t& serverId, const CRow& loadedRow)
{
    if (!loadedRow.HasColumn(eLoadedId))
        return;
    bool present = false;
    if (cache.AddRow(KeyOfId(LoadedId(&loadedRow)), loadedRow, present))
        own.DistributeAdded(serverId, loadedRow);
}

void ApplyDbObjectDeleted(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                          const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key)
{
    if (!key.HasColumn(1))
        return;
    CVRowBaseForData* removed = nullptr;
    if (cache.RemoveRow(KeyOfId(key.GetColumn<unsigned short>(1)), &removed)) {
        std::unique_ptr<CVRowBaseForData> owned(removed);
        own.DistributeDeleted(serverId, key, owned.get());
    }
}

namespace {

bool IsColumnChanged(const CRow& before, const CRow& after, const SComparedColumn& column)
{
    const KezAD::ADBase* a = before.FindValue(column.dataColumn);
    const KezAD::ADBase* b = after.FindValue(column.dataColumn);
    if (column.isText)
        return KezAD::IsNotEqual(a, b);
    // Flags and numbers: a missing or null value reads as false or 0.
    const bool aEmpty = a == nullptr || a->IsNull();
    const bool bEmpty = b == nullptr || b->IsNull();
    if (aEmpty || bEmpty) {
        const KezAD::ADBase* present = aEmpty ? b : a;
        if (aEmpty && bEmpty)
            return false;
        std::unique_ptr<KezAD::ADBase> zero(present->CreateDefault());
        return !present->IsEqual(*zero);
    }
    return !a->IsEqual(*b);
}

} // namespace

void ApplyDbObjectModified(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                           const std::uint16_t& serverId, const CRow& loadedRow,
                           std::unique_ptr<CVRowBaseForPrimaryKey> key, std::unique_ptr<CRow> before,
                           std::unique_ptr<CRow> after, const std::vector<SComparedColumn>& columns)
{
    if (!loadedRow.HasColumn(eLoadedId) || !key || !before || !after)
        return;
    if (!cache.UpdateRow(KeyOfId(LoadedId(&loadedRow)), *key, loadedRow, after.get(), before.get()))
        return;
    std::set<int> changed;
    for (const SComparedColumn& column : columns) {
        if (IsColumnChanged(*before, *after, column))
            changed.insert(column.changedColumn);
    }
    if (!changed.empty())
        own.DistributeUpdated(serverId, *key, loadedRow, changed);
}

} // namespace KezServerData
