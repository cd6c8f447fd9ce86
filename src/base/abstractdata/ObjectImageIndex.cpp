#include "base/abstractdata/ObjectImageIndex.h"

#include "base/abstractdata/RowFiles.h"

namespace KezObjectImages {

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

} // namespace

int OfType(std::uint32_t typeId)
{
    for (const STypeImage& entry : kTypeImages)
        if (entry.type == typeId)
            return entry.image;
    return kFirstFileBlock;
}

int Container(std::uint16_t type, const SState& state)
{
    const int base = type == CRowFiles::kTypeProject ? kProject : kFolder;
    return base + (state.notEmpty ? 2 : 0) + (state.expires ? 6 : 0);
}

int File(int base, const SState& state)
{
    if (base < kFirstFileBlock || base > kLastFileBlock || (base - kFirstFileBlock) % kFileBlockSize != 0)
        return base;
    return base + (state.multiLinked ? 1 : 0) + (state.lockedOrCheckedOut ? 2 : 0) + (state.expires ? 4 : 0);
}

SState StateOf(const CRowFiles& row)
{
    SState state;
    state.notEmpty = row.GetSizeAndType().IsContainer() && row.GetSizeAndType().m_ui64Size != 0;
    state.multiLinked = row.GetFolderLinkCount() > 1;
    const auto holds = [](const AD<unsigned short>* holder) {
        return holder != nullptr && holder->Get() != nullptr && *holder->Get() != 0;
    };
    state.lockedOrCheckedOut = holds(row.GetLockedByValue()) || holds(row.GetCheckedOutByValue());
    state.expires = row.GetExpirationDate().GetTime() != 0;
    return state;
}

} // namespace KezObjectImages
