#pragma once

// How the stand-in import engine reads 2.x files: kind, size and references of one file,
// where it lies in its 2.x data folder (the folder above its type folder "image", "material",
// "font", "geom" or "scene"), and the listing that answers ANALYZE_2X.
//
// A reference "folder*path" (without '*': folder "image") names <data>/<folder>/<path>.vorn;
// only geometry and scene files are scanned for references, and "BUILT_IN*" references are
// never followed. Levels: 0 for images, materials, fonts and other kinds; a geometry or scene
// is one above the highest level among the files it references, 0 when it references none;
// a reference back to a file on the path being followed (a cycle) adds nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kez::qzpeer {

// The most files one analysis lists; more make the file one that cannot be analysed.
inline constexpr std::size_t kMaxAnalysedFiles = 20000;

// A name that may travel in a command or an answer: not empty, well-formed UTF-8, without
// '"' and without control bytes.
bool IsSendableName(const std::string& name);

// The type character of a kind number of the reader ('0' for kinds without one), its type
// folder (null for none) and the object type it is stored as (0 for none).
char TypeCharOfKind(std::uint8_t kind);
const char* TypeFolderOfKind(std::uint8_t kind);
std::uint16_t ObjectTypeOfKind(std::uint8_t kind);

enum class EVornRead
{
    ok,
    cannotOpen, // missing, no regular file, unreadable
    notVorn,    // no 2.x file
};

struct SVornFile
{
    std::uint8_t kind = 255;
    std::uint64_t size = 0;
    // Geometry and scene files only; "BUILT_IN*" left out; in the file's order, each once.
    std::vector<std::string> references;
};

EVornRead ReadVornFile(const std::filesystem::path& path, SVornFile& file);

struct SDataPlace
{
    std::filesystem::path dataFolder;
    std::string typeFolder;
    // The path inside the type folder, '/' separated, without ".vorn".
    std::string inside;
};

// The nearest folder above the file named after its kind's type folder is its type folder;
// without one the file's own folder counts as its type folder.
SDataPlace PlaceInDataFolder(const std::filesystem::path& file, std::uint8_t kind);

// The file a reference names; nullopt for one that may not be followed: a built-in object, an
// empty, absolute or '\'-holding path, a "." or ".." segment, control bytes.
std::optional<std::filesystem::path> ResolveReference(const std::filesystem::path& dataFolder,
                                                      const std::string& reference);

// The answer to ANALYZE_2X for a file: "4 N\n" and N lines "<name>|<level>|<size>|<type>\n"
// (missing references "<reference>|-1|0|0\n"), every referenced file found once, the file
// itself last; only the file itself without listReferences. The count -12 for an unsendable
// name, -3 for a file that cannot be opened, is no 2.x file or lists too much. note, when
// given, receives a reason for the log.
std::string AnalysisAnswer(const std::string& path, bool listReferences, std::string* note = nullptr);

} // namespace kez::qzpeer
