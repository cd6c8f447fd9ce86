#include "base/abstractdata/ObjectImageIndex.h"

#include "base/abstractdata/RowFiles.h"

namespace KezObjectImages {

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
