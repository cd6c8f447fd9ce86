#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/StoreValue.h"

#include <optional>
#include <string>

namespace kez::engine {

// One column of a user table as the catalogue describes it. Result fields reach the console's
// rows through the column UUID alone, so it is fixed for good and unique over all tables.
struct CatalogueColumn
{
    CUUID uuid;
    int position = 0; // 1 for the first column, in definition order
    std::string name;
    KezDbDB::EDataType type = KezDbDB::eDataTypeNull;
    bool nullable = false;
    // Taken on INSERT when the column is not given.
    std::optional<StoreValue> defaultValue;

    // The kind its values are bound and read as.
    EValueKind ValueKind() const noexcept { return ValueKindOf(type); }
    static EValueKind ValueKindOf(KezDbDB::EDataType type) noexcept;
};

} // namespace kez::engine
