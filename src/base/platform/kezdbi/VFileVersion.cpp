#include "base/platform/kezdbi/VFileVersion.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace {
constexpr std::uint32_t kSectionTypeNote = 7;
constexpr const char* kSideFileSuffix = ".version";
constexpr std::uint64_t kMaxSectionEntrySize = 128;

class CFileReader
{
public:
    explicit CFileReader(const std::string& path) : m_stream(path, std::ios::binary) {}

    bool IsOpen() const { return m_stream.is_open(); }

    bool Read(std::uint64_t offset, std::size_t size, std::vector<unsigned char>& out)
    {
        out.assign(size, 0);
        m_stream.clear();
        m_stream.seekg(static_cast<std::streamoff>(offset));
        if (!m_stream)
            return false;
        m_stream.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(m_stream.gcount()) == size;
    }

private:
    std::ifstream m_stream;
};

struct SElfLayout
{
    bool is64 = false;
    bool bigEndian = false;

    std::uint64_t Get(const unsigned char* bytes, std::size_t size) const noexcept
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t index = bigEndian ? i : size - 1 - i;
            value = value << 8 | bytes[index];
        }
        return value;
    }
};

std::string_view Trim(std::string_view text) noexcept
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Finds "entry=value" among the NUL-separated texts of a note descriptor.
bool FindInDescriptor(const unsigned char* desc, std::size_t size, const std::string& entry, std::string& value)
{
    std::string_view rest(reinterpret_cast<const char*>(desc), size);
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        const std::string_view item = rest.substr(0, end);
        const auto equals = item.find('=');
        if (equals != std::string_view::npos && item.substr(0, equals) == entry) {
            value.assign(item.substr(equals + 1));
            return true;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// Walks the notes of one note section.
bool FindInNotes(const SElfLayout& layout, const std::vector<unsigned char>& data, std::uint64_t alignment,
                 const std::string& entry, std::string& value)
{
    const std::size_t align = alignment == 8 ? 8 : 4;
    const auto padded = [align](std::uint64_t size) { return (size + align - 1) / align * align; };
    const std::string_view owner = CVFileVersion::noteOwner;
    std::size_t offset = 0;
    while (data.size() - offset >= 12) {
        const std::uint64_t nameSize = layout.Get(&data[offset], 4);
        const std::uint64_t descSize = layout.Get(&data[offset + 4], 4);
        const std::uint64_t type = layout.Get(&data[offset + 8], 4);
        // Name and descriptor each start at the section's note alignment.
        const std::uint64_t nameStart = offset + 12;
        const std::uint64_t descStart = padded(nameStart + nameSize);
        if (nameSize > data.size() || descStart > data.size() || descSize > data.size() - descStart)
            return false;
        const std::string_view name(reinterpret_cast<const char*>(data.data() + nameStart), nameSize);
        // The owner is stored with its terminating NUL.
        if (type == CVFileVersion::noteType && nameSize == owner.size() + 1 && name.substr(0, owner.size()) == owner &&
            name[owner.size()] == '\0' &&
            FindInDescriptor(data.data() + descStart, static_cast<std::size_t>(descSize), entry, value))
            return true;
        const std::uint64_t next = padded(descStart + descSize);
        if (next <= offset || next > data.size())
            return false;
        offset = static_cast<std::size_t>(next);
    }
    return false;
}

bool ReadFromElfNote(const std::string& path, const std::string& entry, std::string& value)
{
    CFileReader file(path);
    std::vector<unsigned char> header;
    if (!file.IsOpen() || !file.Read(0, 64, header))
        return false;
    if (std::memcmp(header.data(),
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        (header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2))
        return false;
    SElfLayout layout;
    layout.is64 = header[4] == 2;
    layout.bigEndian = header[5] == 2;

    const std::uint64_t sectionOffset = layout.is64 ? layout.Get(&header[0x28], 8) : layout.Get(&header[0x20], 4);
    const std::uint64_t entrySize = layout.Get(&header[layout.is64 ? 0x3A : 0x2E], 2);
    const std::uint64_t sectionCount = layout.Get(&header[layout.is64 ? 0x3C : 0x30], 2);
    const std::size_t neededEntrySize = layout.is64 ? 64 : 40;
    // Real section headers are 40 or 64 bytes; a larger claim only makes the table read bigger.
    if (sectionOffset == 0 || sectionCount == 0 || entrySize < neededEntrySize || entrySize > kMaxSectionEntrySize)
        return false;

    std::vector<unsigned char> table;
    if (!file.Read(sectionOffset, static_cast<std::size_t>(entrySize * sectionCount), table))
        return false;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const unsigned char* section = &table[static_cast<std::size_t>(i * entrySize)];
        if (layout.Get(section + 4, 4) != kSectionTypeNote)
            continue;
        const std::uint64_t offset = layout.is64 ? layout.Get(section + 0x18, 8) : layout.Get(section + 0x10, 4);
        const std::uint64_t size = layout.is64 ? layout.Get(section + 0x20, 8) : layout.Get(section + 0x14, 4);
        const std::uint64_t alignment = layout.is64 ? layout.Get(section + 0x30, 8) : layout.Get(section + 0x20, 4);
        std::vector<unsigned char> notes;
        if (size == 0 || size > CVFileVersion::maxInfoBytes ||
            !file.Read(offset, static_cast<std::size_t>(size), notes))
            continue;
        if (FindInNotes(layout, notes, alignment, entry, value))
            return true;
    }
    return false;
}

bool ReadFromSideFile(const std::string& path, const std::string& entry, std::string& value)
{
    std::ifstream file(path + kSideFileSuffix, std::ios::binary);
    if (!file)
        return false;
    std::string content(CVFileVersion::maxInfoBytes, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));

    std::string_view rest(content);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && Trim(line.substr(0, equals)) == entry) {
            value.assign(Trim(line.substr(equals + 1)));
            return true;
        }
    }
    return false;
}

// Version resources often write "1, 2, 3, 4".
std::string NormaliseVersionText(const std::string& text)
{
    if (text.find(',') == std::string::npos)
        return text;
    std::string result;
    for (char c : text) {
        if (c == ',')
            result.push_back('.');
        else if (c != ' ' && c != '\t')
            result.push_back(c);
    }
    return result;
}
} // namespace

CVFileVersion::CVFileVersion(const char* path, const char* entry)
{
    Initialize(path, entry);
}

bool CVFileVersion::Initialize(const char* path, const char* entry)
{
    static_cast<DBVERSION&>(*this) = DBVERSION();
    m_text.clear();
    if (path == nullptr || entry == nullptr || *path == '\0' || *entry == '\0')
        return false;
    std::string text;
    if (!ReadEntry(path, entry, text))
        return false;
    m_text = text;
    return FromString(NormaliseVersionText(text));
}

bool CVFileVersion::ReadEntry(const std::string& path, const std::string& entry, std::string& value)
{
    if (entry.empty())
        return false;
    return ReadFromElfNote(path, entry, value) || ReadFromSideFile(path, entry, value);
}
