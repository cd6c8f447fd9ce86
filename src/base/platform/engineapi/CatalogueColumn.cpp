/*
 * Folds the declared column types into the fewer kinds that values are bound and read as.
 */
#include "base/platform/engineapi/CatalogueColumn.h"

namespace kez::engine {

EValueKind CatalogueColumn::ValueKindOf(KezDbDB::EDataType type) noexcept
{
    switch (type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
        return EValueKind::int64;
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble:
        return EValueKind::real;
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        return EValueKind::text;
    case KezDbDB::eDataTypeUUID:
        return EValueKind::uuid;
    case KezDbDB::eDataTypeTime:
        return EValueKind::time;
    // Named instead of a default label, so compilers can warn when a new type is not handled.
    case KezDbDB::eDataTypeNull:
        break;
    }
    // Also reached by a number that matches no enumerator.
    return EValueKind::null;
}

} // namespace kez::engine
