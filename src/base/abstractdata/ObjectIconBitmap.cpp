#include "base/abstractdata/ObjectIconBitmap.h"

#include "base/platform/dbcommon/VPBM.h"

#include <atomic>

namespace KezAD {

namespace {

struct STypeBadge
{
    std::uint16_t type;
    unsigned badge;
};

constexpr STypeBadge kTypeBadges[] = {
    {47, 257},  {48, 258},  {49, 259},  {50, 260},  {51, 256},  {148, 255},
    {167, 475}, {195, 313}, {212, 474}, {248, 263}, {274, 473}, {314, 476},
};

std::atomic<BadgeLoader> g_loader{nullptr};

bool LoadBadge(unsigned id, CVBitmap32& badge)
{
    const BadgeLoader loader = g_loader.load();
    badge.Clear();
    const bool loaded = loader != nullptr ? loader(id, badge) : LoadBuiltInBadge(id, badge);
    return loaded && badge.GetWidth() >= kBadgeSide && badge.GetHeight() >= kBadgeSide;
}

// The colour of a built-in badge; 0 for an id without one.
std::uint32_t BadgeColour(unsigned id)
{
    switch (id) {
    case kBadgeLocked:
        return 0xFFC62828;
    case kBadgeLockedCheckedOut:
        return 0xFF6A1B9A;
    case kBadgeCheckedOut:
        return 0xFF2E7D32;
    case kBadgeLinked:
        return 0xFF1565C0;
    case kBadgeExpiration:
        return 0xFFEF6C00;
    default:
        break;
    }
    for (const STypeBadge& entry : kTypeBadges)
        if (entry.badge == id)
            return 0xFF000000 | ((id * 0x9E3779B1u) & 0x007F7F7F);
    return 0;
}

} // namespace

unsigned TypeBadgeOf(std::uint16_t type) noexcept
{
    for (const STypeBadge& entry : kTypeBadges)
        if (entry.type == type)
            return entry.badge;
    return 0;
}

BadgeLoader SetBadgeLoader(BadgeLoader loader) noexcept
{
    return g_loader.exchange(loader);
}

bool LoadBuiltInBadge(unsigned id, CVBitmap32& badge)
{
    const std::uint32_t colour = BadgeColour(id);
    if (colour == 0 || !badge.Create(kBadgeSide, kBadgeSide))
        return false;
    // A filled square inside a dark frame, a white bar across its middle.
    for (int y = 0; y < kBadgeSide; ++y)
        for (int x = 0; x < kBadgeSide; ++x) {
            const bool frame = x == 0 || y == 0 || x == kBadgeSide - 1 || y == kBadgeSide - 1;
            const bool sign = y >= 7 && y <= 8 && x >= 4 && x <= 11;
            badge.SetPixel(x, y, frame ? 0xFF202020 : sign ? 0xFFFFFFFF : colour);
        }
    return true;
}

std::uint32_t CreateObjectIconBitmap(const CVPBM& preview, CVBitmap32& target, std::uint16_t type, bool locked,
                                     bool checkedOut, bool linked, std::int32_t expiration, bool drawLinkedBadge,
                                     bool drawStateBadge, bool drawExpirationBadge, bool drawTypeBadge)
{
    target.Clear();
    CVBitmap32 image;
    image.Create(kObjectIconSide, kObjectIconSide);
    for (int y = 0; y < kObjectIconSide; ++y)
        for (int x = 0; x < kObjectIconSide; ++x) {
            // 0x00BBGGRR with its first and third bytes exchanged: 0x00RRGGBB.
            const std::uint32_t colour = preview.GetPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            const std::uint32_t exchanged = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
            image.SetPixel(x, y, 0xFF000000 | exchanged);
        }

    CVBitmap32 badge;
    const int bottom = kObjectIconSide - kBadgeSide;
    if (const unsigned typeBadge = TypeBadgeOf(type); drawTypeBadge && typeBadge != 0) {
        if (!LoadBadge(typeBadge, badge))
            return eObjectIconNoTypeBadge;
        image.Draw(bottom, bottom, kBadgeSide, kBadgeSide, badge, 0, 0, 100);
    }
    int x = 0;
    if (drawStateBadge && (locked || checkedOut)) {
        const unsigned id = !checkedOut ? kBadgeLocked : locked ? kBadgeLockedCheckedOut : kBadgeCheckedOut;
        if (!LoadBadge(id, badge))
            return eObjectIconNoStateBadge;
        image.Draw(0, bottom, kBadgeSide, kBadgeSide, badge, 0, 0, 100);
        x = kBadgeSide;
    }
    if (drawLinkedBadge && linked) {
        if (!LoadBadge(kBadgeLinked, badge))
            return eObjectIconNoLinkedBadge;
        image.Draw(x, bottom, kBadgeSide, kBadgeSide, badge, 0, 0, 100);
        x += kBadgeSide;
    }
    if (drawExpirationBadge && expiration != 0) {
        if (!LoadBadge(kBadgeExpiration, badge))
            return eObjectIconNoExpirationBadge;
        image.Draw(x, bottom, kBadgeSide, kBadgeSide, badge, 0, 0, 100);
    }
    target = std::move(image);
    return eObjectIconDone;
}

} // namespace KezAD
