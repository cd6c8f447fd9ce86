#pragma once

#include "base/platform/dbcommon/DBVersion.h"

#include <cstdint>
#include <string>

// The version of a program or library file, read from one named entry ("FileVersion") of the
// version information the file carries. The object is the version read (empty when none).
//
// Where the information is looked for, in this order:
//  1. An ELF note in the file itself: owner "KezQZ", type 1 (noteType), whose descriptor is a run
//     of NUL-terminated "Entry=value" texts. KEZ_EMBED_VERSION_INFO puts such a note into a
//     program.
//  2. A side file beside it, the file's path + ".version": lines "Entry=value" (UTF-8, '#' starts
//     a comment line, blanks around the entry and the value ignored).
// The first place that has the entry decides. The value is a version text as DBVERSION reads it;
// "1, 2, 3, 4" is read as 1.2.3.4. Files are read at most maxInfoBytes per note or side file.
class CVFileVersion : public DBVERSION
{
public:
    static constexpr const char* noteOwner = "KezQZ";
    static constexpr std::uint32_t noteType = 1;
    static constexpr std::uint32_t maxInfoBytes = 64 * 1024;

    CVFileVersion() = default;
    CVFileVersion(const char* path, const char* entry);

    // Reads the entry of the file at path (UTF-8). False when nothing readable was found; the
    // version is then empty.
    bool Initialize(const char* path, const char* entry);

    const DBVERSION& GetVersion() const noexcept { return *this; }
    // The entry's text as found; empty when not found.
    const std::string& GetText() const noexcept { return m_text; }

    // Finds the entry's text; false when neither place has it.
    static bool ReadEntry(const std::string& path, const std::string& entry, std::string& value);

private:
    std::string m_text;
};

// Embeds version information into the program that compiles this line (at namespace scope).
// info is a string literal of NUL-separated entries, for example
//   KEZ_EMBED_VERSION_INFO(kezVersionInfo, "FileVersion=1.2.3.4\0ProductVersion=1.2\0");
#define KEZ_EMBED_VERSION_INFO(name, info)                                                                             \
    namespace {                                                                                                        \
    struct name##_note                                                                                                 \
    {                                                                                                                  \
        std::uint32_t nameSize;                                                                                        \
        std::uint32_t descSize;                                                                                        \
        std::uint32_t type;                                                                                            \
        char owner[8];                                                                                                 \
        char desc[(sizeof(info) + 3) / 4 * 4];                                                                         \
    };                                                                                                                 \
    [[gnu::used, gnu::section(".note.kezqz.version"), gnu::aligned(4)]] const name##_note name = {6, sizeof(info), 1,  \
                                                                                                  "KezQZ", info};      \
    }
