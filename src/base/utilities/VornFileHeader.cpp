#include "base/utilities/VornFileHeader.h"

#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kNameOffset = 4;
constexpr size_t kCompactNameOffset = 8;
constexpr size_t kByteOrderOffset = 32;

// Whether the header holds exactly the name's characters from offset on; what follows the
// name is not looked at, a name that would run past the header never matches.
bool NameMatches(const unsigned char (&bytes)[VornFileHeader::kHeaderSize], size_t offset, const char* name)
{
    const size_t length = std::strlen(name);
    if (offset > VornFileHeader::kHeaderSize || length > VornFileHeader::kHeaderSize - offset)
        return false;
    return std::memcmp(bytes + offset, name, length) == 0;
}

// Reads up to count bytes at the start of fd; the number read, 0 on a failed read.
size_t ReadHeader(int fd, unsigned char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

} // namespace

void VornFileHeader::GetBytes(unsigned char (&bytes)[kHeaderSize]) const
{
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((tag >> (8 * i)) & 0xFF);
    std::memcpy(bytes + kNameOffset, typeName, sizeof(typeName));
    bytes[kByteOrderOffset] = byteOrder;
    bytes[33] = compressionFlag;
    bytes[34] = reserved[0];
    bytes[35] = reserved[1];
}

void VornFileHeader::SetBytes(const unsigned char (&bytes)[kHeaderSize])
{
    tag = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    std::memcpy(typeName, bytes + kNameOffset, sizeof(typeName));
    byteOrder = bytes[kByteOrderOffset];
    compressionFlag = bytes[33];
    reserved[0] = bytes[34];
    reserved[1] = bytes[35];
}

void VornFileHeader::ZeroHeader()
{
    tag = 0;
    std::memset(typeName, 0, sizeof(typeName));
    byteOrder = 0;
    compressionFlag = 0;
    reserved[0] = reserved[1] = 0;
}

bool VornFileHeader::Identify(const unsigned char* bytes, size_t count)
{
    unsigned char header[kHeaderSize] = {};
    const size_t used = bytes != nullptr ? std::min(count, kHeaderSize) : 0;
    if (used > 0)
        std::memcpy(header, bytes, used);
    SetBytes(header);

    // Full layout: only a whole header with a byte-order byte of 0 or 1. A row whose tag
    // matches but whose name does not ends the test; the compact layout is not tried.
    if (used == kHeaderSize && byteOrder <= 1) {
        for (int row = 0; row < kVornHeaderTestTypeCount; ++row) {
            const VornFileTypeRow& type = VornFileTypeTable[row];
            if ((byteOrder == 1 ? type.fullTag : type.fullTagSwapped) != tag)
                continue;
            if (NameMatches(header, kNameOffset, type.typeName)) {
                compressed = compressionFlag;
                typeIndex = row;
            }
            return typeIndex != kNoType;
        }
    }

    // Compact layout: the column in which the tag is found tells the byte order.
    for (int row = 0; row < kVornHeaderTestTypeCount; ++row) {
        const VornFileTypeRow& type = VornFileTypeTable[row];
        if (type.compactTag != tag && type.compactTagSwapped != tag)
            continue;
        const bool leastFirst = type.compactTag == tag;
        const size_t nameOffset = row == kVornFontKind ? kNameOffset : kCompactNameOffset;
        if (NameMatches(header, nameOffset, type.typeName)) {
            ZeroHeader();
            compressed = 0;
            typeIndex = row;
            tag = type.fullTag;
            byteOrder = leastFirst ? 1 : 0;
            std::memcpy(typeName, type.typeName, std::min(std::strlen(type.typeName), sizeof(typeName)));
        }
        return typeIndex != kNoType;
    }

    ZeroHeader();
    return typeIndex != kNoType;
}

bool VornFileHeader::ReadAndIdentify(const wchar_t* path)
{
    if (path == nullptr || *path == 0)
        return false;
    std::wstring slashed(path);
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    const std::string file = kez::utils::WideToUtf8(slashed);

    // Non-blocking, so that a FIFO or a device never stalls the caller; only a regular file
    // is read.
    int fd = -1;
    do
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }

    unsigned char header[kHeaderSize] = {};
    const size_t count = ReadHeader(fd, header, kHeaderSize);
    ::close(fd);
    return Identify(header, count);
}
