#pragma once

// One object type of a server as read from it: the id (column 1) and the name (column 3).

#include "base/abstractdata/ServerObjectKeys.h"

#include <string>

class CRowDbType : public CRowDbTypePrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColId = 1,
        eColName = 3,
    };

    CRowDbType() = default;
    CRowDbType(const unsigned short& id, const std::wstring& name) : CRowDbTypePrimaryKey(id, nullptr)
    {
        AddColumn(eColName, name);
    }
    CRowDbType(const CRowDbType&) = default;
    CRowDbType& operator=(const CRowDbType&) = default;
    ~CRowDbType() override = default;

    CRow* CreateNew() const override { return new CRowDbType(); }
    CRow* Clone() const override { return new CRowDbType(*this); }
};
