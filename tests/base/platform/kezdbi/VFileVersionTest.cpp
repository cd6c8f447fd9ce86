/*
 * Checks how CVFileVersion finds a named entry such as FileVersion, first in a note inside an ELF
 * file and otherwise in a text file beside it whose name adds ".version". One test reads back the
 * block embedded in the running test program. The others use small files in a temporary directory,
 * written by WriteFile, with the ELF images assembled in memory by CElfBuilder. A read that fails
 * has to leave the version object empty, even if it held a version before.
 */
#include "base/platform/kezdbi/VFileVersion.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// NUL bytes separate the entries and end the block. An entry starting with a digit from 0 to 7
// could not directly follow \0, as the digit would become part of the octal escape.
KEZ_EMBED_VERSION_INFO(testVersionInfo, "ProductName=kezdbi tests\0FileVersion=1, 2, 3, 4\0");

namespace {
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& content)
{
    // Binary mode keeps NUL bytes and \r\n as given. The stream closes at the end of the scope, so
    // the file is complete before a test opens it.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Builds a small ELF file: header, one note section (or none) and the section header table.
class CElfBuilder
{
public:
    // Set bigEndian and alignment before the first AddNote, which already writes numbers and
    // padding with them. The other fields are read only by Build.
    bool is64 = true;
    bool bigEndian = false;
    // Pads the notes and is also declared in the section header. It must not be 0, because Pad
    // takes a remainder by it.
    std::uint32_t alignment = 4;
    // When set, the note section claims this size instead of the size of its contents.
    std::uint64_t claimedSize = 0;
    std::uint32_t sectionType = 7;

    // Appends three 4-byte numbers (owner size with its NUL, descriptor size, type), then the
    // padded owner and descriptor. For "KezQZ" and kInfo at alignment 4, that is 12 + 6 bytes
    // padded to 20, then 39 more padded to 60. A nonzero claimedDescSize changes the size field
    // but not the stored bytes.
    void AddNote(const std::string& owner, std::uint32_t type, const std::string& desc,
                 std::uint32_t claimedDescSize = 0)
    {
        Put(m_notes, owner.size() + 1, 4);
        Put(m_notes, claimedDescSize != 0 ? claimedDescSize : desc.size(), 4);
        Put(m_notes, type, 4);
        m_notes.insert(m_notes.end(), owner.begin(), owner.end());
        m_notes.push_back('\0');
        Pad(m_notes);
        m_notes.insert(m_notes.end(), desc.begin(), desc.end());
        Pad(m_notes);
    }

    // Fields not set here stay zero, among them the section's name, so a reader can recognise the
    // notes by section type alone.
    std::string Build() const
    {
        const std::size_t headerSize = is64 ? 64 : 52;
        const std::size_t entrySize = is64 ? 64 : 40;
        std::vector<unsigned char> file(headerSize, 0);
        // The literal is split because \x takes in as many hex digits as follow, and the E of ELF
        // is one.
        std::memcpy(file.data(),
                    "\x7F"
                    "ELF",
                    4);
        file[4] = is64 ? 2 : 1;
        file[5] = bigEndian ? 2 : 1;
        file[6] = 1;

        const std::uint64_t notesOffset = file.size();
        file.insert(file.end(), m_notes.begin(), m_notes.end());
        while (file.size() % 8 != 0)
            file.push_back(0);
        // Taken after the fill, so the table starts at a multiple of 8: in a 64-bit file, 60 bytes
        // of notes end at 124 and the table begins at 128.
        const std::uint64_t tableOffset = file.size();

        // Entry 0 is the null section, entry 1 the notes.
        std::vector<unsigned char> table(2 * entrySize, 0);
        unsigned char* note = table.data() + entrySize;
        const std::uint64_t size = claimedSize != 0 ? claimedSize : m_notes.size();
        PutAt(note + 4, sectionType, 4);
        if (is64) {
            PutAt(note + 0x18, notesOffset, 8);
            PutAt(note + 0x20, size, 8);
            PutAt(note + 0x30, alignment, 8);
        } else {
            PutAt(note + 0x10, notesOffset, 4);
            PutAt(note + 0x14, size, 4);
            PutAt(note + 0x20, alignment, 4);
        }
        file.insert(file.end(), table.begin(), table.end());

        if (is64) {
            PutAt(&file[0x28], tableOffset, 8);
            PutAt(&file[0x3A], entrySize, 2);
            PutAt(&file[0x3C], 2, 2);
        } else {
            PutAt(&file[0x20], tableOffset, 4);
            PutAt(&file[0x2E], entrySize, 2);
            PutAt(&file[0x30], 2, 2);
        }
        return std::string(file.begin(), file.end());
    }

private:
    void Put(std::vector<unsigned char>& out, std::uint64_t value, std::size_t size) const
    {
        out.resize(out.size() + size);
        PutAt(&out[out.size() - size], value, size);
    }

    void PutAt(unsigned char* at, std::uint64_t value, std::size_t size) const
    {
        for (std::size_t i = 0; i < size; ++i) {
            // Byte i of the value, counted from the lowest, is mirrored for big-endian: a 4-byte 1
            // puts its 1 into at[3], not at[0].
            const std::size_t index = bigEndian ? size - 1 - i : i;
            at[index] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

    // Counts from the start of the notes, not of the file, so padding is relative to the section.
    void Pad(std::vector<unsigned char>& out) const
    {
        while (out.size() % alignment != 0)
            out.push_back(0);
    }

    std::vector<unsigned char> m_notes;
};

// The length is explicit because construction from the bare literal would stop at the first NUL.
// The entries take 20 and 19 bytes with their NULs.
const std::string kInfo("FileVersion=2.4.1.0\0ProductVersion=2.4\0", 39);

TEST(VFileVersionTest, ReadsTheNoteOfTheRunningProgram)
{
    const CVFileVersion version("/proc/self/exe", "FileVersion");
    EXPECT_EQ(version.GetVersion(), DBVERSION(1, 2, 3, 4, false));
    // The text keeps the commas and spaces of the entry, while ToString below prints the parsed
    // numbers with dots.
    EXPECT_EQ(version.GetText(), "1, 2, 3, 4");
    const DBVERSION& asVersion = version;
    EXPECT_EQ(asVersion.ToString(), "1.2.3.4");

    std::string product;
    ASSERT_TRUE(CVFileVersion::ReadEntry("/proc/self/exe", "ProductName", product));
    EXPECT_EQ(product, "kezdbi tests");
    EXPECT_FALSE(CVFileVersion::ReadEntry("/proc/self/exe", "Comments", product));
}

TEST(VFileVersionTest, ElfLayouts)
{
    struct SCase
    {
        const char* name;
        bool is64;
        bool bigEndian;
        std::uint32_t alignment;
    };
    const std::vector<SCase> cases = {
        {"64-bit little-endian", true, false, 4},  {"64-bit big-endian", true, true, 4},
        {"32-bit little-endian", false, false, 4}, {"32-bit big-endian", false, true, 4},
        {"notes aligned to 8", true, false, 8},
    };
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("elf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CElfBuilder builder;
        builder.is64 = c.is64;
        builder.bigEndian = c.bigEndian;
        builder.alignment = c.alignment;
        // The reader has to step over two notes to reach the wanted one. This one ends at byte 36,
        // so the next starts at 36 with alignment 4 but at 40 with alignment 8.
        builder.AddNote("GNU", 3, std::string(20, '\x11'));
        builder.AddNote("KezQZ", 2, std::string("FileVersion=9.9.9.9\0", 20)); // another type
        builder.AddNote("KezQZ", 1, kInfo);
        const fs::path file = dir / c.name;
        WriteFile(file, builder.Build());

        CVFileVersion version;
        EXPECT_TRUE(version.Initialize(file.c_str(), "FileVersion"));
        EXPECT_EQ(version, DBVERSION(2, 4, 1, 0, false));
        std::string product;
        EXPECT_TRUE(CVFileVersion::ReadEntry(file, "ProductVersion", product));
        EXPECT_EQ(product, "2.4");
    }
}

TEST(VFileVersionTest, MalformedElfFilesReadNothing)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("badelf");
    std::vector<std::pair<std::string, std::string>> files;

    files.emplace_back("truncated header", std::string("\x7F"
                                                       "ELF\x02\x01",
                                                       6));
    // Class 5 is neither 32-bit (1) nor 64-bit (2). The 106 bytes exceed a full header, so the
    // length is no reason to refuse the file.
    files.emplace_back("unknown class", std::string("\x7F"
                                                    "ELF\x05\x01",
                                                    6) +
                                            std::string(100, '\0'));
    {
        CElfBuilder builder;
        builder.AddNote("KezQZ", 1, kInfo);
        builder.claimedSize = CVFileVersion::maxInfoBytes + 1;
        files.emplace_back("section above the cap", builder.Build());
    }
    {
        CElfBuilder builder;
        builder.AddNote("KezQZ", 1, kInfo);
        builder.claimedSize = 1u << 20;
        files.emplace_back("section beyond the file", builder.Build());
    }
    {
        CElfBuilder builder;
        // Close to the 32-bit limit: adding the 20 bytes in front of the descriptor in 32-bit
        // arithmetic would wrap to 4 and seem to fit.
        builder.AddNote("KezQZ", 1, kInfo, 0xFFFFFFF0u);
        files.emplace_back("descriptor beyond the section", builder.Build());
    }
    {
        CElfBuilder builder;
        builder.AddNote("KezQZ", 1, kInfo);
        builder.sectionType = 1;
        files.emplace_back("not a note section", builder.Build());
    }
    {
        CElfBuilder builder;
        // Begins with the wanted owner name, so a comparison of the first five characters alone
        // would accept it.
        builder.AddNote("KezQZX", 1, kInfo);
        files.emplace_back("other owner", builder.Build());
    }
    {
        std::string elf;
        CElfBuilder builder;
        builder.AddNote("KezQZ", 1, kInfo);
        elf = builder.Build();
        // The header still announces two entries, but the second has lost its last 10 bytes.
        elf.resize(elf.size() - 10);
        files.emplace_back("cut section table", elf);
    }

    {
        CElfBuilder builder;
        builder.AddNote("KezQZ", 1, kInfo);
        std::string elf = builder.Build();
        elf[0x3A] = '\xFF'; // section header entries of 65535 bytes
        elf[0x3B] = '\xFF';
        files.emplace_back("huge section entries", elf);
    }

    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        WriteFile(file, content);
        CVFileVersion version;
        EXPECT_FALSE(version.Initialize(file.c_str(), "FileVersion"));
        EXPECT_TRUE(version.IsEmpty());
        EXPECT_TRUE(version.GetText().empty());
    }
}

TEST(VFileVersionTest, SideFile)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("side");
    const fs::path library = dir / "KezArchive.so";
    WriteFile(library, "not an ELF file");
    WriteFile(dir / "KezArchive.so.version", "# version information\r\n"
                                             "ProductName = KezArchive\r\n"
                                             "  FileVersion =  3.98.0.21539  \r\n"
                                             "FileVersion=1.0.0.0\n");

    CVFileVersion version(library.c_str(), "FileVersion");
    EXPECT_EQ(version, DBVERSION(3, 98, 0, 21539, false));
    EXPECT_EQ(version.GetText(), "3.98.0.21539");

    // A side file alone serves too, and a note in the file itself wins over it.
    const fs::path missing = dir / "Missing.so";
    WriteFile(dir / "Missing.so.version", "FileVersion=5.0\n");
    EXPECT_TRUE(version.Initialize(missing.c_str(), "FileVersion"));
    EXPECT_EQ(version, DBVERSION(5, 0, 0, 0, false));

    const fs::path both = dir / "Both.so";
    CElfBuilder builder;
    builder.AddNote("KezQZ", 1, kInfo);
    WriteFile(both, builder.Build());
    WriteFile(dir / "Both.so.version", "FileVersion=7.0.0.0\n");
    EXPECT_TRUE(version.Initialize(both.c_str(), "FileVersion"));
    EXPECT_EQ(version, DBVERSION(2, 4, 1, 0, false));
}

TEST(VFileVersionTest, NothingReadableLeavesAnEmptyVersion)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("none");
    const fs::path library = dir / "lib.so";
    WriteFile(library, "plain");
    WriteFile(dir / "lib.so.version", "ProductName=x\nFileVersion=not a version\n");

    struct SCase
    {
        const char* name;
        // Owns its text, since the paths below come from temporary strings.
        std::string path;
        const char* entry;
    };
    const std::vector<SCase> cases = {
        {"missing file", (dir / "nothing.so").string(), "FileVersion"},
        {"missing entry", library.string(), "Comments"},
        {"unparsable value", library.string(), "FileVersion"},
        {"empty entry name", library.string(), ""},
        {"empty path", "", "FileVersion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a loaded version, so being empty afterwards shows that the failed Initialize
        // cleared it.
        CVFileVersion version("/proc/self/exe", "FileVersion");
        ASSERT_FALSE(version.IsEmpty());
        EXPECT_FALSE(version.Initialize(c.path.c_str(), c.entry));
        EXPECT_TRUE(version.IsEmpty());
    }
    CVFileVersion version;
    EXPECT_FALSE(version.Initialize(nullptr, "FileVersion"));
    EXPECT_FALSE(version.Initialize(library.c_str(), nullptr));
}
} // namespace
