#pragma once

// Readers of the backup lists of a 2.x import run (FilesToAnalyze.bak, ArchivesToAnalyze.bak,
// FilesToImport.bak) when a run is resumed. The lists are outside input: a list is read only
// up to kMaxBackupListBytes, a line longer than kMaxBackupLineBytes or not in the lists'
// format is refused, and every path must be a confined relative path before a caller joins
// it to a folder.
//
// A line is "path|size|type|.\r\n" (analyse and archive lists) or "path|size|type|level|.\r\n"
// (import list); the last field is the one-byte mark, "." pending and "*" done. Paths are
// 8-bit: ASCII byte for byte, otherwise UTF-8.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace kez::import2x {

inline constexpr std::size_t kMaxBackupListBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxBackupLineBytes = std::size_t{16} << 10;

enum class EBackupListRead
{
    eOk,
    eSeekFailed,
    eLengthUnknown,
    eEmpty,
    eTooLarge,
    eReadFailed,
    eNothingRead,
};

// Reads the whole list behind the descriptor, from its start, into content (the bytes up to
// a first NUL). The descriptor is not closed.
EBackupListRead ReadBackupList(int fd, std::string& content);

// The complete lines of a list's content, each without its CR LF, in order. A rest without
// CR LF at the end (a line cut when the writer stopped) is not a line.
class CBackupListLines
{
public:
    explicit CBackupListLines(std::string_view content) : m_content(content) {}
    bool Next(std::string_view& line);
    // Offset of the next line in the content.
    std::size_t GetPosition() const { return m_pos; }

private:
    std::string_view m_content;
    std::size_t m_pos = 0;
};

// A list path to wide text; false for an empty path, for bytes that are neither ASCII nor
// well-formed UTF-8 and for control characters.
bool ListTextToWide(std::string_view path, std::wstring& out);
// The same, and false for a path that is not a confined relative path (no "..", ".", empty
// segment, not absolute).
bool ListPathToWide(std::string_view path, std::wstring& out);

// The part of path below folder when path is folder + "/" + a confined relative path.
bool GetConfinedPathBelow(const std::wstring& path, const std::wstring& folder, std::wstring& relative);

struct SImportListLine
{
    std::wstring strPath;
    std::uint32_t uiSize = 0;
    // 0 images, 1 materials, 2 fonts, 3 geometries, 4 scenes, 6 a reference of unknown kind.
    std::uint8_t ucType = 0;
    std::uint8_t ucLevel = 0;
    bool bDone = false;
};

// One line of FilesToImport.bak without its CR LF. False (out unspecified) for a line that
// is too long, lacks a field, holds a number that is not plain decimal or out of range, a
// type other than 0 to 4 and 6 (a reference of unknown kind), a mark other than "." and "*",
// or a path ListTextToWide refuses.
// The path is not checked further: it is absolute for folder sources (check it with
// GetConfinedPathBelow) and relative to the temporary folder for archive sources (check it
// with Kez26Utilities::IsConfinedRelativePath). The fields are taken from the right, so a
// '|' inside the path stays part of it.
bool ParseFilesToImportLine(std::string_view line, SImportListLine& out);

struct SAnalyzeListLine
{
    std::wstring strPath;
    std::uint32_t uiSize = 0;
    // 0 to 4 and 6 for files, 5 for archives.
    std::uint8_t ucType = 0;
    bool bDone = false;
};

// One line of FilesToAnalyze.bak or ArchivesToAnalyze.bak without its CR LF; the same
// refusals as ParseFilesToImportLine, types 0 to 6.
bool ParseFilesToAnalyzeLine(std::string_view line, SAnalyzeListLine& out);

// The archives of ArchivesToAnalyze.bak's content: base + "/" + every archive path (type 5)
// inserted into archives, keeping the names of a path already there. Answers the number of
// lines refused.
std::size_t AddArchivesFromList(std::string_view content, const std::wstring& base,
                                std::map<std::wstring, std::set<std::wstring>>& archives);

// The archive a file to import came from: the first archive (in key order) whose path
// without its extension, followed by '/', begins file; name = the rest of file without its
// extension. False when no archive fits or the rest is empty.
bool FindArchiveOfFile(const std::map<std::wstring, std::set<std::wstring>>& archives, const std::wstring& file,
                       std::wstring& archive, std::wstring& name);

// The path without the extension of its last segment.
std::wstring WithoutExtension(const std::wstring& path);

} // namespace kez::import2x
