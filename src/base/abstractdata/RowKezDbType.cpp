#include "base/abstractdata/RowKezDbType.h"

#include "base/abstractdata/ADPolicies.h"

const CRowKezDbTypePrimaryKey::CKey& CRowKezDbTypePrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowKezDbTypePrimaryKey::CRowKezDbTypePrimaryKey(const unsigned int& typeId)
{
    AddColumn(1, typeId);
}

CRowKezDbTypePrimaryKey::~CRowKezDbTypePrimaryKey() = default;

CRowKezDbType::CRowKezDbType(const unsigned int& typeId, const std::wstring& name, const unsigned int& count,
                             const unsigned long& size)
    : CRowKezDbTypePrimaryKey(typeId)
{
    AddColumn(eColName, name);
    AddColumn(eColCount, count);
    AddColumn(eColSize, size);
}

CRowKezDbType::~CRowKezDbType() = default;
CRowKezDbTypeCheckable::~CRowKezDbTypeCheckable() = default;
CRowKezDbTypeIS::~CRowKezDbTypeIS() = default;
