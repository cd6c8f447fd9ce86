#pragma once

#include "base/platform/win/MessageWindowTarget.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace kez::win {

// The process-wide window handles and thread receivers, each tied to its target.
// Window handles come from an increasing counter and are never handed out twice, so a
// handle kept after its window was destroyed finds nothing instead of a later window.
class MessageTargetTable
{
public:
    // One window handle or thread receiver. Its gate orders posts against detaching: once
    // Detach has returned, the target receives no further Post or SendNotify.
    class Slot
    {
    public:
        Slot(std::shared_ptr<IWindowTarget> target, HWND hwnd, DWORD threadId);

        HWND Handle() const { return m_hwnd; }
        DWORD ThreadId() const { return m_threadId; }
        const std::shared_ptr<IWindowTarget>& Target() const { return m_target; }

        // ERROR_INVALID_WINDOW_HANDLE once detached, else the target's answer.
        DWORD Post(const MSG& msg);
        DWORD SendNotify(const MSG& msg);
        bool IsAttached() const;
        // False when it was detached already.
        bool Detach();

    private:
        const std::shared_ptr<IWindowTarget> m_target;
        const HWND m_hwnd;
        const DWORD m_threadId;
        mutable std::mutex m_gate;
        bool m_attached = true;
    };

    // Never destroyed: threads may still post while statics are torn down.
    static MessageTargetTable& Instance();

    // Null for a null target.
    HWND AddWindow(std::shared_ptr<IWindowTarget> target, DWORD ownerThreadId);
    // The detached slot, or null for an unknown handle.
    std::shared_ptr<Slot> RemoveWindow(HWND hwnd);
    std::shared_ptr<Slot> FindWindow(HWND hwnd) const;

    // False when the thread has a receiver already or the target is null.
    bool AddThread(DWORD threadId, std::shared_ptr<IWindowTarget> target);
    std::shared_ptr<Slot> RemoveThread(DWORD threadId);
    std::shared_ptr<Slot> FindThread(DWORD threadId) const;

private:
    MessageTargetTable() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Slot>> m_windows;
    std::unordered_map<DWORD, std::shared_ptr<Slot>> m_threads;
    // Even values as on the platform, well above small integers passed by mistake.
    std::uintptr_t m_next = 0x10000;
};

} // namespace kez::win
