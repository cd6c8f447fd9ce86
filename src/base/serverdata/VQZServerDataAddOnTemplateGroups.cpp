/*
 * Keeps the add-on template groups of one server in memory by supplying the table-specific hooks
 * of a generic database cache. Table rows come in through FillRow; CreatePrimaryKey and
 * CreateDataRow turn them into a key and a compact data row, with the names going through a static
 * pool. The Build methods write the RQL text that loads one group or the whole table. On a change
 * the Notify methods cast the receiver, ask its filter and then call its handler, while
 * GetAddOnTemplateGroups copies the cached entries out for callers.
 */
#include "base/serverdata/VQZServerDataAddOnTemplateGroups.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/serverdata/AddOnTemplateColumns.h"

#include <new>

using namespace KezServerData;

// Static, so the caches of all servers draw their names from the same pool.
CVQZStringPoolA CVQZServerDataAddOnTemplateGroups::m_stcNamePool;

namespace {

using CGroupRow = CRowSysAddOnTemplateGroup;
using CGroupData = CVRowSysAddOnTemplateGroupData;
using CGroupKey = CVRowSysAddOnTemplateGroupPrimaryKey;

} // namespace

// Without an existing row this makes a new one; with one it overwrites that object in place and
// returns it. In the second mode a name or sort position that is absent or null stays as it was,
// so a partial row can be applied: one that carries just sort position 7 changes that value and
// keeps name and parent.
CVRowBaseForData* CVQZServerDataAddOnTemplateGroups::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    const AD<std::string>* name = TypedColumn<std::string>(*fullRow, CGroupRow::eColGroupName);
    const AD<long>* sortId = TypedColumn<long>(*fullRow, CGroupRow::eColGroupSortID);
    const AD<CUUID>* parent = TypedColumn<CUUID>(*fullRow, CGroupRow::eColParentID);
    const std::string* pooled = name && name->Get() ? m_stcNamePool.GetPooledString(*name->Get()) : nullptr;
    if (existing != nullptr) {
        auto* data = dynamic_cast<CGroupData*>(existing);
        if (data == nullptr)
            return existing;
        if (pooled)
            data->SetText<std::string>(CGroupData::eColName, pooled);
        if (sortId && sortId->Get())
            data->SetOrAddColumn<long>(CGroupData::eColSortID, *sortId->Get());
        // The parent tells absent from null: an absent column keeps the cached parent, a present
        // but null one overwrites it with the null UUID. Treated like the name, a cleared parent
        // would leave the group under its former one.
        if (parent)
            data->SetOrAddColumn<CUUID>(CGroupData::eColParentID, parent->Get() ? *parent->Get() : CUUID());
        return existing;
    }
    // A missing name stays a null pointer, while sort position and parent fall back to 0 and the
    // null UUID.
    return new (std::nothrow) CGroupData(pooled, ColumnValueOr<long>(*fullRow, CGroupRow::eColGroupSortID, 0),
                                         ColumnValueOr<CUUID>(*fullRow, CGroupRow::eColParentID, CUUID()));
}

CVRowBaseForPrimaryKey* CVQZServerDataAddOnTemplateGroups::CreatePrimaryKey(const CRow* fullRow)
{
    const auto* row = dynamic_cast<const CRowUserTablesGeneric*>(fullRow);
    // The key holds the group id column, yet a row without a row UUID gets no key either. FillRow
    // gives the null UUID to a row that came without fields.
    if (row == nullptr || row->GetRowUUID().IsNull())
        return nullptr;
    const CUUID group = ColumnValueOr<CUUID>(*row, CGroupRow::eColGroupID, CUUID());
    return group.IsNull() ? nullptr : new (std::nothrow) CGroupKey(group);
}

std::wstring CVQZServerDataAddOnTemplateGroups::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    // A null key and a key of another cache both end as a null pointer here, so one test covers
    // them.
    const auto* group = dynamic_cast<const CGroupKey*>(key);
    if (group == nullptr)
        return L"Get add-on template group with Id '<unknown>' from Db";
    return L"Get add-on template group with Id '" + UuidText(group->GetGroupID()) + L"' from Db";
}

std::wstring CVQZServerDataAddOnTemplateGroups::GetLoadAllText()
{
    return L"Get all add-on template groups from Db";
}

CVRowBaseForData* CVQZServerDataAddOnTemplateGroups::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    const auto* group = dynamic_cast<const CGroupKey*>(key);
    if (group == nullptr)
        return nullptr;
    // Built from the key alone: the group id as text stands in for the name, with sort position 0
    // and no parent.
    return new (std::nothrow) CGroupData(m_stcNamePool.GetPooledString(group->GetGroupID().ToString()), 0, CUUID());
}

bool CVQZServerDataAddOnTemplateGroups::IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    return serverId == GetServerId() && item.first == CGroupRow::GetDescription().m_uuidTable;
}

std::size_t CVQZServerDataAddOnTemplateGroups::GetSelectAllColumnCount()
{
    return CGroupRow::GetDescription().m_mapColumns.size();
}

std::size_t CVQZServerDataAddOnTemplateGroups::GetSelectOneColumnCount()
{
    // Must agree with the column list in BuildSelectOneStatement, which leaves out the group id it
    // filters on. With four columns in the description the result is 3, for name, sort position
    // and parent.
    return GetSelectAllColumnCount() - 1;
}

void CVQZServerDataAddOnTemplateGroups::BuildSelectAllStatement(std::string& out)
{
    BuildSelect(out, CGroupRow(), {}, {});
}

void CVQZServerDataAddOnTemplateGroups::BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key)
{
    const auto* group = dynamic_cast<const CGroupKey*>(key);
    if (group == nullptr) {
        out = kSelectStatementNotSupported;
        return;
    }
    const AD<CUUID> id(group->GetGroupID());
    // The result lacks the group id, so CreatePrimaryKey could make no key from a row filled by it
    // alone; the key passed in remains the identity.
    BuildSelect(
        out, CGroupRow(), {CGroupRow::eColGroupName, CGroupRow::eColGroupSortID, CGroupRow::eColParentID},
        {{KezDbDB::eDataTypeUUID, CGroupRow::eColGroupID,
          CUserTablesUtilities::ValueToRQLLiteral(&id, KezDbDB::eDataTypeUUID), eUserTableOperatorEqual, true}});
}

CRowUserTablesGeneric* CVQZServerDataAddOnTemplateGroups::CreateFullRowShell(const CUUID& rowUUID,
                                                                             const CVRowBaseForPrimaryKey& key,
                                                                             const CVRowBaseForData& data)
{
    // Key and data go unused because the notifications below need no cached column, unlike those
    // for templates, which need the stage.
    return new (std::nothrow) CGroupRow(rowUUID);
}

CRowUserTablesGeneric* CVQZServerDataAddOnTemplateGroups::FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    auto* fullRow = new (std::nothrow) CGroupRow(row.empty() ? CUUID() : row.front().GetUUIDRow());
    if (fullRow)
        CUserTablesUtilities::SetColumnsInRowFromRAZFields(fullRow, row, resultInfo);
    return fullRow;
}

// Handles one changed column per call. The filter is asked before the value is read, so a receiver
// that declines costs no string copy.
void CVQZServerDataAddOnTemplateGroups::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                                      const CVRowBaseForPrimaryKey& key, const CRow& fullRow,
                                                      std::uint32_t columnId)
{
    auto* target = dynamic_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiver*>(receiver);
    const auto* group = dynamic_cast<const CGroupKey*>(&key);
    if (target == nullptr || group == nullptr)
        return;
    switch (columnId) {
    case CGroupRow::eColGroupName:
        if (target->WantsNameChange(serverId, *group))
            target->OnNameChanged(serverId, *group,
                                  ColumnValueOr<std::string>(fullRow, CGroupRow::eColGroupName, std::string()));
        break;
    case CGroupRow::eColGroupSortID:
        if (target->WantsSortIDChange(serverId, *group))
            target->OnSortIDChanged(serverId, *group,
                                    static_cast<std::int32_t>(ColumnValueOr<long>(fullRow, columnId, 0)));
        break;
    case CGroupRow::eColParentID:
        if (target->WantsParentIDChange(serverId, *group)) {
            const AD<CUUID>* parent = TypedColumn<CUUID>(fullRow, columnId);
            // Lives until the handler returns, so a receiver that keeps the parent must copy it.
            // The handler gets a null pointer for an absent column and a pointer to the null UUID
            // for an empty one.
            const CUUID value = parent && parent->Get() ? *parent->Get() : CUUID();
            target->OnParentIDChanged(serverId, *group, parent ? &value : nullptr);
        }
        break;
    default:
        break;
    }
}

void CVQZServerDataAddOnTemplateGroups::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                                      const CVRowBaseForPrimaryKey& key, const CRow& fullRow)
{
    auto* target = dynamic_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiver*>(receiver);
    const auto* group = dynamic_cast<const CGroupKey*>(&key);
    if (target && group && target->WantsDeleted(serverId, *group))
        target->OnDeleted(serverId, *group);
}

void CVQZServerDataAddOnTemplateGroups::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                                    const CRow& fullRow)
{
    auto* target = dynamic_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiver*>(receiver);
    const auto* row = dynamic_cast<const CGroupRow*>(&fullRow);
    if (target && row && target->WantsAdded(serverId))
        target->OnAdded(serverId, *row);
}

void CVQZServerDataAddOnTemplateGroups::GetAddOnTemplateGroups(std::set<CVQZTemplateGroup>* groups)
{
    if (groups == nullptr) {
        GetMaps(nullptr, nullptr);
        return;
    }
    // Cleared before loading, so groups from an earlier call do not survive in the caller's set.
    groups->clear();
    KeyMap keys;
    GetMaps(&keys, nullptr);
    for (const auto& [key, data] : keys) {
        const auto* group = dynamic_cast<const CGroupKey*>(key);
        const auto* groupData = dynamic_cast<const CGroupData*>(data);
        if (group == nullptr || groupData == nullptr)
            return;
        const std::string* name = groupData->GetpName();
        groups->insert(CVQZTemplateGroup(group->GetGroupID(), name ? *name : std::string(),
                                         static_cast<std::int32_t>(groupData->GetSortID()), groupData->GetParentID()));
    }
}
