#include "gui/explore/tree/ObjectTypeImages.h"

namespace kez::explore {

namespace {

struct STypeImage
{
    std::uint32_t type;
    int image;
};

constexpr STypeImage kTypeImages[] = {
    {1, 6},     {2, 18},   {47, 88},  {48, 112}, {49, 64},   {50, 104},  {51, 56},   {148, 48},
    {167, 120}, {195, 80}, {212, 96}, {248, 72}, {256, 128}, {274, 136}, {314, 144},
};

constexpr int kFileImageDefault = 40;
constexpr int kFileImageFirst = 40;
constexpr int kFileImageLastBase = 144;

} // namespace

int GetImageIndexForObjectType(std::uint32_t typeId)
{
    for (const STypeImage& entry : kTypeImages)
        if (entry.type == typeId)
            return entry.image;
    return kFileImageDefault;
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
