#include "base/utilities/VornFileHeader.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

void PutTag(Bytes& bytes, uint32_t value, bool leastFirst)
{
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] =
            static_cast<unsigned char>((value >> (leastFirst ? 8 * i : 8 * (3 - i))) & 0xFF);
}

void PutName(Bytes& bytes, size_t offset, const char* name)
{
    std::memcpy(bytes.data() + offset, name, std::strlen(name));
}

// A full-layout header: tag bytes in the file's order, the name from byte 4.
Bytes Full(uint32_t fullTag, const char* name, bool leastFirst, unsigned char byteOrder, unsigned char compression)
{
    Bytes bytes(36, 0);
    PutTag(bytes, fullTag, leastFirst);
    PutName(bytes, 4, name);
    bytes[32] = byteOrder;
    bytes[33] = compression;
    bytes[34] = 0xAB;
    bytes[35] = 0xCD;
    return bytes;
}

// A compact-layout header: tag, four skipped bytes, the name from nameOffset.
Bytes Compact(uint32_t compactTag, const char* name, bool leastFirst, size_t nameOffset)
{
    Bytes bytes(36, 0);
    PutTag(bytes, compactTag, leastFirst);
    bytes[4] = 0x11;
    bytes[5] = 0x22;
    bytes[6] = 0x33;
    bytes[7] = 0x44;
    PutName(bytes, nameOffset, name);
    bytes[33] = 0x55;
    return bytes;
}

std::array<unsigned char, 36> BytesOf(const VornFileHeader& header)
{
    unsigned char raw[36];
    header.GetBytes(raw);
    std::array<unsigned char, 36> out{};
    std::memcpy(out.data(), raw, 36);
    return out;
}

std::array<unsigned char, 36> Array(const Bytes& bytes)
{
    std::array<unsigned char, 36> out{};
    std::memcpy(out.data(), bytes.data(), std::min<size_t>(bytes.size(), 36));
    return out;
}

// The full-layout form a recognised compact header is rewritten to.
std::array<unsigned char, 36> Rewritten(int row, unsigned char byteOrder)
{
    Bytes bytes(36, 0);
    PutTag(bytes, VornFileTypeTable[row].fullTag, true);
    PutName(bytes, 4, VornFileTypeTable[row].typeName);
    bytes[32] = byteOrder;
    return Array(bytes);
}

class VornFileHeaderFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = kez::test::TestEnvironment::MakeTempDir("vorn"); }

    std::wstring Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = m_folder / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.wstring();
    }

    fs::path m_folder;
};

} // namespace

TEST(VornFileHeaderTest, TableHoldsElevenRowsWithSwappedColumnsAndEndRow)
{
    for (int row = 0; row < kVornKindCount; ++row) {
        const VornFileTypeRow& type = VornFileTypeTable[row];
        // Kinds 9 and 10 continue at 0x07CE0010, not 0x07CE000A.
        EXPECT_EQ(type.fullTag, (row < 9 ? 0x07CE0001u : 0x07CE0007u) + static_cast<uint32_t>(row));
        EXPECT_EQ(type.fullTagSwapped, __builtin_bswap32(type.fullTag));
        EXPECT_EQ(type.compactTagSwapped, __builtin_bswap32(type.compactTag));
        ASSERT_NE(type.typeName, nullptr);
        EXPECT_LE(std::strlen(type.typeName), 18u);
    }
    EXPECT_EQ(VornFileTypeTable[kVornKindCount].typeName, nullptr);
    EXPECT_EQ(VornFileTypeTable[kVornKindCount].fullTag, 0u);
}

TEST(VornFileHeaderTest, KindsBeyondTheEighthAreNotRecognised)
{
    for (int row = kVornHeaderTestTypeCount; row < kVornKindCount; ++row) {
        SCOPED_TRACE(VornFileTypeTable[row].typeName);
        VornFileHeader full;
        EXPECT_FALSE(
            full.Identify(Full(VornFileTypeTable[row].fullTag, VornFileTypeTable[row].typeName, true, 1, 0).data(),
                          VornFileHeader::kHeaderSize));
        VornFileHeader compact;
        const Bytes bytes = Compact(VornFileTypeTable[row].compactTag, VornFileTypeTable[row].typeName, true, 8);
        EXPECT_FALSE(compact.Identify(bytes.data(), bytes.size()));
    }
}

TEST(VornFileHeaderTest, FreshRecordHasNoType)
{
    const VornFileHeader header;
    EXPECT_EQ(header.typeIndex, 255);
    EXPECT_EQ(header.compressed, 0);
}

TEST(VornFileHeaderTest, FullLayoutInBothByteOrdersForEveryType)
{
    for (int row = 0; row < 8; ++row) {
        for (const bool leastFirst : {true, false}) {
            SCOPED_TRACE(std::string(VornFileTypeTable[row].typeName) + (leastFirst ? " LE" : " BE"));
            const Bytes bytes = Full(VornFileTypeTable[row].fullTag, VornFileTypeTable[row].typeName, leastFirst,
                                     leastFirst ? 1 : 0, 1);
            VornFileHeader header;
            EXPECT_TRUE(header.Identify(bytes.data(), bytes.size()));
            EXPECT_EQ(header.typeIndex, row);
            EXPECT_EQ(header.compressed, 1);
            EXPECT_EQ(BytesOf(header), Array(bytes));
            EXPECT_EQ(header.tag, leastFirst ? VornFileTypeTable[row].fullTag : VornFileTypeTable[row].fullTagSwapped);
        }
    }
}

TEST(VornFileHeaderTest, CompactLayoutInBothByteOrdersForEveryType)
{
    for (int row = 0; row < 8; ++row) {
        for (const bool leastFirst : {true, false}) {
            SCOPED_TRACE(std::string(VornFileTypeTable[row].typeName) + (leastFirst ? " LE" : " BE"));
            const size_t nameOffset = row == 2 ? 4 : 8;
            Bytes bytes =
                Compact(VornFileTypeTable[row].compactTag, VornFileTypeTable[row].typeName, leastFirst, nameOffset);
            VornFileHeader header;
            EXPECT_TRUE(header.Identify(bytes.data(), bytes.size()));
            EXPECT_EQ(header.typeIndex, row);
            EXPECT_EQ(header.compressed, 0);
            EXPECT_EQ(header.tag, VornFileTypeTable[row].fullTag);
            EXPECT_EQ(BytesOf(header), Rewritten(row, leastFirst ? 1 : 0));
        }
    }
}

TEST(VornFileHeaderTest, DecisionTable)
{
    enum class After
    {
        Unchanged, // the header bytes stay as read
        Zeroed,    // all 36 header bytes zero
        Rewritten, // the full-layout form of the type
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool result;
        int typeIndex;
        After after;
        unsigned char byteOrder;
    };
    const uint32_t archive = VornFileTypeTable[0].fullTag;
    const uint32_t archiveCompact = VornFileTypeTable[0].compactTag;
    Bytes shortFull = Full(archive, "Vorn_Archive", true, 1, 1);
    shortFull.resize(35);
    Bytes shortCompact = Compact(archiveCompact, "Vorn_Archive", true, 8);
    shortCompact.resize(20);
    Bytes compactWithOrderByte = Compact(archiveCompact, "Vorn_Archive", true, 8);
    compactWithOrderByte[32] = 1;
    Bytes compactWithZeroOrderByte = Compact(VornFileTypeTable[6].compactTag, "Vorn_Scene", false, 8);
    compactWithZeroOrderByte[32] = 0;
    Bytes nameCut = Full(archive, "Vorn_Archive", true, 1, 0);
    nameCut[9] = 0;
    Bytes nameFollowed = Full(archive, "Vorn_ArchiveXYZ", true, 1, 0);
    Bytes compactNameCut = Compact(archiveCompact, "Vorn_Archive", true, 8);
    compactNameCut[12] = 0;
    Bytes garbage(36, 0x5A);
    const std::vector<Case> cases = {
        {"LE tag with byte order 0", Full(archive, "Vorn_Archive", true, 0, 1), false, 255, After::Zeroed, 0},
        {"BE tag with byte order 1", Full(archive, "Vorn_Archive", false, 1, 1), false, 255, After::Zeroed, 0},
        {"byte order 2", Full(archive, "Vorn_Archive", true, 2, 1), false, 255, After::Zeroed, 0},
        {"full tag of the font, name of geom", Full(VornFileTypeTable[2].fullTag, "Vorn_Geom", true, 1, 0), false, 255,
         After::Unchanged, 0},
        {"name cut short by a zero", nameCut, false, 255, After::Unchanged, 0},
        {"name followed by characters", nameFollowed, true, 0, After::Unchanged, 0},
        {"full header one byte short", shortFull, false, 255, After::Zeroed, 0},
        {"compact header short but whole", shortCompact, true, 0, After::Rewritten, 1},
        {"compact font with the name from byte 8", Compact(VornFileTypeTable[2].compactTag, "Vorn_Font", true, 8),
         false, 255, After::Unchanged, 0},
        {"compact archive with the name from byte 4", Compact(archiveCompact, "Vorn_Archive", true, 4), false, 255,
         After::Unchanged, 0},
        {"compact with byte 32 at 1", compactWithOrderByte, true, 0, After::Rewritten, 1},
        {"compact BE with byte 32 at 0", compactWithZeroOrderByte, true, 6, After::Rewritten, 0},
        {"compact name cut short", compactNameCut, false, 255, After::Unchanged, 0},
        {"unknown tag", garbage, false, 255, After::Zeroed, 0},
        {"empty file", Bytes{}, false, 255, After::Zeroed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornFileHeader header;
        EXPECT_EQ(header.Identify(c.bytes.data(), c.bytes.size()), c.result);
        EXPECT_EQ(header.typeIndex, c.typeIndex);
        switch (c.after) {
        case After::Unchanged:
            EXPECT_EQ(BytesOf(header), Array(c.bytes));
            break;
        case After::Zeroed:
            EXPECT_EQ(BytesOf(header), (std::array<unsigned char, 36>{}));
            break;
        case After::Rewritten:
            EXPECT_EQ(BytesOf(header), Rewritten(c.typeIndex, c.byteOrder));
            EXPECT_EQ(header.compressed, 0);
            break;
        }
    }
}

TEST_F(VornFileHeaderFileTest, ReadsTheFilesHeader)
{
    Bytes full = Full(VornFileTypeTable[0].fullTag, "Vorn_Archive", false, 0, 1);
    full.resize(4096, 0x77); // the body is never read
    const std::wstring path = Write("a.obx", full);
    VornFileHeader header;
    EXPECT_TRUE(header.ReadAndIdentify(path.c_str()));
    EXPECT_EQ(header.typeIndex, 0);
    EXPECT_EQ(header.tag, 0x0100CE07u);
    EXPECT_EQ(header.compressed, 1);

    const std::wstring shortPath = Write("short.vorn", Bytes{0x01, 0x00, 0xCE, 0x07, 'V'});
    VornFileHeader shortHeader;
    EXPECT_FALSE(shortHeader.ReadAndIdentify(shortPath.c_str()));
    EXPECT_EQ(shortHeader.typeIndex, 255);
    EXPECT_EQ(BytesOf(shortHeader), (std::array<unsigned char, 36>{}));
}

TEST_F(VornFileHeaderFileTest, WhatCannotBeReadIsNotRecognised)
{
    const std::wstring missing = (m_folder / "missing.obx").wstring();
    const std::wstring folder = m_folder.wstring();
    const fs::path fifo = m_folder / "pipe.obx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring fifoPath = fifo.wstring();
    const std::wstring empty;
    for (const wchar_t* path :
         {static_cast<const wchar_t*>(nullptr), empty.c_str(), missing.c_str(), folder.c_str(), fifoPath.c_str()}) {
        VornFileHeader header;
        header.tag = 0x12345678;
        EXPECT_FALSE(header.ReadAndIdentify(path));
        EXPECT_EQ(header.typeIndex, 255);
        EXPECT_EQ(header.tag, 0x12345678u); // the record stays as it was
    }
}

TEST_F(VornFileHeaderFileTest, BackslashesSeparateFolders)
{
    fs::create_directory(m_folder / "sub");
    const Bytes bytes = Compact(VornFileTypeTable[4].compactTag, "Vorn_Image", true, 8);
    Write("sub/i.vorn", bytes);
    std::wstring path = m_folder.wstring() + L"\\sub\\i.vorn";
    VornFileHeader header;
    EXPECT_TRUE(header.ReadAndIdentify(path.c_str()));
    EXPECT_EQ(header.typeIndex, 4);
}
