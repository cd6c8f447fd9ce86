#pragma once

#include "base/platform/kezdbi/VDBColumnInfo.h"

#include <cstdint>
#include <vector>

// The description of the current result: its columns in SELECT order, whether it spans
// several tables (each column then names its own table) and how many rows it has, known
// before the first row is read.
class CVDBResultInfo : public std::vector<CVDBColumnInfo>
{
public:
    bool GetIsJoin() const noexcept { return m_isJoin; }
    std::uint32_t GetNoOfDBRows() const noexcept { return m_rows; }

    void SetIsJoin(bool isJoin) noexcept { m_isJoin = isJoin; }
    void SetNoOfDBRows(std::uint32_t rows) noexcept { m_rows = rows; }

private:
    bool m_isJoin = false;
    std::uint32_t m_rows = 0;
};
