/*
 * Analyses a file together with everything it refers to and answers with a text listing.
 * AnalysisAnswer drives it: it checks the name, reads the root with ReadVornFile, finds the data
 * folder through PlaceInDataFolder and turns each reference into a path with ResolveReference. The
 * answer's first line carries the number of lines that follow or a failure code. Files come after
 * the files they refer to, cycles aside, and the root comes last. Nothing is kept between calls,
 * so each answer reads the disk anew.
 */
#include "ImportAnalysis.h"

#include "AsciiLower.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/import2x/ObFile.h"
#include "base/utilities/TextConversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

namespace kez::qzpeer {

namespace fs = std::filesystem;
namespace wire = kez::import2x;

namespace {

constexpr std::uint16_t kReferenceTokens[] = {0x0218, 0x0228, 0x0258, 0x0259, 0x0309, 0x0A05, 0x0A0C};
// References that begin with this are neither collected nor resolved to a file.
constexpr char kBuiltIn[] = "BUILT_IN*";
// References kept per file.
constexpr std::size_t kMaxReferences = 10000;

bool IsReferenceToken(std::uint16_t token)
{
    return std::find(std::begin(kReferenceTokens), std::end(kReferenceTokens), token) != std::end(kReferenceTokens);
}

bool HasControlBytes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20 without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool IsScanned(std::uint8_t kind)
{
    // Files of other kinds are never searched for references, so they end a chain.
    return kind == obFile::kKindGeom || kind == obFile::kKindScene;
}

std::string Count(int count)
{
    return std::to_string(wire::kIdAnalyze) + " " + std::to_string(count) + "\n";
}

// A reference in the listing: one line, so never a '|' or a line end in its name.
bool IsListable(const std::string& name)
{
    return !name.empty() && !HasControlBytes(name) && name.find('|') == std::string::npos;
}

} // namespace

bool IsSendableName(const std::string& name)
{
    if (name.empty() || HasControlBytes(name) || name.find('"') != std::string::npos)
        return false;
    // Text that is not ASCII must come back unchanged from the trip through wide characters; a
    // name the conversion alters could not be found again under its bytes.
    return kez::utils::IsAscii(name.c_str()) || kez::utils::WideToUtf8(kez::utils::Utf8ToWide(name)) == name;
}

char TypeCharOfKind(std::uint8_t kind)
{
    switch (kind) {
    case obFile::kKindImage:
        return wire::kTypeImage;
    case obFile::kKindMaterial:
        return wire::kTypeMaterial;
    case obFile::kKindFont:
    // Both font kinds share one type character; only TypeFolderOfKind and ObjectTypeOfKind keep
    // them apart.
    case obFile::kKindBaseFont:
        return wire::kTypeFont;
    case obFile::kKindGeom:
        return wire::kTypeGeometry;
    case obFile::kKindScene:
        return wire::kTypeScene;
    default:
        return wire::kTypeUnknown;
    }
}

const char* TypeFolderOfKind(std::uint8_t kind)
{
    switch (kind) {
    case obFile::kKindImage:
        return "image";
    case obFile::kKindMaterial:
        return "material";
    case obFile::kKindFont:
        return "font";
    case obFile::kKindBaseFont:
        return "basefont";
    case obFile::kKindGeom:
        return "geom";
    case obFile::kKindScene:
        return "scene";
    default:
        // PlaceInDataFolder takes null as "no folder to look for" and goes by the file's position
        // alone.
        return nullptr;
    }
}

std::uint16_t ObjectTypeOfKind(std::uint8_t kind)
{
    // The server's types MATERIAL, SCENE, IMAGE, GEOM, FONT and BASE_FONT.
    switch (kind) {
    case obFile::kKindMaterial:
        return 47;
    case obFile::kKindScene:
        return 48;
    case obFile::kKindImage:
        return 49;
    case obFile::kKindGeom:
        return 50;
    case obFile::kKindFont:
        return 51;
    case obFile::kKindBaseFont:
        return 148;
    default:
        return 0;
    }
}

EVornRead ReadVornFile(const fs::path& path, SVornFile& file)
{
    file = {};
    // Never a FIFO or a device: opening one could block or read without end.
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return EVornRead::cannotOpen;
    file.size = static_cast<std::uint64_t>(info.st_size);
    obFile reader(obFile::kKindUnknown, true);
    // Only the reader's own "cannot open" counts as that; any other failure means the content is
    // not of the format.
    if (reader.Open(kez::utils::FromUtf8(path.string()), 0, 0) != 0)
        return reader.GetErrorCode() == obFile::kErrorCannotOpen ? EVornRead::cannotOpen : EVornRead::notVorn;
    file.kind = reader.GetKind();
    if (IsScanned(file.kind)) {
        std::set<std::string> seen;
        for (std::uint16_t token = reader.ReadToken(); token != 0; token = reader.ReadToken()) {
            if (!IsReferenceToken(token))
                continue;
            std::string reference;
            reader.ReadString(reference);
            // The insert stands last, so only names worth keeping enter the set. The vector keeps
            // the order of first appearance: A, B, A gives A, B.
            if (reference.empty() || reference.rfind(kBuiltIn, 0) == 0 || !seen.insert(reference).second)
                continue;
            file.references.push_back(reference);
            // Further references are dropped silently and the read still counts as ok.
            if (file.references.size() >= kMaxReferences)
                break;
        }
    }
    reader.Close();
    return EVornRead::ok;
}

// Walks up from the file to the nearest folder named after its kind. An image
// "/data/image/news/Logo.vorn" collects "Logo" and "news", meets "image", and gives the data
// folder "/data" and, reversed, the inside path "news/Logo".
SDataPlace PlaceInDataFolder(const fs::path& file, std::uint8_t kind)
{
    SDataPlace place;
    const fs::path normal = file.lexically_normal();
    const char* folder = TypeFolderOfKind(kind);
    std::string stem = normal.filename().string();
    // A file named just ".vorn" keeps its name, since the stem would otherwise be empty.
    if (stem.size() > 5 && AsciiLower(stem.substr(stem.size() - 5)) == ".vorn")
        stem.erase(stem.size() - 5);
    std::vector<std::string> inside{stem};
    for (fs::path at = normal.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
        if (folder != nullptr && at.filename() == folder) {
            place.dataFolder = at.parent_path();
            place.typeFolder = folder;
            std::reverse(inside.begin(), inside.end());
            for (std::size_t i = 0; i < inside.size(); ++i)
                place.inside += (i > 0 ? "/" : "") + inside[i];
            return place;
        }
        inside.push_back(at.filename().string());
    }
    // No type folder above the file: the data folder is taken to be two levels up, so
    // "/tmp/x/Logo.vorn" gives "/tmp" and "Logo". An unknown kind always ends here and takes "x"
    // as its type folder.
    place.dataFolder = normal.parent_path().parent_path();
    place.typeFolder = folder != nullptr ? folder : normal.parent_path().filename().string();
    place.inside = stem;
    return place;
}

std::optional<fs::path> ResolveReference(const fs::path& dataFolder, const std::string& reference)
{
    if (reference.empty() || reference.rfind(kBuiltIn, 0) == 0 || HasControlBytes(reference) ||
        reference.find('\\') != std::string::npos)
        return std::nullopt;
    // The part before the star is the type folder, in any case of letters; without a star it is
    // "image". With "/data", both "IMAGE*news/Logo" and "news/Logo" become
    // "/data/image/news/Logo.vorn".
    const std::size_t star = reference.find('*');
    const std::string folder = star == std::string::npos ? "image" : AsciiLower(reference.substr(0, star));
    const std::string path = star == std::string::npos ? reference : reference.substr(star + 1);
    // The folder must be a single plain segment and the path relative. Together with the check of
    // each segment below, this keeps ".." from leading out of the data folder.
    if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos || path.empty() ||
        path.front() == '/')
        return std::nullopt;
    fs::path resolved = dataFolder / folder;
    std::size_t start = 0;
    // With <= a trailing slash is caught too: "news/" leaves an empty last segment, which is
    // refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        resolved /= segment;
        start = end + 1;
    }
    // Appended, not exchanged for an extension: "Logo.v2" becomes "Logo.v2.vorn".
    resolved += ".vorn";
    return resolved;
}

std::string AnalysisAnswer(const std::string& path, bool listReferences, std::string* note)
{
    const auto Note = [note](const std::string& text) {
        if (note != nullptr)
            *note = text;
    };
    if (!IsSendableName(path)) {
        Note("invalid name");
        return Count(wire::kCountInvalidName);
    }
    // Normalised because the path is the key in known; a reference back to the root should find it
    // there.
    const fs::path root = fs::path(path).lexically_normal();
    SVornFile rootFile;
    const EVornRead read = ReadVornFile(root, rootFile);
    if (read != EVornRead::ok) {
        Note(read == EVornRead::cannotOpen ? "cannot open the file" : "no 2.x file");
        return Count(wire::kCountNotAnalysed);
    }
    // Taken from the root once; references of nested files are resolved against the same folder.
    const fs::path dataFolder = PlaceInDataFolder(root, rootFile.kind).dataFolder;

    struct SNode
    {
        std::string name;
        SVornFile file;
        int level = 0;
    };
    // Depth first, without recursion: a chain of references may be long.
    struct SFrame
    {
        // An index, not a pointer: nodes grows during the walk and may move its elements.
        std::size_t node;
        std::size_t next = 0;
    };
    std::vector<SNode> nodes{{root.string(), rootFile, 0}};
    std::map<std::string, std::size_t> known{{root.string(), 0}};
    // The nodes with a frame on the stack, which tells a cycle from a file that is already
    // finished.
    std::set<std::size_t> onPath{0};
    std::set<std::string> missing;
    std::vector<std::string> lines;
    std::vector<SFrame> stack{{0}};
    const auto Line = [](const SNode& node) {
        return node.name + "|" + std::to_string(node.level) + "|" + std::to_string(node.file.size) + "|" +
               TypeCharOfKind(node.file.kind) + "\n";
    };
    while (!stack.empty()) {
        // Both references become invalid at the push_back calls at the loop's end, so they are
        // fetched anew on each turn and not used after them.
        SFrame& frame = stack.back();
        SNode& node = nodes[frame.node];
        if (frame.next == node.file.references.size()) {
            // The root is left out here, because its line is added at the end in any case.
            if (frame.node != 0 && listReferences)
                lines.push_back(Line(node));
            const int level = node.level;
            onPath.erase(frame.node);
            stack.pop_back();
            if (!stack.empty()) {
                SNode& parent = nodes[stack.back().node];
                // A level is the longest chain below a file. If the root refers to a and b, and a
                // to b, then b has 0, a has 1 and the root 2, whatever the order.
                parent.level = std::max(parent.level, level + 1);
            }
            continue;
        }
        // The position moves on before the reference is examined, so each continue below goes on
        // to the next one.
        const std::string reference = node.file.references[frame.next++];
        const std::optional<fs::path> target = ResolveReference(dataFolder, reference);
        const auto knownAt = target ? known.find(target->string()) : known.end();
        if (knownAt != known.end()) {
            // Done: its level counts; on the path: a cycle, which adds nothing.
            if (!onPath.contains(knownAt->second))
                node.level = std::max(node.level, nodes[knownAt->second].level + 1);
            continue;
        }
        SVornFile file;
        // A missing file does not raise the level of the file that names it, and is listed once
        // however many files name it.
        if (!target || ReadVornFile(*target, file) != EVornRead::ok) {
            if (listReferences && IsListable(reference) && missing.insert(reference).second)
                lines.push_back(reference + "|" + std::to_string(wire::kLevelMissing) + "|0|0\n");
            continue;
        }
        // The root counts towards the limit. Going over it gives up the whole analysis; no partial
        // listing is sent.
        if (nodes.size() >= kMaxAnalysedFiles) {
            Note("more than " + std::to_string(kMaxAnalysedFiles) + " files");
            return Count(wire::kCountNotAnalysed);
        }
        const std::size_t index = nodes.size();
        nodes.push_back({target->string(), file, 0});
        known.emplace(target->string(), index);
        onPath.insert(index);
        stack.push_back({index});
    }
    // Without listReferences this is the only line, so the count is 1.
    lines.push_back(Line(nodes[0]));
    std::string answer = Count(static_cast<int>(lines.size()));
    for (const std::string& line : lines)
        answer += line;
    // The count line is part of the measured size, and an answer of exactly the limit is already
    // too long.
    if (answer.size() >= wire::kMaxAnswerBytes) {
        Note("the listing is longer than " + std::to_string(wire::kMaxAnswerBytes) + " bytes");
        return Count(wire::kCountNotAnalysed);
    }
    return answer;
}

} // namespace kez::qzpeer
