#include "gui/explore/tree/ObjectTypeImages.h"

#include "gui/controls/ObjectIcon.h"

namespace kez::explore {

namespace {

constexpr int kFileImageFirst = 40;
constexpr int kFileImageLastBase = 144;

} // namespace

int GetImageIndexForObjectType(std::uint32_t typeId)
{
    return KezObjectIcon::TreeImageOfType(typeId);
}

int GetSmallImageOfObject(std::uint16_t typeId, bool notEmpty, bool linkedSeveral, bool lockedOrCheckedOut,
                          bool expiring)
{
    const int base = GetImageIndexForObjectType(typeId);
    if (typeId == 1 || typeId == 2)
        return base + (notEmpty ? 2 : 0) + (expiring ? 6 : 0);
    if (base < kFileImageFirst || base > kFileImageLastBase || (base - kFileImageFirst) % 8 != 0)
        return base;
    return base + (linkedSeveral ? 1 : 0) + (lockedOrCheckedOut ? 2 : 0) + (expiring ? 4 : 0);
}

int GetLargeImageOfContainer(std::uint16_t typeId, bool notEmpty, bool expiring)
{
    if (typeId != 1 && typeId != 2)
        return -1;
    return typeId + (notEmpty ? 2 : 0) + (expiring ? 4 : 0);
}

} // namespace kez::explore
