#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kez::engine {

// The rows of the add-ons, in the user tables the consoles read:
//   "sys_AddOn_Template"            one row per template; its row UUID is the template id, Data
//                                   its XML (CVQZAddonXML), the other columns its values
//   "sys_AddOn_Template_GroupInfo"  one row per group; the row UUID is the group id
//   "sys_AddOn"                     one row per add-on of an object: SystemID the object, Data a
//                                   checksum of the add-on's values (so two servers compare)
// and engine_addon_values, which keeps each add-on's template and values (a CVQZAddonsXML
// document of one add-on) under the row UUID of its "sys_AddOn" row. A "sys_AddOn" row without
// values (one written through RQL) is no add-on. Every change hands its row notifications to
// notes: 13 for a new row, 14 for each changed column, 15 for a deleted row.
class AddonStore
{
public:
    static constexpr const char* kTemplateTable = "sys_AddOn_Template";
    static constexpr const char* kGroupTable = "sys_AddOn_Template_GroupInfo";
    static constexpr const char* kAddonTable = "sys_AddOn";
    using Notes = std::vector<Notification>;

    // Whether a template's stage id is one the engine knows.
    static bool IsKnownStage(std::int64_t stage);

    // A template row as stored; data is its XML.
    struct STemplateRow
    {
        CUUID id;
        std::string name;
        std::int64_t sortId = 0;
        std::int64_t stage = 0;
        std::int64_t type = 0;
        std::int64_t modifiedBy = 0;
        std::int64_t modifiedAt = 0;
        std::string data;
        CUUID group;
    };

    // One add-on of an object as stored.
    struct SAddonRow
    {
        CUUID row;
        CUUID templateId;
        std::string values; // CVQZAddonsXML of this add-on alone
        std::int64_t checksum = 0;
    };

    AddonStore(const EngineSql& sql, const Catalogue& catalogue, SessionId origin)
        : m_sql(sql), m_catalogue(catalogue), m_origin(origin)
    {
    }

    // The row of the template for template, its XML written from it.
    static bool MakeTemplateRow(const CVQZTemplate& source, STemplateRow& row);
    // The template a row holds: its columns, and the information text, flags and entries of its XML.
    static bool ReadTemplateRow(const STemplateRow& row, CVQZTemplate& target);

    bool ReadTemplate(ITransaction& transaction, const CUUID& id, std::optional<STemplateRow>& row,
                      StoreError& error) const;
    // Whether another template than except has this name (exact comparison).
    bool TemplateNameTaken(ITransaction& transaction, const std::string& name, const CUUID& except, bool& taken,
                           StoreError& error) const;
    bool InsertTemplate(ITransaction& transaction, const STemplateRow& row, Notes& notes, StoreError& error) const;
    bool UpdateTemplate(ITransaction& transaction, const STemplateRow& before, const STemplateRow& after, Notes& notes,
                        StoreError& error) const;
    bool DeleteTemplate(ITransaction& transaction, const CUUID& id, Notes& notes, StoreError& error) const;

    bool ReadGroups(ITransaction& transaction, std::vector<CVQZTemplateGroup>& groups, StoreError& error) const;
    bool GroupExists(ITransaction& transaction, const CUUID& id, bool& exists, StoreError& error) const;
    // The groups become exactly these; the templates of a group that goes become ungrouped.
    bool WriteGroups(ITransaction& transaction, const std::vector<CVQZTemplateGroup>& groups, Notes& notes,
                     StoreError& error) const;

    // The add-ons of the object, with values.
    bool ReadAddons(ITransaction& transaction, const CUUID& object, std::vector<SAddonRow>& addons,
                    StoreError& error) const;
    // The object's add-ons become exactly these (one per template; values as stored).
    bool WriteAddons(ITransaction& transaction, const CUUID& object, const std::vector<SAddonRow>& addons, Notes& notes,
                     StoreError& error) const;
    // The objects that exist and carry an add-on of the template, in UUID order.
    bool ReadAssignedObjects(ITransaction& transaction, const CUUID& templateId, std::vector<CUUID>& objects,
                             StoreError& error) const;
    // Deletes the add-ons of the template whatever their object (those of objects that are gone).
    bool DeleteAddonsOfTemplate(ITransaction& transaction, const CUUID& templateId, Notes& notes,
                                StoreError& error) const;

    // The checksum Data of "sys_AddOn" holds for these values: 31 bits, never negative.
    static std::int64_t Checksum(const std::string& values);

private:
    const CatalogueTable& Table(const char* name) const;
    CUUID ColumnId(const char* table, const char* column) const;
    void Note(Notes& notes, int kind, const char* table, const CUUID& row, const char* column = nullptr) const;
    bool DeleteAddonRows(ITransaction& transaction, const std::vector<CUUID>& rows, Notes& notes,
                         StoreError& error) const;

    const EngineSql& m_sql;
    const Catalogue& m_catalogue;
    const SessionId m_origin;
};

} // namespace kez::engine
