/*
 * Shared helpers over pugixml for reading and writing the add-on XML formats. A reader calls Load
 * for a checked root element, then CheckVersion, then the attribute readers; a writer screens
 * texts with HasNul and turns the finished document into a string with Save. Malformed input is
 * reported through error codes or false.
 */
#include "base/platform/dbcommon/VQZXmlText.h"

#include "base/platform/dbcommon/XmlCharacterReferences.h"

#include <charconv>

namespace NVQZAddons::xml {

namespace {
class CStringWriter : public pugi::xml_writer
{
public:
    explicit CStringWriter(std::string& out) : m_out(out) {}
    // Appends because pugixml may deliver the output in several chunks.
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};
} // namespace

// On success root is a handle into document, so document must outlive it; xml need not, since
// load_buffer parses a copy.
EVErrorCode Load(const std::string& xml, std::size_t maxSize, const char* rootName, pugi::xml_document& document,
                 pugi::xml_node& root)
{
    if (xml.empty())
        return eErrorXMLDataEmpty;
    // The size is tested first, so an oversized text is neither scanned nor parsed.
    if (xml.size() > maxSize || kez::xml::FindRefusedCharacterReference(xml) != std::string::npos)
        return eErrorInvalidXML;
    // parse_doctype keeps a declaration as a node, so that it can be refused; the parser itself
    // never expands entities beyond the five predefined ones and character references.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
        return eErrorInvalidXML;
    // Resets the caller's handle, which would otherwise count as a first root in the loop below.
    root = pugi::xml_node();
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return eErrorInvalidXML;
        if (node.type() == pugi::node_element) {
            // A second top-level element is refused here, because pugixml itself accepts several.
            if (root)
                return eErrorInvalidXML;
            root = node;
        }
    }
    if (!root || std::string_view(root.name()) != rootName)
        return eErrorInvalidXML;
    return eErrorSuccess;
}

EVErrorCode CheckVersion(const pugi::xml_node& root, int formatVersion)
{
    const std::string_view text = root.attribute("version").value();
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole text must be a number of at least 1: "1x" stops before the end, "0" is too small,
    // an overflowing number sets ec, and a missing attribute reads as empty. With formatVersion 1,
    // "2" passes here and is reported as incompatible below.
    if (text.empty() || text.front() == '+' || ec != std::errc() || ptr != end || number < 1)
        return eErrorXMLInvalidVersion;
    if (number > formatVersion)
        return eErrorXMLIncompatibleReadVersion;
    return eErrorSuccess;
}

bool ReadUUID(const pugi::xml_node& node, const char* name, CUUID& value)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    // A missing attribute succeeds and leaves value untouched, so the caller presets it and
    // decides whether absence is allowed.
    if (!attribute)
        return true;
    const std::string_view text = attribute.value();
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    // Parsing into a local keeps value unchanged when the text is malformed.
    CUUID parsed;
    if (!parsed.initFromString(attribute.value()))
        return false;
    value = parsed;
    return true;
}

bool ReadFlag(const pugi::xml_node& node, const char* name, bool& value)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return true;
    const std::string_view text = attribute.value();
    // Exact match only: "true" or an empty value is refused, while a missing attribute keeps the
    // preset value.
    if (text != "0" && text != "1")
        return false;
    value = text == "1";
    return true;
}

// pugixml's C-string setters would cut a text at its first NUL, so such a text has to be detected
// beforehand.
bool HasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

std::string Save(const pugi::xml_document& document, bool readable)
{
    std::string text;
    CStringWriter writer(text);
    // The two-space indent applies only to readable output; raw output has no added line breaks.
    document.save(writer, "  ", readable ? pugi::format_indent : pugi::format_raw, pugi::encoding_utf8);
    return text;
}

} // namespace NVQZAddons::xml
