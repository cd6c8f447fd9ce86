#include "base/utilities/VTaskCommandBase.h"

#include "base/utilities/TextConversion.h"

#include <cctype>
#include <cstdint>
#include <sstream>

namespace NVCommands {

namespace {

// Leading blanks, a sign and decimal digits up to the first other character, kept to
// [lowest, highest].
std::int64_t ReadDecimal(const char* text, std::int64_t lowest, std::int64_t highest)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Past both limits already: more digits change nothing.
        if (value > highest && -value < lowest)
            break;
    }
    if (negative)
        value = -value;
    return value < lowest ? lowest : (value > highest ? highest : value);
}

} // namespace

const char* CVTaskCommandBase::GetFunctionName(std::int32_t kind)
{
    static constexpr const char* kNames[kKindCount] = {"razEmailer",
                                                       "razJournalBackup",
                                                       "razStartShutdown",
                                                       "razCleanupExpired",
                                                       "razCleanupTavikDataelements",
                                                       "razCleanupTavikChangelog"};
    return TextAt(kNames, kind);
}

std::uint32_t CVTaskCommandBase::GetKindApplicationVersion(std::int32_t kind)
{
    if (kind < 0 || kind >= kKindCount)
        return 0;
    return kind == 2 ? 2 : 1;
}

bool CVTaskCommandBase::HoldsKind(const CVXmlDocumentHolder& holder, std::int32_t kind)
{
    if (kind < 0 || kind >= kKindCount)
        return false;
    return static_cast<bool>(FindKezApplicationData(holder, kMainName, GetFunctionName(kind),
                                                    static_cast<std::int32_t>(GetKindApplicationVersion(kind)),
                                                    kDocumentVersion));
}

CVTaskCommandBase::CVTaskCommandBase(std::int32_t kind, std::uint32_t info) : CVTaskCommandBase(kind, info, {}) {}

CVTaskCommandBase::CVTaskCommandBase(std::int32_t kind, std::uint32_t info, const std::string& text)
    : m_iKind(kind), m_uiDocumentVersion(kDocumentVersion), m_uiApplicationVersion(GetKindApplicationVersion(kind)),
      m_uiInfo(info), m_holder(text, CVXmlDocumentHolder::eSourceText, false)
{
}

CVTaskCommandBase::~CVTaskCommandBase()
{
    m_iKind = kUnknownKind;
    m_uiDocumentVersion = 0;
    m_uiApplicationVersion = 0;
    m_uiInfo = 0;
}

std::string CVTaskCommandBase::GetXML()
{
    StoreValues();
    return SaveText(m_holder.GetDocument());
}

std::int32_t CVTaskCommandBase::ReadInt(const char* text)
{
    return static_cast<std::int32_t>(ReadDecimal(text, INT32_MIN, INT32_MAX));
}

std::uint32_t CVTaskCommandBase::ReadUnsigned(const char* text)
{
    return static_cast<std::uint32_t>(ReadDecimal(text, INT32_MIN, UINT32_MAX));
}

bool CVTaskCommandBase::ReadFlag(const char* text)
{
    return ReadXmlInteger(text) != 0;
}

std::string CVTaskCommandBase::SaveText(const pugi::xml_document& document)
{
    std::ostringstream stream;
    document.save(stream, "\t", pugi::format_indent, pugi::encoding_auto);
    const std::string text = stream.str();
    return text.substr(0, text.find('\0'));
}

pugi::xml_node CVTaskCommandBase::WriteHeader(pugi::xml_document& document) const
{
    pugi::xml_node root = document.append_child("NKEZXML");
    root.append_attribute("version").set_value("1");
    pugi::xml_node application = root.append_child("KEZApplication");
    application.append_attribute("main").set_value(kMainName);
    application.append_attribute("func").set_value(GetFunctionName(m_iKind));
    application.append_attribute("version").set_value(std::to_string(m_uiApplicationVersion).c_str());
    pugi::xml_node data = application.append_child("ApplicationData");
    data.append_attribute("info").set_value(std::to_string(m_uiInfo).c_str());
    return data;
}

bool CVTaskCommandBase::StoreSkeleton(std::initializer_list<const char*> attributes,
                                      std::initializer_list<const char*> elements)
{
    pugi::xml_document document;
    pugi::xml_node data = WriteHeader(document);
    for (const char* key : attributes)
        data.append_attribute(key);
    for (const char* key : elements)
        data.append_child(key);
    return m_holder.Open(SaveText(document), CVXmlDocumentHolder::eSourceText, false);
}

pugi::xml_node CVTaskCommandBase::GetApplicationData() const
{
    return FindKezApplicationData(m_holder, kMainName, GetFunctionName(m_iKind),
                                  static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion);
}

std::string CVTaskCommandBase::GetApplicationDataValue() const
{
    return GetKezApplicationDataValue(m_holder, kMainName, GetFunctionName(m_iKind),
                                      static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion);
}

std::string CVTaskCommandBase::GetElementText(const char* key) const
{
    return GetApplicationData().child(key).text().get();
}

std::string CVTaskCommandBase::GetAttributeText(const char* key) const
{
    return GetApplicationData().attribute(key).value();
}

std::uint32_t CVTaskCommandBase::ReadInfo() const
{
    const std::string info =
        GetKezApplicationInfo(m_holder, kMainName, GetFunctionName(m_iKind),
                              static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion);
    return static_cast<std::uint32_t>(ReadInt(info.c_str()));
}

std::int32_t CVTaskCommandBase::ReadElementInt(const char* key) const
{
    return ReadInt(GetElementText(key).c_str());
}

std::uint32_t CVTaskCommandBase::ReadElementUnsigned(const char* key) const
{
    return ReadUnsigned(GetElementText(key).c_str());
}

std::wstring CVTaskCommandBase::ReadElementWide(const char* key) const
{
    return kez::utils::Utf8ToWide(GetElementText(key));
}

bool CVTaskCommandBase::ReadAttributeFlag(const char* key) const
{
    return ReadFlag(GetAttributeText(key).c_str());
}

bool CVTaskCommandBase::SetElementText(const char* key, const std::wstring& text)
{
    return SetKezApplicationElementValue(m_holder, kMainName, GetFunctionName(m_iKind),
                                         static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion, key,
                                         kez::utils::WideToUtf8(text));
}

bool CVTaskCommandBase::SetAttributeText(const char* key, const std::wstring& text)
{
    return SetKezApplicationAttribute(m_holder, kMainName, GetFunctionName(m_iKind),
                                      static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion, key,
                                      kez::utils::WideToUtf8(text));
}

bool CVTaskCommandBase::SetChildAttributeText(const char* element, const char* attribute, const std::wstring& text)
{
    return SetKezApplicationChildAttribute(m_holder, kMainName, GetFunctionName(m_iKind),
                                           static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion,
                                           element, attribute, kez::utils::WideToUtf8(text));
}

bool CVTaskCommandBase::SetFlag(const char* key, bool value)
{
    return SetAttributeText(key, value ? L"1" : L"0");
}

bool CVTaskCommandBase::SetNumber(const char* key, std::int64_t value)
{
    return SetElementText(key, std::to_wstring(value));
}

bool CVTaskCommandBase::SetIdentifier(const char* key, const CUUID& id)
{
    return SetElementText(key, kez::utils::NarrowToWide(id.ToString(CUUID::uuidFmt)));
}

bool CVTaskCommandBase::StoreInfo()
{
    return SetKezApplicationInfo(m_holder, kMainName, GetFunctionName(m_iKind),
                                 static_cast<std::int32_t>(m_uiApplicationVersion), m_uiDocumentVersion,
                                 std::to_string(m_uiInfo));
}

} // namespace NVCommands
