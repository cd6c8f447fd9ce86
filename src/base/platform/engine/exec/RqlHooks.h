#pragma once

#include "base/platform/engine/exec/RowNotificationHook.h"
#include "base/platform/engine/exec/RqlRights.h"

namespace kez::engine {

// What the session that runs a statement supplies; without them everything is allowed and
// nobody is told of a change. Both are used only during the call.
struct RqlHooks
{
    IRqlRights* rights = nullptr;
    IRowNotificationHook* notifications = nullptr;
};

} // namespace kez::engine
