#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <string>

// A user table as the server's catalogue describes it.
class CVDBTableDesc
{
public:
    CVDBTableDesc() = default;
    CVDBTableDesc(const CUUID& table, std::string name, int columns, int lockedBy);

    const CUUID& GetUUID() const noexcept { return m_table; }
    const char* GetName() const noexcept { return m_name.c_str(); }
    int GetNoOfColumns() const noexcept { return m_columns; }
    // The user who holds the table locked; 0 when nobody does.
    int GetLockedBy() const noexcept { return m_lockedBy; }

private:
    CUUID m_table;
    std::string m_name;
    int m_columns = 0;
    int m_lockedBy = 0;
};
