#include "Sample2xCommand.h"

#include "Printable.h"
#include "ServerTool.h"
#include "base/utilities/VornKindTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace kez::qzserver {

namespace {

namespace fs = std::filesystem;

constexpr unsigned char kMarker = 0xFE;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameLength = 18;
constexpr std::size_t kByteOrderOffset = 32;
// The tokens of the content: the kind as a plain number, the references, a data value.
constexpr std::uint16_t kTokenKind = 0x0101;
constexpr std::uint16_t kTokenPadding = 0x0102;
constexpr std::uint16_t kTokenDataOpen = 0x0001;
constexpr std::uint16_t kTokenDataClose = 0x0002;
constexpr std::uint16_t kReferenceTokens[] = {0x0218, 0x0228, 0x0258, 0x0259, 0x0309, 0x0A05, 0x0A0C};

// Kind numbers of the table.
constexpr std::uint8_t kFont = 2;
constexpr std::uint8_t kGeom = 3;
constexpr std::uint8_t kImage = 4;
constexpr std::uint8_t kMaterial = 5;
constexpr std::uint8_t kScene = 6;

// The decoded stream: values little-endian, every marker byte doubled.
class CStream
{
public:
    void Token(std::uint16_t id)
    {
        m_bytes += static_cast<char>(kMarker);
        m_bytes += static_cast<char>(id >> 8);
        m_bytes += static_cast<char>(id & 0xFF);
    }
    void Number(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            Escaped(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
    void String(const std::string& text)
    {
        Number(static_cast<std::uint32_t>(text.size()));
        for (const char c : text)
            Escaped(static_cast<unsigned char>(c));
    }
    void Data(const std::string& bytes)
    {
        Token(kTokenDataOpen);
        Escaped(0); // stored escaped; the length counts the decoded bytes
        Number(static_cast<std::uint32_t>(bytes.size()));
        for (const char c : bytes)
            Escaped(static_cast<unsigned char>(c));
        Token(kTokenDataClose);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    void Escaped(unsigned char byte)
    {
        m_bytes += static_cast<char>(byte);
        if (byte == kMarker)
            m_bytes += static_cast<char>(kMarker);
    }
    std::string m_bytes;
};

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// A folder made below parent (an open descriptor), or the one already there; never a link.
int OpenFolderAt(int parent, const std::string& name, std::string& problem)
{
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
        problem = "cannot make the folder \"" + name + "\": " + ErrnoText(errno);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        problem = "cannot open the folder \"" + name + "\": " + ErrnoText(errno);
    return fd;
}

bool IsEmptyFolder(const fs::path& folder, std::string& problem)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (status.type() != fs::file_type::directory) {
        problem = "\"" + folder.string() + "\" exists and is no folder";
        return false;
    }
    if (!fs::is_empty(folder, error) || error) {
        problem = "\"" + folder.string() + "\" is not empty; nothing is written";
        return false;
    }
    return true;
}

} // namespace

const std::vector<SSample2xFile>& Sample2xFiles()
{
    static const std::vector<SSample2xFile> files = {
        {"image/wood", kImage, {}},
        {"image/brick", kImage, {}},
        {"image/sky", kImage, {}},
        {"material/oak", kMaterial, {}},
        {"material/wall", kMaterial, {}},
        {"font/sans", kFont, {}},
        {"font/serif", kFont, {}},
        {"geom/table", kGeom, {"material*oak", "image*wood"}},
        {"geom/wall", kGeom, {"material*wall", "image*brick"}},
        {"scene/room", kScene, {"geom*table", "geom*wall", "font*sans", "sky"}},
        {"scene/title", kScene, {"font*serif", "image*sky"}},
    };
    return files;
}

std::string Sample2xObject(std::uint8_t kind, const std::vector<std::string>& references, std::size_t padding)
{
    std::string header(kHeaderSize, '\0');
    if (kind < kVornKindCount) {
        const std::uint32_t magic = VornFileTypeTable[kind].fullTag;
        for (int i = 0; i < 4; ++i)
            header[static_cast<std::size_t>(i)] = static_cast<char>((magic >> (8 * i)) & 0xFF);
        const char* name = VornFileTypeTable[kind].typeName;
        std::memcpy(header.data() + kNameOffset, name, std::min(std::strlen(name), kNameLength));
    }
    header[kByteOrderOffset] = 1; // little-endian; not compressed, no block size
    CStream stream;
    stream.Token(kTokenKind);
    stream.Number(kind);
    std::size_t next = 0;
    for (const std::string& reference : references) {
        stream.Token(kReferenceTokens[next]);
        stream.String(reference);
        next = (next + 1) % std::size(kReferenceTokens);
    }
    if (padding > 0) {
        std::string bytes(padding, '\0');
        for (std::size_t i = 0; i < padding; ++i)
            bytes[i] = static_cast<char>((i * 31 + kind) & 0xFF);
        stream.Token(kTokenPadding);
        stream.Data(bytes);
    }
    return header + stream.Bytes();
}

bool WriteSample2x(const fs::path& folder, std::vector<std::string>& written, std::string& problem)
{
    written.clear();
    if (folder.empty()) {
        problem = "no folder given";
        return false;
    }
    if (!IsEmptyFolder(folder, problem))
        return false;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        problem = "cannot make \"" + folder.string() + "\": " + error.message();
        return false;
    }
    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) {
        problem = "cannot open \"" + folder.string() + "\": " + ErrnoText(errno);
        return false;
    }
    std::size_t index = 0;
    for (const SSample2xFile& file : Sample2xFiles()) {
        const std::string path = file.path;
        const std::size_t slash = path.find('/');
        const int sub = OpenFolderAt(root, path.substr(0, slash), problem);
        if (sub < 0) {
            ::close(root);
            return false;
        }
        const std::string name = path.substr(slash + 1) + ".vorn";
        const int fd = ::openat(sub, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        const int openError = errno;
        ::close(sub);
        const bool ok = fd >= 0 && WriteAll(fd, Sample2xObject(file.kind, file.references, 40 + 25 * index++));
        const int writeError = errno;
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            problem = "cannot write \"" + path + ".vorn\": " + ErrnoText(errno);
            ::close(root);
            return false;
        }
        if (!ok) {
            problem = "cannot write \"" + path + ".vorn\": " + ErrnoText(fd < 0 ? openError : writeError);
            ::close(root);
            return false;
        }
        written.push_back(path + ".vorn");
    }
    ::close(root);
    return true;
}

int RunSample2x(const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    if (words.size() != 1 || words.front().empty() || words.front().front() == '-') {
        err << "qzserver: sample-2x: one FOLDER is needed\nTry \"qzserver --help\".\n";
        return ServerTool::kExitUsage;
    }
    const fs::path folder = words.front();
    std::vector<std::string> written;
    std::string problem;
    const bool ok = WriteSample2x(folder, written, problem);
    for (const std::string& file : written)
        out << Printable(file) << "\n";
    if (!ok) {
        err << "qzserver: " << Printable(problem) << "\n";
        return ServerTool::kExitFailure;
    }
    std::error_code error;
    out << Printable(fs::absolute(folder, error).lexically_normal().string()) << "\n";
    return ServerTool::kExitOk;
}

} // namespace kez::qzserver
