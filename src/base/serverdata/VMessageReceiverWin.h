#pragma once

// The window variant of the message receiver: each message becomes a heap copy posted to
// the owner window.

#include "base/serverdata/VQZServerMessageReceiverDistributor.h"
#include "base/serverdata/VReceiverWin.h"

class IVMessageReceiverWin : public IVReceiverWin, public IVMessageReceiver
{
public:
    struct SMessageMessageReceived : public CDynamicCastEnabler
    {
        std::uint16_t serverId = 0;
        SPara para;
    };

    static const UINT m_stcuiMessageIdMessageReceived;

    explicit IVMessageReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~IVMessageReceiverWin() override = default;

    bool IsVisible() override { return IsOwnerVisible(); }
    void OnMessageReceived(const std::uint16_t& serverId, const SPara& item) override;
};
