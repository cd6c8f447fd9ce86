#pragma once

#include "base/platform/kezdbi/VDBField.h"

#include <vector>

// One result row: its fields in SELECT order. Rows in any state but 0 are not valid rows and
// every reader skips them; the engine delivers only valid rows.
class CVDBRow : public std::vector<CVDBField>
{
public:
    static constexpr int kStateValid = 0;

    int GetEState() const noexcept { return m_state; }
    void SetEState(int state) noexcept { m_state = state; }

private:
    int m_state = kStateValid;
};
