#pragma once

#include <cstdint>

namespace kez::explore {

// The small-icon index of an object type in the shared list of tree icons: 6 folder,
// 18 project, file types from 40 on in blocks of eight.
int GetImageIndexForObjectType(std::uint32_t typeId);

// The small icon of a list row: a folder or project +2 when not empty, +6 with an
// expiration date; a file's block base +1 linked into several folders, +2 locked or
// checked out, +4 with an expiration date. A file base outside 40..144 gets no variant.
int GetSmallImageOfObject(std::uint16_t typeId, bool notEmpty, bool linkedSeveral, bool lockedOrCheckedOut,
                          bool expiring);

// The large icon of a folder (1) or project (2): +2 when not empty, +4 with an expiration
// date; -1 for a file, whose large icon is computed when first drawn.
int GetLargeImageOfContainer(std::uint16_t typeId, bool notEmpty, bool expiring);

} // namespace kez::explore
