#pragma once

// The add-on templates of a server's "sys_AddOn_Template" table, keyed by their row UUID, with
// pooled names, definitions and advanced information; followed through the table's row
// notifications and announced, with each template's stage, to the registered receivers.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiver.h"
#include "base/serverdata/VQZServerDataBaseForDBEngine.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowTextData.h"

#include <cstdint>
#include <set>
#include <string>

class CVRowSysAddOnTemplateData : public CVRowTextData
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1,
        eColSortID = 2,
        eColGroupID = 3,
        eColStageID = 4,
        eColTypeID = 5,
        eColModifiedBy = 6,
        eColModifiedAt = 7,
        eColData = 8,
        eColAdvancedInfo = 9,
    };

    CVRowSysAddOnTemplateData() = default;
    CVRowSysAddOnTemplateData(const CVRowSysAddOnTemplateData&) = default;
    CRow* Clone() const override { return new CVRowSysAddOnTemplateData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowSysAddOnTemplateData(*this); }

    // Null for a null text.
    const std::string* GetpText(unsigned int column) const
    {
        const ADpMT<std::string>* holder = FindText<std::string>(column);
        return holder ? holder->Get() : nullptr;
    }
    short GetStageID() const { return GetColumn<short>(eColStageID); }
};

class CVQZServerDataAddOnTemplates : public CVQZServerDataBaseForDBEngine
{
public:
    // Stage filters of GetAddOnTemplates besides a single stage.
    static constexpr std::int32_t kAllStages = 9999;
    static constexpr std::int32_t kAllButDrafts = 9998;

    static CVQZStringPoolA m_stcNamePool;
    static CVQZStringPoolA m_stcDataPool;
    static CVQZStringPoolA m_stcAdvancedInfoPool;

    explicit CVQZServerDataAddOnTemplates(const std::uint16_t& serverId) : CVQZServerDataBaseForDBEngine(serverId) {}
    ~CVQZServerDataAddOnTemplates() override = default;

    // The cached templates of the stage filter, each read from its definition; a null set only
    // makes sure the cache is loaded.
    void GetAddOnTemplates(std::set<CVQZTemplate>* templates, std::int32_t stageFilter);

    // Column 3 of a full row, widened with its sign; 0 when absent or null.
    static std::int32_t GetStage(const CRow& fullRow);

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
