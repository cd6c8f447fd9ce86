#include "base/abstractdata/VXMLDeployTaskCommandIO.h"

#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr const char* kCommandFunction = "KezDbDeployTaskCommand";
constexpr std::uint32_t kEnvelopeVersion = 1;

// The text of the first child element of that name: the value of its first child node, so
// an element that starts with a nested element gives the empty text.
const char* GetXmlChildText(const pugi::xml_node& node, const char* name)
{
    return node.child(name).first_child().value();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

CVXMLDeployTaskCommandIO::CVXMLDeployTaskCommandIO(const std::wstring& text, const CVXMLDeployTaskCommand& command)
    : m_command(command)
{
    Read(text);
}

CVXMLDeployTaskCommandIO::~CVXMLDeployTaskCommandIO() = default;

std::int32_t CVXMLDeployTaskCommandIO::ToInt32(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value <= kLimit)
            value = value * 10 + (*text - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool CVXMLDeployTaskCommandIO::Read(const std::wstring& text)
{
    m_strXml = text;
    m_command.SetValid(false);
    const std::string utf8 = kez::utils::ToUtf8(text);
    if (utf8.empty() || utf8.size() > kMaxTextBytes)
        return false;

    // The default options process no document type, so no entity beyond the predefined ones
    // is expanded and nothing outside the text is read.
    pugi::xml_document document;
    if (!document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    const std::vector<pugi::xml_node> applications = GetKezApplicationNodes(document, kEnvelopeVersion);
    if (applications.empty() || std::strcmp(applications.front().attribute("func").value(), kCommandFunction) != 0)
        return false;

    // A missing section or element reads as 0, not as the value held before. Unsigned fields
    // take the converted signed value bit for bit ("-1" is 4294967295).
    const pugi::xml_node options = applications.front().child("Options");
    m_command.Options.DeployMode = static_cast<CVXMLDeployTaskCommand::EDeployMode>(
        static_cast<std::uint32_t>(ToInt32(GetXmlChildText(options, "DeployMode"))));
    m_command.SetValid(true);
    return true;
}
