#pragma once

#include "base/abstractdata/Bitmap32.h"

#include <cstdint>

class CVPBM;

// The 64 x 64 icon of an object: its stored picture with badges along the bottom edge, the
// type at the right, the state, link and expiration from the left.
namespace KezAD {

// Results of CreateObjectIconBitmap.
enum EObjectIconResult : std::uint32_t
{
    eObjectIconDone = 0,
    eObjectIconNoTypeBadge = 3,
    eObjectIconNoStateBadge = 5,
    eObjectIconNoLinkedBadge = 7,
    eObjectIconNoExpirationBadge = 12,
};

// Badge bitmaps by resource id.
constexpr unsigned kBadgeLocked = 307;
constexpr unsigned kBadgeLockedCheckedOut = 312;
constexpr unsigned kBadgeCheckedOut = 310;
constexpr unsigned kBadgeLinked = 309;
constexpr unsigned kBadgeExpiration = 318;
constexpr int kObjectIconSide = 64;
constexpr int kBadgeSide = 16;

// The badge of an object type; 0 for a type without one.
unsigned TypeBadgeOf(std::uint16_t type) noexcept;

// Fills badge with the 16 x 16 bitmap of the resource id; false when it cannot. Installed
// once at start-up, before any job runs; null takes the built-in badges.
using BadgeLoader = bool (*)(unsigned id, CVBitmap32& badge);
BadgeLoader SetBadgeLoader(BadgeLoader loader) noexcept;
// The built-in badges: a coloured square with a sign for every id above.
bool LoadBuiltInBadge(unsigned id, CVBitmap32& badge);

// Composes the icon into target (emptied first; left empty on a failure): preview's pixels,
// then the badges asked for. expiration not 0: the object expires.
std::uint32_t CreateObjectIconBitmap(const CVPBM& preview, CVBitmap32& target, std::uint16_t type, bool locked,
                                     bool checkedOut, bool linked, std::int32_t expiration, bool drawLinkedBadge,
                                     bool drawStateBadge, bool drawExpirationBadge, bool drawTypeBadge);

} // namespace KezAD
