#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageTargetTable.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using kez::win::EParamOwner;
using kez::win::MessageOwnership;
using kez::win::MessageRegistry;
using kez::win::MessageTargetTable;

const char* OwnerName(EParamOwner owner)
{
    switch (owner) {
    case EParamOwner::WParam:
        return "an owned wParam";
    case EParamOwner::LParam:
        return "an owned lParam";
    case EParamOwner::None:
        break;
    }
    return "no owned parameter";
}

// A conflicting declaration is a programming fault that would make the layer delete the
// wrong object or leak one, so it is reported where a developer sees it at once.
void ReportConflict(std::wstring_view text, const MessageOwnership& existing, EParamOwner wanted)
{
    std::string line = "RegisterWindowMessageOwned: \"";
    line += kez::win::WideToUtf8(text);
    line += "\" is already registered with ";
    line += OwnerName(existing.owner);
    if (existing.owner == wanted) {
        line += " and another deleter";
    } else {
        line += "; refused the declaration with ";
        line += OwnerName(wanted);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

UINT Finish(const MessageRegistry::Result& result)
{
    if (result.error != ERROR_SUCCESS)
        ::SetLastError(result.error);
    return result.id;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{hwnd, message, wParam, lParam, ::GetTickCount()};
}

std::shared_ptr<MessageTargetTable::Slot> FindWindowOrFail(HWND hwnd)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = MessageTargetTable::Instance().FindWindow(hwnd);
    if (!slot)
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return slot;
}

BOOL Accepted(DWORD error)
{
    if (error == ERROR_SUCCESS)
        return TRUE;
    ::SetLastError(error);
    return FALSE;
}

} // namespace

UINT RegisterWindowMessageW(LPCWSTR text)
{
    return Finish(MessageRegistry::Instance().Register(text ? std::wstring_view(text) : std::wstring_view()));
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = FindWindowOrFail(hwnd);
    if (!slot)
        return FALSE;
    return Accepted(slot->Post(MakeMessage(hwnd, message, wParam, lParam)));
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = FindWindowOrFail(hwnd);
    if (!slot)
        return 0;
    const MSG msg = MakeMessage(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    const bool ran = slot->ThreadId() == ::GetCurrentThreadId() ? slot->Target()->Dispatch(msg, result)
                                                                : slot->Target()->SendAndWait(msg, result);
    if (!ran) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return result;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = FindWindowOrFail(hwnd);
    if (!slot)
        return FALSE;
    const MSG msg = MakeMessage(hwnd, message, wParam, lParam);
    if (slot->ThreadId() != ::GetCurrentThreadId())
        return Accepted(slot->SendNotify(msg));
    LRESULT ignored = 0;
    return Accepted(slot->Target()->Dispatch(msg, ignored) ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE);
}

BOOL kez::win::SendNotifyMessageRetrying(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int attempts,
                                         DWORD pauseMs)
{
    const bool otherThread = ::GetWindowThreadProcessId(hwnd, nullptr) != ::GetCurrentThreadId();
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (::SendNotifyMessageW(hwnd, message, wParam, lParam))
            return TRUE;
        if (!otherThread || ::GetLastError() != ERROR_NOT_ENOUGH_QUOTA || attempt == attempts)
            break;
        ::Sleep(pauseMs);
    }
    return FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = MessageTargetTable::Instance().FindThread(threadId);
    if (!slot) {
        ::SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    const DWORD error = slot->Post(MakeMessage(nullptr, message, wParam, lParam));
    // A receiver detached meanwhile is a thread without one.
    return Accepted(error == ERROR_INVALID_WINDOW_HANDLE ? ERROR_INVALID_THREAD_ID : error);
}

BOOL IsWindow(HWND hwnd)
{
    return MessageTargetTable::Instance().FindWindow(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = MessageTargetTable::Instance().FindWindow(hwnd);
    return slot && slot->Target()->IsVisible() ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = FindWindowOrFail(hwnd);
    if (!slot)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return slot->ThreadId();
}

namespace kez::win {

UINT RegisterWindowMessageOwned(LPCWSTR text, EParamOwner owner, MessageParamDeleter deleter)
{
    const std::wstring_view view = text ? std::wstring_view(text) : std::wstring_view();
    const MessageRegistry::Result result = MessageRegistry::Instance().RegisterOwned(view, owner, deleter);
    if (result.error == ERROR_ALREADY_EXISTS)
        ReportConflict(view, result.existing, owner);
    return Finish(result);
}

MessageOwnership GetMessageOwnership(UINT message)
{
    return MessageRegistry::Instance().Ownership(message);
}

bool DiscardMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const MessageOwnership ownership = GetMessageOwnership(message);
    if (!ownership.declared || !ownership.deleter)
        return false;
    void* object = nullptr;
    if (ownership.owner == EParamOwner::WParam)
        object = reinterpret_cast<void*>(wParam);
    else if (ownership.owner == EParamOwner::LParam)
        object = reinterpret_cast<void*>(lParam);
    if (!object)
        return false;
    ownership.deleter(object);
    return true;
}

HWND CreateWindowHandle(std::shared_ptr<IWindowTarget> target, DWORD ownerThreadId)
{
    if (!target) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MessageTargetTable::Instance().AddWindow(std::move(target),
                                                    ownerThreadId ? ownerThreadId : ::GetCurrentThreadId());
}

BOOL DestroyWindowHandle(HWND hwnd)
{
    if (!MessageTargetTable::Instance().RemoveWindow(hwnd)) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

std::shared_ptr<IWindowTarget> FindWindowTarget(HWND hwnd)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = MessageTargetTable::Instance().FindWindow(hwnd);
    return slot ? slot->Target() : nullptr;
}

std::size_t RemovePostedMessages(HWND hwnd, UINT message)
{
    std::shared_ptr<MessageTargetTable::Slot> slot = FindWindowOrFail(hwnd);
    if (!slot)
        return 0;
    return slot->Target()->RemovePosted(message);
}

BOOL RegisterThreadMessageTarget(std::shared_ptr<IWindowTarget> target)
{
    if (!target) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MessageTargetTable::Instance().AddThread(::GetCurrentThreadId(), std::move(target))) {
        ::SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return TRUE;
}

BOOL UnregisterThreadMessageTarget()
{
    if (!MessageTargetTable::Instance().RemoveThread(::GetCurrentThreadId())) {
        ::SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

} // namespace kez::win
