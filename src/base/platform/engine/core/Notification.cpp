/*
 * Builds the log entries for changed and update notifications and maps an entry to the mask bit a
 * session needs for it. The factories leave the sequence, text and sender at their defaults.
 */
#include "base/platform/engine/core/Notification.h"

namespace kez::engine {

Notification Notification::Changed(int kind, int id, std::uint32_t flags, SessionId origin)
{
    Notification notification;
    notification.category = ECategory::changed;
    notification.kind = kind;
    notification.id = id;
    notification.flags = flags;
    notification.origin = origin;
    return notification;
}

Notification Notification::Update(int kind, const CUUID& first, const CUUID& second, const CUUID& third,
                                  SessionId origin)
{
    Notification notification;
    notification.category = ECategory::update;
    notification.kind = kind;
    notification.origin = origin;
    notification.first = first;
    notification.second = second;
    notification.third = third;
    return notification;
}

// The category decides first; kind counts only for changed entries, so kind 18 there gives 0x10.
// Command answers, shutdowns and unknown kinds give 0, so a caller must handle the first two
// before it tests the bit.
std::uint32_t Notification::MaskBit() const noexcept
{
    if (category == ECategory::message)
        return (flags & kFromServer) != 0 ? 0x1 : 0x2;
    if (category == ECategory::update)
        return 0x200;
    if (category == ECategory::command)
        return 0x100;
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
