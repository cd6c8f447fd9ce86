#include "base/serverdata/VReceiverWin.h"

#include "base/platform/win/Messages.h"

bool IVReceiverWin::IsOwnerVisible() const
{
    const HWND window = m_hOwnerWindow;
    return window != nullptr && IsWindowVisible(window) == TRUE;
}

UINT IVReceiverWin::RegisterRecordMessage(const wchar_t* text)
{
    return kez::win::RegisterWindowMessageOwned<CDynamicCastEnabler>(text, kez::win::EParamOwner::WParam);
}

bool IVReceiverWin::PostRecord(UINT message, CDynamicCastEnabler* record) const
{
    if (record == nullptr)
        return false;
    const HWND window = m_hOwnerWindow;
    if (window != nullptr && PostMessageW(window, message, reinterpret_cast<WPARAM>(record), 0))
        return true;
    delete record;
    return false;
}
