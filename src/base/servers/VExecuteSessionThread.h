#pragma once

// An object that holds a pooled session for a long time (a worker, a preparation, search or
// check thread, some windows). The pools never own one; they ask it to stop before its
// server is detached.
class IVExecuteSessionThread
{
public:
    virtual ~IVExecuteSessionThread() = default;

    // Whether the holder can be asked to stop now.
    virtual bool CanStopThread() { return false; }
    virtual void DoStopThread() {}
    virtual void WaitForThreadEnd() = 0;
};
