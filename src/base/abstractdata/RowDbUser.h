#pragma once

// One user of a server as the administration lists show it: the group row's columns,
// then the full name (6), the group id (7) and a reference to the group's name kept by
// the server's group cache (8).

#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/RowDbGroup.h"

class CRowDbUser : public CRowDbGroup
{
public:
    enum EUserColumn : unsigned int
    {
        eColFullName = 6,
        eColGroupId = 7,
        eColGroupName = 8,
    };

    CRowDbUser() = default;
    CRowDbUser(const unsigned short& id, const std::wstring* serverName) : CRowDbGroup(id, serverName) {}
    explicit CRowDbUser(const CRow& row) : CRowDbGroup(row) {}
    CRowDbUser(const CRowDbUser&) = default;
    CRowDbUser& operator=(const CRowDbUser&) = default;
    ~CRowDbUser() override = default;

    CRow* CreateNew() const override { return new CRowDbUser(); }
    CRow* Clone() const override { return new CRowDbUser(*this); }

    // Adds column 8 as a reference to the cached name of the group in column 7 (a
    // reference to nothing for a group the cache does not know); a present column 8 is
    // kept. Result: column 8's holder; null, with a report, when column 7 is missing or
    // holds no group id.
    KezAD::ADBase* SetGroupNameReference(unsigned short serverId);
};
