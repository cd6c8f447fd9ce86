#pragma once

namespace kez::engine {

// Marks the engine's own worker threads, so that code which must not wait for a worker (or
// destroy what a worker runs on) can tell when it is running on one.
class EngineThread
{
public:
    // Names the calling thread and marks it as a worker for the rest of its life.
    static void Enter(const char* name);
    static bool IsCurrent() noexcept;
};

} // namespace kez::engine
