#pragma once

// One group of a server as the administration lists show it. Key: the group id
// (column 1) and a reference to the name of the server the row belongs to (column 2).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ServerObjectKeys.h"

#include <string>

class CRowDbGroup : public CRowDbGroupPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColId = 1,
        eColServerName = 2,
        eColName = 3,
        eColActive = 4,
        eColRights = 5,
    };

    CRowDbGroup() = default;
    CRowDbGroup(const unsigned short& id, const std::wstring* serverName) : CRowDbGroupPrimaryKey(id, serverName) {}
    // Every column of the row, cloned.
    explicit CRowDbGroup(const CRow& row) { CRow::operator=(row); }
    CRowDbGroup(const CRowDbGroup&) = default;
    CRowDbGroup& operator=(const CRowDbGroup&) = default;
    ~CRowDbGroup() override = default;

    CRow* CreateNew() const override { return new CRowDbGroup(); }
    CRow* Clone() const override { return new CRowDbGroup(*this); }
};
