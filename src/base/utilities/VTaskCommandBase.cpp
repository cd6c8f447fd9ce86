#include "base/utilities/VTaskCommandBase.h"

#include <cctype>
#include <climits>
#include <sstream>

namespace NVCommands {

const char* CVTaskCommandBase::GetCommandName(unsigned index)
{
    static constexpr const char* kNames[kCommandCount] = {"razEmailer", "razJournalBackup", "razStartShutdown",
                                                          "razCleanupExpired", "razCleanupTavikDataelements"};
    return index < kCommandCount ? kNames[index] : nullptr;
}

CVTaskCommandBase::CVTaskCommandBase(unsigned command, unsigned form, unsigned version)
    : m_uiCommand(command), m_uiForm(form), m_uiVersion(version),
      m_xml(std::string(), CVXmlDocumentHolder::eSourceText, false)
{
}

CVTaskCommandBase::~CVTaskCommandBase()
{
    m_xml.Open(std::string(), CVXmlDocumentHolder::eSourceText, false);
    m_bParsed = false;
}

void CVTaskCommandBase::Clear()
{
    m_iValue = 0;
}

bool CVTaskCommandBase::SetXML(const std::string& text)
{
    m_bParsed = m_xml.Open(text, CVXmlDocumentHolder::eSourceText, false);
    return FromXML();
}

int CVTaskCommandBase::ReadInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

pugi::xml_node CVTaskCommandBase::FindCommandElement() const
{
    const char* name = GetCommandName(m_uiCommand);
    if (name == nullptr || !m_bParsed)
        return {};
    return m_xml.GetDocument().child(kRootElement).child(name);
}

pugi::xml_node CVTaskCommandBase::NewCommandElement(pugi::xml_document& document) const
{
    const char* name = GetCommandName(m_uiCommand);
    if (name == nullptr)
        return {};
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(kRootElement);
    root.append_attribute("version") = m_uiVersion;
    pugi::xml_node element = root.append_child(name);
    element.append_attribute("form") = m_uiForm;
    element.append_child(pugi::node_pcdata).set_value(std::to_string(m_iValue).c_str());
    return element;
}

bool CVTaskCommandBase::StoreDocument(const pugi::xml_document& document)
{
    std::ostringstream text;
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    m_bParsed = m_xml.Open(text.str(), CVXmlDocumentHolder::eSourceText, false);
    return m_bParsed;
}

} // namespace NVCommands
