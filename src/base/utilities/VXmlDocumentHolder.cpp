#include "base/utilities/VXmlDocumentHolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor on every path out.
class CFileDescriptor
{
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int Get() const { return m_fd; }

private:
    int m_fd;
};

// strtol as the platform's 32-bit long reads it: out-of-range values stop at its limits.
long ReadLong32(const char* text)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    const int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    const long long value = std::strtoll(text, nullptr, base);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<long>(value);
}

} // namespace

CVXmlDocumentHolder::CVXmlDocumentHolder(const std::string& source, int kind, bool createFolder)
    : m_source(source), m_kind(kind)
{
    Load(createFolder);
}

bool CVXmlDocumentHolder::Open(const std::string& source, int kind, bool createFolder)
{
    m_source = source;
    m_kind = kind;
    return Load(createFolder);
}

bool CVXmlDocumentHolder::Load(bool createFolder)
{
    m_document.reset();
    switch (m_kind) {
    case eSourceFilePath:
        if (createFolder && !PrepareFolder())
            return false;
        return ParseFile();
    case eSourceText:
        return ParseBuffer(m_source.data(), m_source.size());
    default:
        return false;
    }
}

bool CVXmlDocumentHolder::PrepareFolder() const
{
    const std::size_t slash = m_source.rfind('/');
    // A bare file name lies in the current folder, "/name" in the root: both exist.
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string folder = m_source.substr(0, slash);
    if (::access(folder.c_str(), R_OK | W_OK) == 0)
        return true;
    switch (errno) {
    case ENOENT:
        return ::mkdir(folder.c_str(), 0777) == 0;
    case EACCES: {
        struct stat info = {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        return ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IRWXU) == 0;
    }
    default:
        return false;
    }
}

bool CVXmlDocumentHolder::ParseFile()
{
    // Non-blocking, so a FIFO in the file's place cannot hold the load up.
    CFileDescriptor file(::open(m_source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0)
        return false;
    struct stat info = {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > maxSourceBytes)
        return false;
    std::string content;
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t size = 0;
    // Reads one byte past the size seen, and past the cap: a file that grows meanwhile
    // is read to its end or refused.
    for (;;) {
        if (size == content.size()) {
            if (content.size() > maxSourceBytes)
                return false;
            content.resize(std::min(content.size() * 2, maxSourceBytes + 1));
        }
        const ssize_t got = ::read(file.Get(), content.data() + size, content.size() - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    return ParseBuffer(content.data(), size);
}

bool CVXmlDocumentHolder::ParseBuffer(const void* data, std::size_t size)
{
    if (size > maxSourceBytes)
        return false;
    return static_cast<bool>(m_document.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto));
}

std::vector<pugi::xml_node> GetKezApplicationNodes(const pugi::xml_document& document, std::uint32_t expectedVersion)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node root : document.children("NKEZXML")) {
        if (root.type() != pugi::node_element)
            continue;
        const long version = ReadLong32(root.attribute("version").value());
        if (static_cast<std::uint32_t>(version) != expectedVersion)
            continue;
        for (pugi::xml_node application : root.children("KEZApplication"))
            if (application.type() == pugi::node_element)
                nodes.push_back(application);
    }
    return nodes;
}
