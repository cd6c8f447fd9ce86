/*
 * Keeps the add-on templates of one server in memory, keyed by the UUID of their table row. Rows
 * pass from FillRow through CreatePrimaryKey and CreateDataRow into the cache, where the template
 * definition stays unparsed XML text. The stage runs through all of it: the Notify methods read it
 * from the full row and hand it to each filter and handler, and GetAddOnTemplates selects by it.
 * That method also parses the XML, so the cost falls on the reader and not on loading.
 */
#include "base/serverdata/VQZServerDataAddOnTemplates.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/serverdata/AddOnTemplateColumns.h"

#include <new>

using namespace KezServerData;

// Names, XML and advanced info have a pool each. All three are static and therefore shared by the
// caches of all servers.
CVQZStringPoolA CVQZServerDataAddOnTemplates::m_stcNamePool;
CVQZStringPoolA CVQZServerDataAddOnTemplates::m_stcDataPool;
CVQZStringPoolA CVQZServerDataAddOnTemplates::m_stcAdvancedInfoPool;

namespace {

using CTemplateRow = CRowSysAddOnTemplate;
using CTemplateData = CVRowSysAddOnTemplateData;
using CTemplateKey = CVRowSysAddOnTemplatePrimaryKey;
using CReceiver = CVQZServerDataAddOnTemplatesUpdateReceiver;

// The pooled text of a present, non-null text column, else null.
const std::string* PoolText(CVQZStringPoolA& pool, const CRow& row, unsigned int column)
{
    const AD<std::string>* holder = TypedColumn<std::string>(row, column);
    // Absent and null give the same result. CreateDataRow takes it as "keep the old text" for an
    // existing row and as "no text" for a new one.
    return holder && holder->Get() ? pool.GetPooledString(*holder->Get()) : nullptr;
}

// An existing data column takes a present, non-null value of the full row.
template <class T> void UpdateValue(CTemplateData& data, unsigned int dataColumn, const CRow& row, unsigned int column)
{
    const AD<T>* holder = TypedColumn<T>(row, column);
    // A null value does not overwrite the cached one. For a row that carries just sort position 7,
    // the sort column becomes 7 and stage, type and modification data stay.
    if (holder && holder->Get())
        data.SetOrAddColumn<T>(dataColumn, *holder->Get());
}

} // namespace

// A row without a stage counts as stage 0, the value that GetAddOnTemplates treats as a draft.
std::int32_t CVQZServerDataAddOnTemplates::GetStage(const CRow& fullRow)
{
    return static_cast<std::int32_t>(ColumnValueOr<short>(fullRow, CTemplateRow::eColStageID, 0));
}

// Updates an existing row in place and returns the same pointer, or builds a new row when there is
// none. Callers can therefore apply a row that holds just the changed columns, as what it lacks
// keeps its cached value.
CVRowBaseForData* CVQZServerDataAddOnTemplates::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    const std::string* name = PoolText(m_stcNamePool, *fullRow, CTemplateRow::eColName);
    const std::string* xml = PoolText(m_stcDataPool, *fullRow, CTemplateRow::eColData);
    const std::string* info = PoolText(m_stcAdvancedInfoPool, *fullRow, CTemplateRow::eColAdvancedInfo);
    if (existing != nullptr) {
        auto* data = dynamic_cast<CTemplateData*>(existing);
        // A row of another type is handed back untouched, so the caller does not lose its pointer.
        if (data == nullptr)
            return existing;
        if (name)
            data->SetText<std::string>(CTemplateData::eColName, name);
        if (xml)
            data->SetText<std::string>(CTemplateData::eColData, xml);
        if (info)
            data->SetText<std::string>(CTemplateData::eColAdvancedInfo, info);
        UpdateValue<long>(*data, CTemplateData::eColSortID, *fullRow, CTemplateRow::eColSortID);
        UpdateValue<short>(*data, CTemplateData::eColStageID, *fullRow, CTemplateRow::eColStageID);
        UpdateValue<short>(*data, CTemplateData::eColTypeID, *fullRow, CTemplateRow::eColTypeID);
        UpdateValue<short>(*data, CTemplateData::eColModifiedBy, *fullRow, CTemplateRow::eColModifiedBy);
        UpdateValue<CTimeVQZA>(*data, CTemplateData::eColModifiedAt, *fullRow, CTemplateRow::eColModifiedAt);
        // Not done through UpdateValue, because a null group has a meaning of its own: the column
        // is present but empty, and the cached group must become the null UUID. An absent column
        // still keeps the old group.
        if (const AD<CUUID>* group = TypedColumn<CUUID>(*fullRow, CTemplateRow::eColGroupID))
            data->SetOrAddColumn<CUUID>(CTemplateData::eColGroupID, group->Get() ? *group->Get() : CUUID());
        return existing;
    }
    // A new row gets all nine columns, with 0, the null UUID or a default time where the table row
    // has no value. GetAddOnTemplates reads the number, time and group columns without testing for
    // them, so a column added to the reader must be added here too.
    auto* data = new (std::nothrow) CTemplateData();
    if (data == nullptr)
        return nullptr;
    data->SetText<std::string>(CTemplateData::eColName, name);
    data->AddColumn<long>(CTemplateData::eColSortID, ColumnValueOr<long>(*fullRow, CTemplateRow::eColSortID, 0));
    data->AddColumn<CUUID>(CTemplateData::eColGroupID,
                           ColumnValueOr<CUUID>(*fullRow, CTemplateRow::eColGroupID, CUUID()));
    data->AddColumn<short>(CTemplateData::eColStageID, ColumnValueOr<short>(*fullRow, CTemplateRow::eColStageID, 0));
    data->AddColumn<short>(CTemplateData::eColTypeID, ColumnValueOr<short>(*fullRow, CTemplateRow::eColTypeID, 0));
    data->AddColumn<short>(CTemplateData::eColModifiedBy,
                           ColumnValueOr<short>(*fullRow, CTemplateRow::eColModifiedBy, 0));
    data->AddColumn<CTimeVQZA>(CTemplateData::eColModifiedAt,
                               ColumnValueOr<CTimeVQZA>(*fullRow, CTemplateRow::eColModifiedAt, CTimeVQZA()));
    data->SetText<std::string>(CTemplateData::eColData, xml);
    data->SetText<std::string>(CTemplateData::eColAdvancedInfo, info);
    return data;
}

// The row UUID is itself the key, so unlike a group a template needs no id column, and a row
// filled from any set of columns can be identified.
CVRowBaseForPrimaryKey* CVQZServerDataAddOnTemplates::CreatePrimaryKey(const CRow* fullRow)
{
    const auto* row = dynamic_cast<const CRowUserTablesGeneric*>(fullRow);
    if (row == nullptr || row->GetRowUUID().IsNull())
        return nullptr;
    return new (std::nothrow) CTemplateKey(row->GetRowUUID());
}

std::wstring CVQZServerDataAddOnTemplates::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    const auto* templateKey = dynamic_cast<const CTemplateKey*>(key);
    if (templateKey == nullptr)
        return L"Get add-on template with Id '<unknown>' from Db";
    return L"Get add-on template with Id '" + UuidText(templateKey->GetTemplateID()) + L"' from Db";
}

std::wstring CVQZServerDataAddOnTemplates::GetLoadAllText()
{
    return L"Get all add-on templates from Db";
}

CVRowBaseForData* CVQZServerDataAddOnTemplates::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    const auto* templateKey = dynamic_cast<const CTemplateKey*>(key);
    if (templateKey == nullptr)
        return nullptr;
    // Goes through CreateDataRow so that the defaults are set in one place. The temporary row has
    // the UUID as text for a name and nothing else, which yields stage 0, sort position 0, no
    // group and no XML.
    CTemplateRow shell(templateKey->GetTemplateID());
    shell.AddColumn<std::string>(CTemplateRow::eColName, templateKey->GetTemplateID().ToString());
    return CreateDataRow(&shell, nullptr);
}

bool CVQZServerDataAddOnTemplates::IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    // Both tests are needed: the table UUID comes from the static row description, so it cannot
    // tell one server's table from another's.
    return serverId == GetServerId() && item.first == CTemplateRow::GetDescription().m_uuidTable;
}

std::size_t CVQZServerDataAddOnTemplates::GetSelectAllColumnCount()
{
    return CTemplateRow::GetDescription().m_mapColumns.size();
}

std::size_t CVQZServerDataAddOnTemplates::GetSelectOneColumnCount()
{
    return GetSelectAllColumnCount() - 1;
}

void CVQZServerDataAddOnTemplates::BuildSelectAllStatement(std::string& out)
{
    // Both lists stay empty: no choice of columns and no condition, since the whole table is
    // wanted.
    BuildSelect(out, CTemplateRow(), {}, {});
}

void CVQZServerDataAddOnTemplates::BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key)
{
    // The row UUID is no column of the table, so no select can filter on it: the server reads
    // one row by its UUID with "RQL GET {row}". The text comes from a UUID value only.
    const auto* templateKey = dynamic_cast<const CTemplateKey*>(key);
    // The null UUID names no row, so it is turned away together with null keys and keys of other
    // caches. The output is set on this path as well and keeps no text from an earlier call.
    if (templateKey == nullptr || templateKey->GetTemplateID().IsNull()) {
        out = kSelectStatementNotSupported;
        return;
    }
    out = "RQL GET " + templateKey->GetTemplateID().ToFullString();
}

// Puts the cached stage into the new row, because the Notify methods take the stage from the full
// row. Without it GetStage would give 0, and a receiver that filters on stage 2 would be asked
// about a draft.
CRowUserTablesGeneric* CVQZServerDataAddOnTemplates::CreateFullRowShell(const CUUID& rowUUID,
                                                                        const CVRowBaseForPrimaryKey& key,
                                                                        const CVRowBaseForData& data)
{
    auto* shell = new (std::nothrow) CTemplateRow(rowUUID);
    if (shell == nullptr)
        return nullptr;
    const auto* templateData = dynamic_cast<const CTemplateData*>(&data);
    const short stage = templateData ? templateData->GetStageID() : 0;
    shell->SetValueFromField(CTemplateRow::eColStageID, CVDBField(CUUID(), static_cast<std::int16_t>(stage)));
    return shell;
}

CRowUserTablesGeneric* CVQZServerDataAddOnTemplates::FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    // The row UUID is taken from the first field. A result without fields yields the null UUID,
    // for which CreatePrimaryKey makes no key.
    auto* fullRow = new (std::nothrow) CTemplateRow(row.empty() ? CUUID() : row.front().GetUUIDRow());
    if (fullRow)
        CUserTablesUtilities::SetColumnsInRowFromRAZFields(fullRow, row, resultInfo);
    return fullRow;
}

// Reports one changed column to one receiver. Column numbers outside 1 to 9 are dropped before the
// stage is read; a tenth column would need the upper limit raised as well as a case of its own.
void CVQZServerDataAddOnTemplates::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                                 const CVRowBaseForPrimaryKey& key, const CRow& fullRow,
                                                 std::uint32_t columnId)
{
    auto* target = dynamic_cast<CReceiver*>(receiver);
    const auto* templateKey = dynamic_cast<const CTemplateKey*>(&key);
    if (target == nullptr || templateKey == nullptr || columnId < 1 || columnId > 9)
        return;
    const std::int32_t stage = GetStage(fullRow);
    const CTemplateKey& k = *templateKey;
    switch (columnId) {
    case CTemplateRow::eColName:
        if (target->WantsNameChange(serverId, stage, k))
            target->OnNameChanged(serverId, stage, k, ColumnValueOr<std::string>(fullRow, columnId, std::string()));
        break;
    case CTemplateRow::eColSortID:
        if (target->WantsSortIDChange(serverId, stage, k))
            target->OnSortIDChanged(serverId, stage, k,
                                    static_cast<std::int32_t>(ColumnValueOr<long>(fullRow, columnId, 0)));
        break;
    case CTemplateRow::eColStageID:
        // Here the stage argument and the new value come from the same column: with stage 2 in the
        // row, both the filter and the handler get 2. The former stage is not passed, so a
        // receiver interested in one stage must accept others here to learn that a template has
        // left it.
        if (target->WantsStageIDChange(serverId, stage, k))
            target->OnStageIDChanged(serverId, stage, k, ColumnValueOr<short>(fullRow, columnId, 0));
        break;
    case CTemplateRow::eColTypeID:
        if (target->WantsTypeIDChange(serverId, stage, k))
            target->OnTypeIDChanged(serverId, stage, k, ColumnValueOr<short>(fullRow, columnId, 0));
        break;
    case CTemplateRow::eColModifiedBy:
        if (target->WantsModifiedByChange(serverId, stage, k))
            target->OnModifiedByChanged(serverId, stage, k, ColumnValueOr<short>(fullRow, columnId, 0));
        break;
    case CTemplateRow::eColModifiedAt:
        if (target->WantsModifiedAtChange(serverId, stage, k))
            target->OnModifiedAtChanged(serverId, stage, k, ColumnValueOr<CTimeVQZA>(fullRow, columnId, CTimeVQZA()));
        break;
    case CTemplateRow::eColData:
        if (target->WantsDataChange(serverId, stage, k))
            target->OnDataChanged(serverId, stage, k, ColumnValueOr<std::string>(fullRow, columnId, std::string()));
        break;
    case CTemplateRow::eColGroupID:
        if (target->WantsGroupIDChange(serverId, stage, k)) {
            const AD<CUUID>* group = TypedColumn<CUUID>(fullRow, columnId);
            // A local copy whose address is passed on, valid until the handler returns. A null
            // pointer means that the row had no group column; a pointer to the null UUID means
            // that the template has no group.
            const CUUID value = group && group->Get() ? *group->Get() : CUUID();
            target->OnGroupIDChanged(serverId, stage, k, group ? &value : nullptr);
        }
        break;
    case CTemplateRow::eColAdvancedInfo:
        if (target->WantsAdvancedInfoChange(serverId, stage, k)) {
            const AD<std::string>* info = TypedColumn<std::string>(fullRow, columnId);
            // Follows the same scheme as the group: null for an absent column, an empty string for
            // a null value.
            const std::string value = info && info->Get() ? *info->Get() : std::string();
            target->OnAdvancedInfoChanged(serverId, stage, k, info ? &value : nullptr);
        }
        break;
    default:
        break;
    }
}

void CVQZServerDataAddOnTemplates::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                                 const CVRowBaseForPrimaryKey& key, const CRow& fullRow)
{
    auto* target = dynamic_cast<CReceiver*>(receiver);
    const auto* templateKey = dynamic_cast<const CTemplateKey*>(&key);
    if (target == nullptr || templateKey == nullptr)
        return;
    // The deleted row still has to supply the stage; if it has none, the filter is asked with 0.
    const std::int32_t stage = GetStage(fullRow);
    if (target->WantsDeleted(serverId, stage, *templateKey))
        target->OnDeleted(serverId, stage, *templateKey);
}

void CVQZServerDataAddOnTemplates::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                               const CRow& fullRow)
{
    auto* target = dynamic_cast<CReceiver*>(receiver);
    // The handler needs the typed row, so a row of another class is not announced.
    const auto* row = dynamic_cast<const CTemplateRow*>(&fullRow);
    if (target == nullptr || row == nullptr)
        return;
    const std::int32_t stage = GetStage(fullRow);
    if (target->WantsAdded(serverId, stage))
        target->OnAdded(serverId, stage, *row);
}

// Hands FillFromCache a function that is run on cached entries and decides what goes into the set.
// A template that the filter skips returns true just like an inserted one; false is kept for an
// entry without a row UUID.
void CVQZServerDataAddOnTemplates::GetAddOnTemplates(std::set<CVQZTemplate>* templates, std::int32_t stageFilter)
{
    FillFromCache<CVRowBaseForPrimaryKey, CTemplateData>(templates, [&](const CUUID& rowUUID,
                                                                        const CVRowBaseForPrimaryKey&,
                                                                        const CTemplateData& data) {
        if (rowUUID.IsNull())
            return false;
        const std::int32_t stage = data.GetStageID();
        // Three kinds of filter: kAllButDrafts skips stage 0, kAllStages skips nothing, and any
        // other value must match exactly. With 2 as the filter, a template in stage 2 is kept and
        // one in stage 1 is skipped. The test comes before the parsing below, so skipped templates
        // cost no XML work.
        if (stageFilter == kAllButDrafts ? stage == 0 : (stageFilter != kAllStages && stage != stageFilter))
            return true;
        const std::string* name = data.GetpText(CTemplateData::eColName);
        const std::string* xml = data.GetpText(CTemplateData::eColData);
        // Starts with empty template data, and null texts become empty strings because the
        // constructor takes no pointers.
        CVQZTemplate addOn(rowUUID, name ? *name : std::string(),
                           static_cast<std::int32_t>(data.GetColumn<long>(CTemplateData::eColSortID)),
                           static_cast<NVQZAddons::EVStage>(stage),
                           static_cast<NVQZAddons::EVTemplateType>(data.GetColumn<short>(CTemplateData::eColTypeID)),
                           data.GetColumn<CTimeVQZA>(CTemplateData::eColModifiedAt),
                           data.GetColumn<short>(CTemplateData::eColModifiedBy), std::string(),
                           data.GetColumn<CUUID>(CTemplateData::eColGroupID), false, false, CVQZTemplateData());
        // Must come before the insert, since the elements of a std::set are const and could not be
        // completed afterwards. The XML is parsed again on each call, so callers should not treat
        // this method as a cheap getter.
        CVQZAddonXML::GetTemplate(addOn, xml ? *xml : std::string(), false, false, nullptr);
        templates->insert(std::move(addOn));
        return true;
    });
}
