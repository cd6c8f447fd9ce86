#pragma once

#include <compare>
#include <cstdint>
#include <string>

// A version: major (8 bits), minor (8 bits), revision (16 bits), build (32 bits) and a flag that
// marks a debug build. Larger numbers given to the constructor keep their low bits (a major of 300
// becomes 44). The empty version is DBVERSION() = DBVERSION(0, 0, 0, 0, false).
//
// Text forms:
//   ToString(true)   short form "2.2.1.0"; the flag is not shown
//   ToString(false)  long form  "2.2.1.0", or "2.2.1.0 (debug)" when the flag is set
//   the empty version is "N/A" in both forms
// FromString reads both forms and "N/A": one to four decimal numbers separated by '.', each within
// its field's range (missing numbers are 0), optionally followed by " (debug)", with blanks
// allowed around the whole text. Anything else gives the empty version.
//
// Order: major, minor, revision, build, then the flag (a debug build after a release of the same
// numbers). The placeholder for "no server" is DBVERSION(255, 255, 65535, 4294967295, false).
class DBVERSION
{
public:
    DBVERSION() noexcept = default;
    DBVERSION(std::uint32_t major, std::uint32_t minor, std::uint32_t revision, std::uint32_t build, bool debug)
    noexcept;
    // The parsed text, as FromString.
    explicit DBVERSION(const char* text);
    explicit DBVERSION(const std::string& text);

    DBVERSION& operator=(const char* text);
    DBVERSION& operator=(const std::string& text);

    bool IsEmpty() const noexcept;

    std::string ToString(bool shortForm = true) const;
    // Sets the version from text; unparsable text (or a null pointer) makes it empty and
    // answers false.
    bool FromString(const char* text);
    bool FromString(const std::string& text);

    // major << 24 | minor << 16 | revision; the build is not part of it. 0xFFFFFFFF (the
    // "no server" placeholder among others) is not usable as a version.
    std::uint32_t ToUnsignedLong() const noexcept;

    std::uint32_t GetMajor() const noexcept { return m_major; }
    std::uint32_t GetMinor() const noexcept { return m_minor; }
    std::uint32_t GetRevision() const noexcept { return m_revision; }
    std::uint32_t GetBuild() const noexcept { return m_build; }
    bool IsDebug() const noexcept { return m_debug; }

    bool operator==(const DBVERSION& other) const noexcept = default;
    std::strong_ordering operator<=>(const DBVERSION& other) const noexcept = default;

private:
    std::uint8_t m_major = 0;
    std::uint8_t m_minor = 0;
    std::uint16_t m_revision = 0;
    std::uint32_t m_build = 0;
    bool m_debug = false;
};
