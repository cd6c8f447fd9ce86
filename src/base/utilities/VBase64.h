#pragma once

// Base64 of byte buffers with the standard alphabet of RFC 4648 ("+", "/", "=" padding,
// no line breaks).

#include <cstdint>
#include <string>

class CVBase64
{
public:
    static void Encode(const unsigned char* bytes, std::uint32_t length, std::string& text);
    // Stops at the first "=" or other character outside the alphabet and ignores the
    // rest; a final group of 2 or 3 characters gives 1 or 2 bytes, a single one none.
    static void Decode(const std::string& text, std::string& bytes);
    // Only the characters are checked, not the length or where "=" stands.
    static bool IsBase64Encoded(const std::string& text);
    // Encode, check and decode again: true when the bytes come back unchanged.
    static bool Test(const std::string& bytes);
};
