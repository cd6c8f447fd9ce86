#include "base/utilities/VXmlDocumentHolder.h"

#include "base/utilities/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls visit for every "KEZApplication" of the request, in document order, until it returns
// false.
template <typename Visit>
void VisitApplications(const pugi::xml_document& document, const std::string& main, const std::string& function,
                       std::int32_t applicationVersion, std::uint32_t documentVersion, Visit visit)
{
    for (pugi::xml_node application : GetKezApplicationNodes(document, documentVersion)) {
        if (main != application.attribute("main").value() ||
            ReadXmlInteger(application.attribute("version").value()) != applicationVersion ||
            function != application.attribute("func").value())
            continue;
        if (!visit(application))
            return;
    }
}

// The "ApplicationData" of the first match; matched tells whether there was one.
pugi::xml_node FirstApplicationData(const CVXmlDocumentHolder& holder, const std::string& main,
                                    const std::string& function, std::int32_t applicationVersion,
                                    std::uint32_t documentVersion, bool& matched)
{
    matched = false;
    pugi::xml_node data;
    VisitApplications(holder.GetDocument(), main, function, applicationVersion, documentVersion,
                      [&](pugi::xml_node application) {
                          matched = true;
                          data = application.child("ApplicationData");
                          return false;
                      });
    return data;
}

} // namespace

CVXmlDocumentHolder::CVXmlDocumentHolder(const std::string& source, int kind, bool createFolder)
    : m_source(source), m_kind(kind)
{
    Load(createFolder);
}

CVXmlDocumentHolder::CVXmlDocumentHolder(const CVXmlDocumentHolder& other)
    : m_source(other.m_source), m_kind(other.m_kind)
{
    Load(false);
}

CVXmlDocumentHolder& CVXmlDocumentHolder::operator=(const CVXmlDocumentHolder& other)
{
    if (this != &other)
        Open(other.m_source, other.m_kind, false);
    return *this;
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
        // Parsed as UTF-8 whatever its first bytes look like, up to its first NUL.
        return ParseBuffer(m_source.c_str(), std::strlen(m_source.c_str()), pugi::encoding_utf8);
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
    return ParseBuffer(content.data(), size, pugi::encoding_auto);
}

bool CVXmlDocumentHolder::ParseBuffer(const void* data, std::size_t size, pugi::xml_encoding encoding)
{
    if (size > maxSourceBytes)
        return false;
    if (m_document.load_buffer(data, size, pugi::parse_default, encoding))
        return true;
    // The parser keeps what it read before the error: a document cut short is no document.
    m_document.reset();
    return false;
}

std::int32_t ReadXmlInteger(const char* text)
{
    if (text == nullptr)
        return 0;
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
    return static_cast<std::int32_t>(value);
}

std::vector<pugi::xml_node> GetKezApplicationNodes(const pugi::xml_document& document, std::uint32_t expectedVersion)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node root : document.children("NKEZXML")) {
        if (root.type() != pugi::node_element)
            continue;
        const std::int32_t version = ReadXmlInteger(root.attribute("version").value());
        if (static_cast<std::uint32_t>(version) != expectedVersion)
            continue;
        for (pugi::xml_node application : root.children("KEZApplication"))
            if (application.type() == pugi::node_element)
                nodes.push_back(application);
    }
    return nodes;
}

pugi::xml_node FindKezApplicationData(const CVXmlDocumentHolder& holder, const std::string& main,
                                      const std::string& function, std::int32_t applicationVersion,
                                      std::uint32_t documentVersion)
{
    pugi::xml_node data;
    VisitApplications(holder.GetDocument(), main, function, applicationVersion, documentVersion,
                      [&](pugi::xml_node application) {
                          data = application.child("ApplicationData");
                          return true;
                      });
    return data;
}

std::string GetKezApplicationInfo(const CVXmlDocumentHolder& holder, const std::string& main,
                                  const std::string& function, std::int32_t applicationVersion,
                                  std::uint32_t documentVersion)
{
    return FindKezApplicationData(holder, main, function, applicationVersion, documentVersion)
        .attribute("info")
        .value();
}

std::string GetKezApplicationDataValue(const CVXmlDocumentHolder& holder, const std::string& main,
                                       const std::string& function, std::int32_t applicationVersion,
                                       std::uint32_t documentVersion)
{
    return FindKezApplicationData(holder, main, function, applicationVersion, documentVersion).value();
}

bool SetKezApplicationElementValue(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                   std::int32_t applicationVersion, std::uint32_t documentVersion,
                                   const std::string& element, const std::string& value)
{
    bool matched = false;
    pugi::xml_node target = FirstApplicationData(holder, main, function, applicationVersion, documentVersion, matched)
                                .child(element.c_str());
    if (!target)
        return false;
    if (!target.first_child())
        target.append_child(pugi::node_pcdata);
    // Only nodes that carry a value take it: a nested element stays as it is.
    target.first_child().set_value(value.c_str());
    return true;
}

bool SetKezApplicationAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                std::int32_t applicationVersion, std::uint32_t documentVersion,
                                const std::string& attribute, const std::string& value)
{
    bool matched = false;
    FirstApplicationData(holder, main, function, applicationVersion, documentVersion, matched)
        .attribute(attribute.c_str())
        .set_value(value.c_str());
    return matched;
}

bool SetKezApplicationChildAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                     std::int32_t applicationVersion, std::uint32_t documentVersion,
                                     const std::string& element, const std::string& attribute, const std::string& value)
{
    bool matched = false;
    FirstApplicationData(holder, main, function, applicationVersion, documentVersion, matched)
        .child(element.c_str())
        .attribute(attribute.c_str())
        .set_value(value.c_str());
    return matched;
}

bool SetKezApplicationInfo(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                           std::int32_t applicationVersion, std::uint32_t documentVersion, const std::string& value)
{
    return SetKezApplicationAttribute(holder, main, function, applicationVersion, documentVersion, "info", value);
}
