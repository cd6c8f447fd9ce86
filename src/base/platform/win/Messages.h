#pragma once

// Registered window messages, window handles and the post and send calls, without any
// window toolkit. Each handle and each thread receiver is backed by an IWindowTarget;
// the window layer supplies targets over Qt.
//
// Parameter ownership is declared per registered id. A post that fails keeps nothing:
// the sender still owns and deletes its parameters. A message that was accepted and is
// never delivered (its window destroyed first, or the message removed) has its owned
// parameter deleted through the id's deleter, and nothing else.

#include "base/platform/win/MessageRegistry.h"
#include "base/platform/win/MessageWindowTarget.h"
#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <memory>

// PostThreadMessageW to a thread without a receiver.
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// The same text gives the same id while the process runs, on any thread; ids run from
// 0xC000 in registration order. 0 for a null or empty text, with ERROR_INVALID_PARAMETER.
UINT RegisterWindowMessageW(LPCWSTR text);

// A null, unknown or destroyed handle fails with ERROR_INVALID_WINDOW_HANDLE; a target
// whose queue is full fails with ERROR_NOT_ENOUGH_QUOTA.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// On the window's own thread the message runs at once; from another thread it runs on
// the window's thread while the caller waits. 0 with ERROR_INVALID_WINDOW_HANDLE for a
// handle that is not a window, or one destroyed before the message ran; the sender then
// still owns the parameters.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// On the window's own thread as SendMessageW; from another thread queued without waiting,
// failing as PostMessageW does.
BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// To a thread that registered a thread-message receiver; otherwise FALSE with
// ERROR_INVALID_THREAD_ID. The message's window is null.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
// TRUE while the window is shown; FALSE for a hidden window and for a handle that is not a
// window.
BOOL IsWindowVisible(HWND hwnd);
// The id of the window's owning thread, and this process's id when processId is given;
// 0 with ERROR_INVALID_WINDOW_HANDLE for a handle that is not a window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

namespace kez::win {

// SendNotifyMessageW with up to `attempts` tries: a failed try is repeated after pauseMs
// only when the queue was full (ERROR_NOT_ENOUGH_QUOTA) and the window belongs to another
// thread, since the caller's own thread cannot drain it. On FALSE the caller still owns
// the parameters.
BOOL SendNotifyMessageRetrying(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int attempts, DWORD pauseMs);

// As RegisterWindowMessageW, and declares which parameter of the message is a heap object
// the receiver owns, and how to delete it (EParamOwner::None takes no deleter). Declaring
// a text again with another owner or deleter fails: 0 with ERROR_ALREADY_EXISTS and a
// line on standard error naming the text and both ownerships.
UINT RegisterWindowMessageOwned(LPCWSTR text, EParamOwner owner, MessageParamDeleter deleter);

// The deleter for an owned parameter that holds a T*, as the sender put it there.
template <class T> void DeleteMessageParam(void* object)
{
    delete static_cast<T*>(object);
}

template <class T> UINT RegisterWindowMessageOwned(LPCWSTR text, EParamOwner owner)
{
    return RegisterWindowMessageOwned(text, owner, &DeleteMessageParam<T>);
}

// What a registered id declares; undeclared for other ids.
MessageOwnership GetMessageOwnership(UINT message);

// For targets: a message that was accepted and will never be delivered. Deletes its owned
// parameter, if its id declares one and it is not 0; answers whether it deleted one.
bool DiscardMessage(UINT message, WPARAM wParam, LPARAM lParam);

// A new window handle backed by the target, owned by the given thread (the calling
// thread for 0). Null with ERROR_INVALID_PARAMETER for a null target.
HWND CreateWindowHandle(std::shared_ptr<IWindowTarget> target, DWORD ownerThreadId = 0);
// The handle becomes invalid at once and its target is detached, which discards what is
// still pending for it. FALSE with ERROR_INVALID_WINDOW_HANDLE for an unknown handle.
BOOL DestroyWindowHandle(HWND hwnd);
// Null for a handle that is not a window.
std::shared_ptr<IWindowTarget> FindWindowTarget(HWND hwnd);

// Removes the posted messages of one id (every id for 0) still pending for the window and
// discards each; answers how many. 0 with ERROR_INVALID_WINDOW_HANDLE for a bad handle.
std::size_t RemovePostedMessages(HWND hwnd, UINT message);

// Gives the calling thread a receiver of thread messages. A thread unregisters before it
// ends, since the system may give its id to a later thread. FALSE with
// ERROR_ALREADY_EXISTS when it has one, ERROR_INVALID_PARAMETER for a null target.
BOOL RegisterThreadMessageTarget(std::shared_ptr<IWindowTarget> target);
// Detaches the calling thread's receiver; FALSE with ERROR_INVALID_THREAD_ID without one.
BOOL UnregisterThreadMessageTarget();

} // namespace kez::win
