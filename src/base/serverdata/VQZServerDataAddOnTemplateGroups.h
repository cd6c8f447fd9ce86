/*
 * Pairs the compact data row of a group with the cache that creates and reads it. The data row
 * numbers its own three columns, and the cache's CreateDataRow translates from the columns of the
 * full table row to these. Readers get the values through the typed getters, and receivers hear of
 * changes through the Notify overrides.
 */
#pragma once

// The add-on template groups of a server's "sys_AddOn_Template_GroupInfo" table: per group
// id its name, sort position and parent, followed through the table's row notifications and
// announced to the receivers registered with the cache.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiver.h"
#include "base/serverdata/VQZServerDataBaseForDBEngine.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowTextData.h"

#include <cstdint>
#include <set>
#include <string>

// The cached part of a group without its id, which is kept in the key.
class CVRowSysAddOnTemplateGroupData : public CVRowTextData
{
public:
    // Numbers of the data row, not of the table row; the two enumerations must not be mixed in one
    // call.
    enum EColumn : unsigned int
    {
        eColName = 1,
        eColSortID = 2,
        eColParentID = 3,
    };

    // Sort position and parent are added even when they hold defaults, so their getters find a
    // column in a newly built row. The name may be null.
    CVRowSysAddOnTemplateGroupData(const std::string* name, long sortId, const CUUID& parentId)
    {
        SetText<std::string>(eColName, name);
        AddColumn<long>(eColSortID, sortId);
        AddColumn<CUUID>(eColParentID, parentId);
    }
    CVRowSysAddOnTemplateGroupData(const CVRowSysAddOnTemplateGroupData&) = default;
    // Clone and CreateCopy make the same heap copy and differ in the return type. Both use the
    // throwing new, so they do not return null.
    CRow* Clone() const override { return new CVRowSysAddOnTemplateGroupData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowSysAddOnTemplateGroupData(*this); }

    // Null for a null name.
    const std::string* GetpName() const
    {
        // Two cases end in null: no text column, or a column whose pointer is null.
        const ADpMT<std::string>* holder = FindText<std::string>(eColName);
        return holder ? holder->Get() : nullptr;
    }
    long GetSortID() const { return GetColumn<long>(eColSortID); }
    // The null UUID means that the group has no parent.
    const CUUID& GetParentID() const { return GetColumn<CUUID>(eColParentID); }
};

class CVQZServerDataAddOnTemplateGroups : public CVQZServerDataBaseForDBEngine
{
public:
    static CVQZStringPoolA m_stcNamePool;

    // CVQZServerData passes its index here and not the raw id: server 12 gives 12, while an
    // archive with id 300 gives 0.
    explicit CVQZServerDataAddOnTemplateGroups(const std::uint16_t& serverId) : CVQZServerDataBaseForDBEngine(serverId)
    {
    }
    ~CVQZServerDataAddOnTemplateGroups() override = default;

    // Every cached group; a null set only makes sure the cache is loaded.
    void GetAddOnTemplateGroups(std::set<CVQZTemplateGroup>* groups);

    // Public, unlike the loading hooks below, and callable for a single receiver at a time.
    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow, std::uint32_t columnId) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow) override;

protected:
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override;
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;

    bool IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    void BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key) override;
    std::size_t GetSelectOneColumnCount() override;
    void BuildSelectAllStatement(std::string& out) override;
    std::size_t GetSelectAllColumnCount() override;
    CRowUserTablesGeneric* CreateFullRowShell(const CUUID& rowUUID, const CVRowBaseForPrimaryKey& key,
                                              const CVRowBaseForData& data) override;
    CRowUserTablesGeneric* FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo) override;
};
