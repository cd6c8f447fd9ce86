/*
 * Reads backup list files and turns their lines into checked entries. ReadBackupList loads the
 * text, CBackupListLines cuts it at CRLF, and the two line parsers peel '|' fields off the end,
 * leaving the path, which must be well-formed UTF-8 without control characters.
 * AddArchivesFromList builds a map keyed by archive path from such lines, and FindArchiveOfFile
 * uses its keys to trace an extracted file back to its archive and object name.
 */
#include "base/import2x/BackupLists.h"

#include "base/import2x/ArchiveContent.h"
#include "base/import2x/ImportEngineAnswers.h"
#include "base/utilities/TextConversion.h"

#include <cerrno>
#include <unistd.h>

namespace kez::import2x {

namespace {

// Ten digits cannot overflow the 64-bit sum, so the limit is checked once at the end. Signs and
// blanks are refused, leading zeros accepted; value is untouched on failure.
bool ParseDecimal(std::string_view text, std::uint32_t limit, std::uint32_t& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (result > limit)
        return false;
    value = static_cast<std::uint32_t>(result);
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The smallest code point that needs this length; anything below it is an overlong form.
        // C0 AF decodes to 0x2F, which is under 0x80 and refused, while E2 82 AC gives 0x20AC,
        // above 0x800, and passes.
        std::uint32_t min = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must precede the loop, which would otherwise read past the end of a cut sequence.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Splits the last field (after the last '|') off rest; false without a '|'.
bool TakeLastField(std::string_view& rest, std::string_view& field)
{
    // Working from the right lets the path, which comes first, contain '|' itself.
    const std::size_t bar = rest.rfind('|');
    if (bar == std::string_view::npos)
        return false;
    field = rest.substr(bar + 1);
    rest = rest.substr(0, bar);
    return true;
}

bool ParseMark(std::string_view field, bool& done)
{
    if (field == ".") {
        done = false;
        return true;
    }
    if (field == "*") {
        done = true;
        return true;
    }
    return false;
}

} // namespace

EBackupListRead ReadBackupList(int fd, std::string& content)
{
    content.clear();
    // The first seek rejects descriptors that cannot be positioned, such as pipes. The seek to the
    // end then yields the length and leaves the file offset there, as pread does not move it.
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return EBackupListRead::eSeekFailed;
    const off_t length = ::lseek(fd, 0, SEEK_END);
    if (length < 0)
        return EBackupListRead::eLengthUnknown;
    if (length == 0)
        return EBackupListRead::eEmpty;
    if (static_cast<std::uint64_t>(length) > kMaxBackupListBytes)
        return EBackupListRead::eTooLarge;
    content.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::pread(fd, content.data() + got, content.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            content.clear();
            return EBackupListRead::eReadFailed;
        }
        // The file became shorter than measured; what was read so far is kept.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) {
        content.clear();
        return EBackupListRead::eNothingRead;
    }
    content.resize(got);
    // Text from the first NUL on is dropped. If the NUL is the very first byte, the result is eOk
    // with empty content.
    const std::size_t nul = content.find('\0');
    if (nul != std::string::npos)
        content.resize(nul);
    return EBackupListRead::eOk;
}

bool CBackupListLines::Next(std::string_view& line)
{
    if (m_pos >= m_content.size())
        return false;
    const std::size_t end = m_content.find("\r\n", m_pos);
    // A last line without CRLF counts as incomplete and is not returned: "a\r\nb" yields "a" and
    // then the end.
    if (end == std::string_view::npos) {
        m_pos = m_content.size();
        return false;
    }
    line = m_content.substr(m_pos, end - m_pos);
    m_pos = end + 2;
    return true;
}

bool ListTextToWide(std::string_view path, std::wstring& out)
{
    if (path.empty() || path.size() > kMaxBackupLineBytes || !IsWellFormedUtf8(path))
        return false;
    // Testing bytes is enough, because the bytes of multi-byte UTF-8 sequences are all 0x80 or
    // above.
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    out = kez::utils::FromUtf8(std::string(path));
    return true;
}

bool ListPathToWide(std::string_view path, std::wstring& out)
{
    return ListTextToWide(path, out) && Kez26Utilities::IsConfinedRelativePath(out);
}

bool GetConfinedPathBelow(const std::wstring& path, const std::wstring& folder, std::wstring& relative)
{
    // The folder must come without a trailing '/'. With "/d/out", the path "/d/out/geom/a" gives
    // "geom/a", while "/d/outer/x" fails because a 'e' follows the prefix. The size test keeps the
    // index in range and ensures a non-empty remainder.
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != L'/')
        return false;
    relative = path.substr(folder.size() + 1);
    return Kez26Utilities::IsConfinedRelativePath(relative);
}

bool ParseFilesToImportLine(std::string_view line, SImportListLine& out)
{
    if (line.size() > kMaxBackupLineBytes)
        return false;
    std::string_view rest = line;
    std::string_view mark;
    std::string_view level;
    std::string_view type;
    std::string_view size;
    // The line reads path|size|type|level|mark: "geom/a.vorn|120|3|0|." is an unfinished entry of
    // size 120, type 3 and level 0.
    if (!TakeLastField(rest, mark) || !TakeLastField(rest, level) || !TakeLastField(rest, type) ||
        !TakeLastField(rest, size))
        return false;
    std::uint32_t uiType = 0;
    std::uint32_t uiLevel = 0;
    // Type 5 is refused here, while AddArchivesFromList accepts nothing else. The path is checked
    // as text only, not for confinement, so a caller needing that must test it. On failure out may
    // be partly filled.
    if (!ParseMark(mark, out.bDone) || !ParseDecimal(level, static_cast<std::uint32_t>(kMaxReferenceLevel), uiLevel) ||
        !ParseDecimal(type, 6, uiType) || uiType == 5 || !ParseDecimal(size, UINT32_MAX, out.uiSize) ||
        !ListTextToWide(rest, out.strPath))
        return false;
    out.ucType = static_cast<std::uint8_t>(uiType);
    out.ucLevel = static_cast<std::uint8_t>(uiLevel);
    return true;
}

bool ParseFilesToAnalyzeLine(std::string_view line, SAnalyzeListLine& out)
{
    if (line.size() > kMaxBackupLineBytes)
        return false;
    std::string_view rest = line;
    std::string_view mark;
    std::string_view type;
    std::string_view size;
    // Same layout without the level: path|size|type|mark. Here the path must also be confined,
    // since it is later appended to a base folder.
    if (!TakeLastField(rest, mark) || !TakeLastField(rest, type) || !TakeLastField(rest, size))
        return false;
    std::uint32_t uiType = 0;
    if (!ParseMark(mark, out.bDone) || !ParseDecimal(type, 6, uiType) || !ParseDecimal(size, UINT32_MAX, out.uiSize) ||
        !ListPathToWide(rest, out.strPath))
        return false;
    out.ucType = static_cast<std::uint8_t>(uiType);
    return true;
}

std::size_t AddArchivesFromList(std::string_view content, const std::wstring& base,
                                std::map<std::wstring, std::set<std::wstring>>& archives)
{
    std::size_t refused = 0;
    CBackupListLines lines(content);
    std::string_view line;
    SAnalyzeListLine entry;
    while (lines.Next(line)) {
        if (!ParseFilesToAnalyzeLine(line, entry) || entry.ucType != 5) {
            ++refused;
            continue;
        }
        // try_emplace leaves an archive that is already listed alone, together with its set of
        // names. The done mark plays no part here.
        archives.try_emplace(base + L"/" + entry.strPath);
    }
    return refused;
}

std::wstring WithoutExtension(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.find_last_of(L"/\\");
    // A dot before the last separator belongs to a folder: "a.b/c" stays whole, "a/b.ext" becomes
    // "a/b".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

bool FindArchiveOfFile(const std::map<std::wstring, std::set<std::wstring>>& archives, const std::wstring& file,
                       std::wstring& archive, std::wstring& name)
{
    for (const auto& entry : archives) {
        // An archive "/b/rooms.ext" owns the files below "/b/rooms/", so "/b/rooms/geom/x.vorn"
        // gives the name "geom/x". The added '/' keeps "/b/rooms2/..." from matching. If two
        // archives differ only in extension, the first in map order wins.
        const std::wstring prefix = WithoutExtension(entry.first) + L"/";
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0)
            continue;
        archive = entry.first;
        name = WithoutExtension(file.substr(prefix.size()));
        return !name.empty();
    }
    return false;
}

} // namespace kez::import2x
