#pragma once

#include "base/platform/dbcommon/MD5.h"

#include <cstddef>
#include <string>

// The checksum of an object's original file: an MD5 digest, or empty when unknown.
// Its texts are MD5::hex_digest (true: display, upper case; false: streams, lower case), and the
// text constructor reads either back (32 hexadecimal digits; anything else gives an empty checksum).
class CVOFChecksum : public MD5
{
public:
    CVOFChecksum() = default;
    explicit CVOFChecksum(const char* text);
    explicit CVOFChecksum(const std::string& text);
    explicit CVOFChecksum(const MD5::Digest& digest);

    // The checksum of a whole buffer; empty if the crypto library refuses.
    static CVOFChecksum FromData(const void* data, std::size_t size);

    std::string ToString(bool display) const { return hex_digest(display); }

    // Two empty checksums are equal; an empty one equals no digest.
    bool operator==(const CVOFChecksum& other) const noexcept { return SameDigest(other); }
};
