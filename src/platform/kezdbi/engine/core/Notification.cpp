/*
 * Picks the mask bit a session needs to receive a notification: a changed entry of kind 16 gives
 * 0x4, an unlisted kind or category gives 0.
 */
#include "platform/kezdbi/engine/core/Notification.h"

namespace kez::engine {

std::uint32_t Notification::MaskBit() const noexcept
{
    if (category == ECategory::message)
        return (flags & kFromServer) != 0 ? 0x1 : 0x2;
    if (category != ECategory::changed)
        return 0;
    switch (kind) {
    case kUserChanged:
        return 0x4;
    case kGroupChanged:
        return 0x8;
    case kKeywordChanged:
        return 0x10;
    case kTypeChanged:
        return 0x20;
    default:
        return 0;
    }
}

} // namespace kez::engine
