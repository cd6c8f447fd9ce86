#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstddef>

// A message as the layer hands it to targets: the window it is for (null for a thread
// message), its id, its two parameters and the tick count of the post.
struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

namespace kez::win {

// What receives the messages of one window handle, or the thread messages of one thread.
// The window layer implements it over Qt; tests use a recording target.
//
// The one rule every implementation keeps: a message that Post or SendNotify accepted
// (answered ERROR_SUCCESS) is either delivered to its receiver, which then owns its
// parameters, or handed to kez::win::DiscardMessage exactly once, which deletes the
// parameter its id declares as owned. Messages still pending when the handle is
// detached, when they are removed, or when the target itself is destroyed are discarded.
// A Qt target gets this by discarding from its event's destructor unless the event was
// delivered, since Qt deletes the posted events of a receiver that dies.
class IWindowTarget
{
public:
    virtual ~IWindowTarget() = default;

    // Queues a posted message for the target's thread without waiting. Answers
    // ERROR_SUCCESS when taken; otherwise nothing is kept and the sender still owns the
    // parameters: ERROR_NOT_ENOUGH_QUOTA when the queue is full (senders retry),
    // ERROR_INVALID_WINDOW_HANDLE once detached. Called from any thread; must not run the
    // message or call back into the message layer (the layer holds the handle's gate).
    virtual DWORD Post(const MSG& msg) = 0;

    // A non-waiting send from another thread: queued like a post, but ahead of posted
    // messages and not removable as one. Same answers and rules as Post.
    virtual DWORD SendNotify(const MSG& msg) = 0;

    // Runs the message now and sets its result; called on the target's own thread only.
    // False when the window went away first: the message did not run and the sender keeps
    // its parameters, as after a failed post.
    virtual bool Dispatch(const MSG& msg, LRESULT& result) = 0;

    // A send from another thread: runs the message on the target's thread and waits for
    // its result; false as for Dispatch when the window goes away before the message runs
    // (a Qt target's blocking queued call is released unrun when its receiver dies). The
    // GUI thread may itself be blocked in a kernel wait; a Qt target marks the call with
    // NotifyWaitHook (Kernel.h) so that the wait serves it.
    virtual bool SendAndWait(const MSG& msg, LRESULT& result) = 0;

    // Removes the pending posted messages with this id (every id for 0) and discards each.
    // Answers how many were removed. Called from any thread, usually the target's own.
    virtual std::size_t RemovePosted(UINT message) = 0;

    // The handle is gone: no Post or SendNotify follows, and whatever is still pending is
    // discarded, now or when the target's queue drops it.
    virtual void Detached() = 0;

    // Whether the window is shown (IsWindowVisible); targets without a window answer false.
    // Called from any thread.
    virtual bool IsVisible() const { return false; }
};

} // namespace kez::win
