#pragma once

#include <cstdint>

class CRowFiles;

// Indexes into the application's shared 16 x 16 list of tree and list icons, and the variants
// of an object's state within them.
namespace KezObjectImages {

inline constexpr int kServerRoot = 0;
// A server root whose connection runs redirected: cluster state 3 and 4.
inline constexpr int kServerRedirectedMain = 1;
inline constexpr int kServerRedirectedReplication = 2;
inline constexpr int kFolder = 6;
inline constexpr int kProject = 18;
// File types take blocks of eight from here on, up to the block that starts at kLastFileBlock.
inline constexpr int kFirstFileBlock = 40;
inline constexpr int kLastFileBlock = 144;
inline constexpr int kFileBlockSize = 8;

// The picture of an object type: 6 folder, 18 project, a file type's block start (40 for a
// type without a picture of its own).
int OfType(std::uint32_t typeId);

// What an object's image shows besides its kind.
struct SState
{
    bool notEmpty = false;           // a container with children
    bool multiLinked = false;        // a file listed in two folders or more
    bool lockedOrCheckedOut = false; // a file someone holds
    bool expires = false;            // an expiration date is set
    bool operator==(const SState&) const = default;
};

// The tree's selected image of a container, or of a server root, is the next one.
inline constexpr int kSelectedOffset = 1;

// A folder or project in the list: +2 not empty, +6 with an expiration date.
int Container(std::uint16_t type, const SState& state);
// A file type's base (a block start from 40 to 144): +1 multi-linked, +2 locked or checked
// out, +4 with an expiration date. Any other base has no variants and is answered as it is.
int File(int base, const SState& state);
// The state of a file row from its columns 5, 10, 13, 15 and 20 (missing ones count as unset).
SState StateOf(const CRowFiles& row);

} // namespace KezObjectImages
