#pragma once

// One task of the server's scheduler as its record keeps it: the fields a task row is
// brought in line with. Times are seconds since 1970-01-01 UTC, 0 meaning none; an empty
// note means none. The reading and writing of records joins this class with the deploy
// agents' task access.

#include <cstdint>
#include <string>

class CDBTask
{
public:
    std::wstring Command;
    std::wstring Host;
    std::int32_t Interval = 0;
    std::int64_t EndDateTime = 0;
    std::int64_t StartDateTime = 0;
    bool Cleanup = false;
    std::wstring Name;
    std::wstring Note;
    std::uint16_t OwnerID = 0;
    std::int64_t CreationDate = 0;
    std::int64_t ModificationDate = 0;
    bool Paused = false;
};
