#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>

namespace kez::engine {

// One row change as the sessions announce it (OnUpdateInDBEngine): receivers filter on the
// table UUID and, for an update, read the changed field back with "RQL GET {column}.{row}".
struct RowNotification
{
    static constexpr std::uint32_t kRowNew = 13;
    static constexpr std::uint32_t kRowUpdate = 14; // one per changed column
    static constexpr std::uint32_t kRowDelete = 15;

    std::uint32_t kind = 0;
    CUUID table;  // first identifier
    CUUID column; // second identifier: the changed column of kRowUpdate, null otherwise
    CUUID row;    // third identifier

    bool operator==(const RowNotification& other) const = default;
};

} // namespace kez::engine
