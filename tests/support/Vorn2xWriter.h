#pragma once

// Test-only writer of 2.x files (".vorn" objects and ".obx" archives): nothing in the system
// writes this format, so the fixtures of the reader, the archive extraction, the import
// engine and the benchmarks are made here. Every form the reader knows can be made: both
// byte orders, the old and the current header, plain and compressed content (zlib blocks
// of 102,400 decoded bytes, stored blocks), and broken forms on purpose.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::test {

using Bytes = std::vector<std::uint8_t>;

// The reference tokens of geometry and scene files; each is followed by a string naming
// another object as "folder*path".
inline constexpr std::uint16_t kVornReferenceTokens[] = {0x0218, 0x0228, 0x0258, 0x0259, 0x0309, 0x0A05, 0x0A0C};

struct SVornForm
{
    bool littleEndian = true;
    bool compressed = false;
    // Compressed content written as stored blocks (second word 0xFFFFFFFF).
    bool storedBlocks = false;
    // The old header form (old magic, 4 bytes except for fonts, the name); never compressed.
    bool oldHeader = false;
    // Decoded bytes per block; every block but the last holds exactly 102,400 in valid files.
    std::size_t blockSize = 102400;
    // A content that fills its last block exactly ends with an empty block; without it the
    // reader meets the end of the file where the next block should start.
    bool closingEmptyBlock = true;
    // Header bytes 28-31; negative: the largest compressed block actually written.
    std::int64_t largestBlockSize = -1;
};

// The decoded token stream of one file, and the file made from it.
class CVornStream
{
public:
    // Values in the file's byte order, every 0xFE doubled.
    CVornStream& Token(std::uint16_t id);
    CVornStream& Number(std::uint32_t value);
    CVornStream& String(const std::string& text);
    // A data value: opening token, storage flag, length, bytes, closing token.
    CVornStream& Data(const Bytes& bytes, bool raw = false, std::uint16_t openToken = 0x0001,
                      std::uint16_t closeToken = 0x0002);
    // Decoded bytes as they are (no escaping), for broken streams.
    CVornStream& Raw(const Bytes& bytes);

    const Bytes& Decoded() const { return m_decoded; }
    void SetLittleEndian(bool littleEndian) { m_littleEndian = littleEndian; }

private:
    void Escaped(const Bytes& bytes);
    Bytes m_decoded;
    bool m_littleEndian = true;
};

// A whole file of a kind (the reader's kind numbers 0 to 10; any other number gives a header
// of no kind) with this content, whose byte order must be the form's.
Bytes MakeVornFile(std::uint8_t kind, const CVornStream& content, const SVornForm& form = {});
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// An object file of a kind whose content names these references (each behind one of the
// reference tokens, in turn) and carries padding bytes of data, so that sizes differ.
Bytes MakeVornObject(std::uint8_t kind, const std::vector<std::string>& references, std::size_t padding = 0,
                     const SVornForm& form = {});

// An archive: a table of contents with every name, 0xF0F3, then each object's name,
// content (a complete 2.x file) and icon.
class CObxWriter
{
public:
    void AddObject(const std::string& name, const Bytes& content, const Bytes& icon = {});
    // A name in the table of contents only.
    void AddTocName(const std::string& name);
    Bytes Build(const SVornForm& form = {}) const;

private:
    struct SObject
    {
        std::string name;
        Bytes content;
        Bytes icon;
        bool tocOnly = false;
    };
    std::vector<SObject> m_objects;
};

// A 2.x data folder below root: for each entry "folder/path" (folder one of image,
// material, font, geom, scene) a ".vorn" file of that kind with its references. Answers the
// files' full paths in the order given.
struct SDataFolderEntry
{
    std::string relativePath;            // "scene/cars/red" without ".vorn"
    std::vector<std::string> references; // "material*paint/red", ...
    std::size_t padding = 0;
};
std::vector<std::filesystem::path> MakeDataFolder(const std::filesystem::path& root,
                                                  const std::vector<SDataFolderEntry>& entries);

// The kind number of a data folder's sub-folder name ("image" 4, "material" 5, "font" 2,
// "geom" 3, "scene" 6); 255 for others.
std::uint8_t VornKindOfFolder(const std::string& folder);

} // namespace kez::test
