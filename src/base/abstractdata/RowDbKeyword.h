#pragma once

// One keyword of a server as read from it: the id (column 1) and the name (column 3).

#include "base/abstractdata/ServerObjectKeys.h"

#include <string>

class CRowDbKeyword : public CRowDbKeywordPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColId = 1,
        eColName = 3,
    };

    CRowDbKeyword() = default;
    CRowDbKeyword(const unsigned short& id, const std::wstring& name) : CRowDbKeywordPrimaryKey(id, nullptr)
    {
        AddColumn(eColName, name);
    }
    CRowDbKeyword(const CRowDbKeyword&) = default;
    CRowDbKeyword& operator=(const CRowDbKeyword&) = default;
    ~CRowDbKeyword() override = default;

    CRow* CreateNew() const override { return new CRowDbKeyword(); }
    CRow* Clone() const override { return new CRowDbKeyword(*this); }
};
