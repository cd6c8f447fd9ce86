// The readers of a resumed import's backup lists: whatever the bytes, they answer without
// crashing, every line they take is within the caps and every path they hand on is one a
// caller may join to a folder.
#include "base/import2x/ArchiveContent.h"
#include "base/import2x/BackupLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

using namespace kez::import2x;

namespace {

// True for a character below 0x20 (tab, CR and LF included) or for 0x7F; empty text gives false.
bool HasControl(const std::wstring& text)
{
    for (const wchar_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    std::map<std::wstring, std::set<std::wstring>> archives;
    std::size_t count = 0;
    CBackupListLines lines(content);
    std::string_view line;
    while (lines.Next(line)) {
        ++count;
        // A lone CR or LF may stay inside a line, only the pair may not; the position may equal
        // the content's size once the last line is taken.
        if (line.find("\r\n") != std::string_view::npos || lines.GetPosition() > content.size())
            std::abort();
        SImportListLine import;
        if (ParseFilesToImportLine(line, import)) {
            // Types 0 to 4 and 6 pass here; the analyze line below also admits 5.
            if (line.size() > kMaxBackupLineBytes || import.strPath.empty() || HasControl(import.strPath) ||
                import.ucType > 6 || import.ucType == 5)
                std::abort();
            std::wstring relative;
            // A path that is not below /data may be refused; only an accepted one must give a
            // confined relative path.
            if (GetConfinedPathBelow(import.strPath, L"/data", relative) &&
                !Kez26Utilities::IsConfinedRelativePath(relative))
                std::abort();
        }
        SAnalyzeListLine analyze;
        if (ParseFilesToAnalyzeLine(line, analyze)) {
            if (!Kez26Utilities::IsConfinedRelativePath(analyze.strPath) || analyze.ucType > 6)
                std::abort();
            std::wstring archive, name;
            if (FindArchiveOfFile(archives, L"/data/" + analyze.strPath, archive, name) &&
                (archives.count(archive) == 0 || name.empty()))
                std::abort();
        }
    }
    // The left operand runs first and fills the map, so the size compared is the final one. Three
    // lines may give three archives at most.
    if (AddArchivesFromList(content, L"/data", archives) > count || archives.size() > count)
        std::abort();
    for (const auto& entry : archives) {
        // The prefix test comes first because substr(6) throws on a shorter key; "/data/a/b"
        // leaves "a/b" to check.
        if (entry.first.rfind(L"/data/", 0) != 0 || !Kez26Utilities::IsConfinedRelativePath(entry.first.substr(6)))
            std::abort();
    }
    return 0;
}
