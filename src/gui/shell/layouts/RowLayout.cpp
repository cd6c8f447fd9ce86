#include "gui/shell/layouts/RowLayout.h"

const CRowLayoutPrimaryKey::CKey& CRowLayoutPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

namespace {

// Built while the program starts, before any thread reads it.
[[maybe_unused]] const CUniqueKeyOfRow& g_layoutKey = CRowLayoutPrimaryKey::GetKey();

} // namespace
