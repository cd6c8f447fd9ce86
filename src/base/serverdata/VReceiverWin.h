#pragma once

// The common base of the window receivers: a reference to the owner window's handle, read
// at every post, so a receiver built with its window posts only while the window has one.
//
// Every record a window receiver posts derives from CDynamicCastEnabler and goes in WPARAM
// (LPARAM 0); the window that handles it deletes it. A record that cannot be posted is
// deleted by the receiver, and one accepted for a window that is gone before it runs is
// deleted by the message layer (the ids declare WPARAM as owned).

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>

class IVReceiverWin
{
public:
    explicit IVReceiverWin(HWND& ownerWindow) : m_hOwnerWindow(ownerWindow) {}
    IVReceiverWin(const IVReceiverWin&) = delete;
    IVReceiverWin& operator=(const IVReceiverWin&) = delete;

    HWND GetOwnerWindow() const noexcept { return m_hOwnerWindow; }
    // IsWindowVisible of the owner's handle.
    bool IsOwnerVisible() const;

    // Registers a message whose WPARAM is an owned CDynamicCastEnabler record.
    static UINT RegisterRecordMessage(const wchar_t* text);

protected:
    ~IVReceiverWin() = default;

    // Posts the record to the owner window, or deletes it when there is no handle or the
    // post fails. True when it was posted.
    bool PostRecord(UINT message, CDynamicCastEnabler* record) const;

private:
    HWND& m_hOwnerWindow;
};
