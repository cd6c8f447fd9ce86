/*
 * Keeps a separate worker flag for each thread, which Enter sets and IsCurrent reads for its
 * caller.
 */
#include "base/platform/engine/core/EngineThread.h"

#include "base/platform/win/ThreadNames.h"

namespace kez::engine {

namespace {
thread_local bool t_isWorker = false;
}

void EngineThread::Enter(const char* name)
{
    kez::win::SetCurrentThreadName(name);
    t_isWorker = true;
}

bool EngineThread::IsCurrent() noexcept
{
    return t_isWorker;
}

} // namespace kez::engine
