/*
 * Turns tokens and values into the bytes of a 2.x file. A CVornStream gathers the decoded content,
 * MakeVornFile puts a header before it and adds it plain or cut into blocks, and MakeVornObject
 * and CObxWriter::Build fill such a stream from references or archive members. Numbers are encoded
 * as they are appended, so the stream's byte order has to be set before the first one and match
 * the form's. MakeDataFolder puts the results on disk through WriteBytes.
 */
#include "support/Vorn2xWriter.h"

#include "base/utilities/VornKindTable.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <zlib.h>

namespace kez::test {

namespace {

// Opens a token. Inside a value the same byte is doubled, which is how the two are told apart.
constexpr std::uint8_t kMarker = 0xFE;
constexpr std::uint16_t kTokenObject = 0x0F05;
constexpr std::uint16_t kTokenIcon = 0x0F06;
constexpr std::uint16_t kTokenContent = 0x0F07;
constexpr std::uint16_t kTokenEndOfToc = 0xF0F3;
constexpr std::uint16_t kTokenPlainNumber = 0x0101;

// 0x01020304 becomes 04 03 02 01 in little-endian order and 01 02 03 04 otherwise.
void PutWord(Bytes& out, std::uint32_t value, bool littleEndian)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = littleEndian ? 8 * i : 8 * (3 - i);
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void PutReversedWord(Bytes& out, std::uint32_t value, bool littleEndian)
{
    PutWord(out, value, !littleEndian);
}

// Null for a kind outside the table; the header functions then leave the tag zero and the name
// out.
const VornFileTypeRow* RowOf(std::uint8_t kind)
{
    return kind < kVornKindCount ? &VornFileTypeTable[kind] : nullptr;
}

// Fixed 36 bytes: tag at 0, name at 4, largest block at 28, byte order flag at 32, compression
// flag at 33. What isn't set stays zero.
Bytes Header(std::uint8_t kind, const SVornForm& form, std::uint32_t largest)
{
    Bytes header(36, 0);
    const VornFileTypeRow* row = RowOf(kind);
    if (row != nullptr) {
        Bytes magic;
        PutWord(magic, row->fullTag, form.littleEndian);
        std::copy(magic.begin(), magic.end(), header.begin());
        // At most 18 bytes, so the name ends by byte 21 and can't run into the fields from 28 on.
        std::memcpy(header.data() + 4, row->typeName, std::min<std::size_t>(std::strlen(row->typeName), 18));
    }
    // Little-endian whatever the form's byte order, unlike the tag.
    for (int i = 0; i < 4; ++i)
        header[28 + i] = static_cast<std::uint8_t>((largest >> (8 * i)) & 0xFF);
    header[32] = form.littleEndian ? 1 : 0;
    header[33] = form.compressed ? 1 : 0;
    return header;
}

// Its length varies with the name, which is written without a terminating zero; the content
// follows directly.
Bytes OldHeader(std::uint8_t kind, const SVornForm& form)
{
    Bytes header;
    const VornFileTypeRow* row = RowOf(kind);
    PutWord(header, row != nullptr ? row->compactTag : 0, form.littleEndian);
    if (kind != kVornFontKind)
        header.insert(header.end(), 4, 0);
    if (row != nullptr)
        header.insert(header.end(), row->typeName, row->typeName + std::strlen(row->typeName));
    return header;
}

// Two words, then the bytes. A stored block has its length and 0xFFFFFFFF, and leaves largest
// alone; a packed one has its length and the same length in the opposite byte order.
void AppendBlock(Bytes& out, const std::uint8_t* begin, std::size_t count, const SVornForm& form,
                 std::uint32_t& largest)
{
    if (form.storedBlocks) {
        PutWord(out, static_cast<std::uint32_t>(count), form.littleEndian);
        // All four bytes are equal, so the byte order passed here makes no difference.
        PutWord(out, 0xFFFFFFFF, true);
        out.insert(out.end(), begin, begin + count);
        return;
    }
    // Starts as the worst-case size, which makes room for the output; compress then lowers it to
    // the bytes really written, and only those are copied.
    uLongf length = compressBound(static_cast<uLong>(count));
    Bytes packed(length);
    compress(packed.data(), &length, begin, static_cast<uLong>(count));
    PutWord(out, static_cast<std::uint32_t>(length), form.littleEndian);
    PutReversedWord(out, static_cast<std::uint32_t>(length), form.littleEndian);
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
    largest = std::max(largest, static_cast<std::uint32_t>(length));
}

// The content cut into blocks; answers the largest compressed block.
std::uint32_t AppendBlocks(Bytes& out, const Bytes& decoded, const SVornForm& form)
{
    // With 0 the loop below would append empty blocks without end for any non-empty content.
    const std::size_t blockSize = std::max<std::size_t>(form.blockSize, 1);
    std::uint32_t largest = 0;
    std::size_t offset = 0;
    // A block shorter than blockSize ends the content. With blockSize 4, 10 bytes give blocks of
    // 4, 4 and 2; 8 bytes give 4 and 4, then an empty one if the form asks for it. Empty content
    // gives one empty block in either case.
    for (;;) {
        const std::size_t count = std::min(blockSize, decoded.size() - offset);
        AppendBlock(out, decoded.data() + offset, count, form, largest);
        offset += count;
        if (count < blockSize)
            break;
        if (offset == decoded.size()) {
            if (form.closingEmptyBlock)
                AppendBlock(out, decoded.data() + offset, 0, form, largest);
            break;
        }
    }
    return largest;
}

} // namespace

// High byte first in both byte orders, and not escaped: 0x0F05 becomes FE 0F 05.
CVornStream& CVornStream::Token(std::uint16_t id)
{
    m_decoded.push_back(kMarker);
    m_decoded.push_back(static_cast<std::uint8_t>(id >> 8));
    m_decoded.push_back(static_cast<std::uint8_t>(id & 0xFF));
    return *this;
}

// Escaping comes after the byte order is applied: 254 in little-endian order becomes FE FE 00 00
// 00.
CVornStream& CVornStream::Number(std::uint32_t value)
{
    Bytes bytes;
    PutWord(bytes, value, m_littleEndian);
    Escaped(bytes);
    return *this;
}

// The length counts the text before escaping, so a 0xFE in it takes two bytes but counts as one.
CVornStream& CVornStream::String(const std::string& text)
{
    Number(static_cast<std::uint32_t>(text.size()));
    Escaped(Bytes(text.begin(), text.end()));
    return *this;
}

// The length is that of the unescaped bytes in both storage modes; the flag byte, 1 for raw, tells
// whether 0xFE was doubled.
CVornStream& CVornStream::Data(const Bytes& bytes, bool raw, std::uint16_t openToken, std::uint16_t closeToken)
{
    Token(openToken);
    Escaped({static_cast<std::uint8_t>(raw ? 1 : 0)});
    Number(static_cast<std::uint32_t>(bytes.size()));
    if (raw)
        Raw(bytes);
    else
        Escaped(bytes);
    Token(closeToken);
    return *this;
}

CVornStream& CVornStream::Raw(const Bytes& bytes)
{
    m_decoded.insert(m_decoded.end(), bytes.begin(), bytes.end());
    return *this;
}

void CVornStream::Escaped(const Bytes& bytes)
{
    for (const std::uint8_t byte : bytes) {
        m_decoded.push_back(byte);
        if (byte == kMarker)
            m_decoded.push_back(kMarker);
    }
}

// The old header is checked first, so it overrides compressed. The form's byte order reaches only
// the header and the block words here; the content is already encoded.
Bytes MakeVornFile(std::uint8_t kind, const CVornStream& content, const SVornForm& form)
{
    if (form.oldHeader) {
        Bytes file = OldHeader(kind, form);
        file.insert(file.end(), content.Decoded().begin(), content.Decoded().end());
        return file;
    }
    if (!form.compressed) {
        Bytes file =
            Header(kind, form, form.largestBlockSize >= 0 ? static_cast<std::uint32_t>(form.largestBlockSize) : 0);
        file.insert(file.end(), content.Decoded().begin(), content.Decoded().end());
        return file;
    }
    // The blocks come before the header because it holds the largest packed length. With stored
    // blocks that stays 0 unless the form sets a value.
    Bytes blocks;
    const std::uint32_t largest = AppendBlocks(blocks, content.Decoded(), form);
    Bytes file =
        Header(kind, form, form.largestBlockSize >= 0 ? static_cast<std::uint32_t>(form.largestBlockSize) : largest);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// Replaces an existing file. The stream is closed before it is tested, so that a failure in the
// last flush also gives false.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

Bytes MakeVornObject(std::uint8_t kind, const std::vector<std::string>& references, std::size_t padding,
                     const SVornForm& form)
{
    CVornStream stream;
    stream.SetLittleEndian(form.littleEndian);
    stream.Token(kTokenPlainNumber).Number(kind);
    // Walks the seven reference tokens in a circle: the eighth reference gets the first token
    // again.
    std::size_t next = 0;
    for (const std::string& reference : references) {
        stream.Token(kVornReferenceTokens[next]).String(reference);
        next = (next + 1) % std::size(kVornReferenceTokens);
    }
    if (padding > 0) {
        // A fixed pattern, equal for equal sizes, with 0xFE at indexes 1, 6, 11 and so on to
        // exercise the escaping: 10 padding bytes take 12 in the stream.
        Bytes bytes(padding);
        for (std::size_t i = 0; i < padding; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 5 == 1 ? 0xFE : (i * 31) & 0xFF);
        stream.Token(0x0102).Data(bytes);
    }
    return MakeVornFile(kind, stream, form);
}

void CObxWriter::AddObject(const std::string& name, const Bytes& content, const Bytes& icon)
{
    m_objects.push_back({name, content, icon, false});
}

void CObxWriter::AddTocName(const std::string& name)
{
    m_objects.push_back({name, {}, {}, true});
}

// All names come first, those without a body included, and then the bodies in the same order. An
// object's content is a whole file with markers of its own, so Data escapes it again; an empty
// icon leaves out its token.
Bytes CObxWriter::Build(const SVornForm& form) const
{
    CVornStream stream;
    stream.SetLittleEndian(form.littleEndian);
    for (const SObject& object : m_objects)
        stream.Token(kTokenObject).String(object.name);
    stream.Token(kTokenEndOfToc);
    for (const SObject& object : m_objects) {
        if (object.tocOnly)
            continue;
        stream.Token(kTokenObject).String(object.name);
        stream.Token(kTokenContent).Data(object.content);
        if (!object.icon.empty())
            stream.Token(kTokenIcon).Data(object.icon);
    }
    return MakeVornFile(0, stream, form);
}

// The spelling must match exactly: "Image" gives 255.
std::uint8_t VornKindOfFolder(const std::string& folder)
{
    if (folder == "image")
        return 4;
    if (folder == "material")
        return 5;
    if (folder == "font")
        return 2;
    if (folder == "geom")
        return 3;
    if (folder == "scene")
        return 6;
    return 255;
}

std::vector<std::filesystem::path> MakeDataFolder(const std::filesystem::path& root,
                                                  const std::vector<SDataFolderEntry>& entries)
{
    std::vector<std::filesystem::path> paths;
    for (const SDataFolderEntry& entry : entries) {
        // The extension is added to the text, so a dot in the name survives: "geom/a.b" becomes
        // "geom/a.b.vorn".
        const std::filesystem::path path = root / (entry.relativePath + ".vorn");
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        // The part before the first slash picks the kind: "scene/cars/red" gives "scene", kind 6.
        // Without a slash the whole text is taken.
        const std::string folder = entry.relativePath.substr(0, entry.relativePath.find('/'));
        WriteBytes(path, MakeVornObject(VornKindOfFolder(folder), entry.references, entry.padding));
        paths.push_back(path);
    }
    return paths;
}

} // namespace kez::test
