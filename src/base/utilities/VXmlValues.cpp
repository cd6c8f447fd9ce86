#include "base/utilities/VXmlValues.h"

#include "base/utilities/TextConversion.h"

#include <cstring>
#include <limits>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The magnitude saturates one above the largest value, which still gives the smallest one
// when negated.
template <typename T> T ReadDecimal(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    constexpr std::uint64_t kLimit = std::uint64_t{std::numeric_limits<T>::max()} + 1;
    std::uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const auto digit = static_cast<std::uint64_t>(*text - '0');
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == kLimit ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(magnitude));
    return magnitude == kLimit ? std::numeric_limits<T>::max() : static_cast<T>(magnitude);
}

} // namespace

std::int32_t ReadXmlDecimal32(const char* text)
{
    return ReadDecimal<std::int32_t>(text);
}

std::int64_t ReadXmlDecimal64(const char* text)
{
    return ReadDecimal<std::int64_t>(text);
}

std::string GetXmlChildText(const pugi::xml_node& node, const std::wstring& name)
{
    const std::string utf8 = kez::utils::WideToUtf8(name);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), utf8.c_str()) == 0)
            return child.first_child().value();
    }
    return {};
}

bool GetXmlElementText(const pugi::xml_node& element, std::string& text)
{
    text.clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            text += child.value();
            break;
        case pugi::node_element:
            text.clear();
            return false;
        default:
            break;
        }
    }
    return true;
}

template <> std::wstring GetXmlChildValue<std::wstring>(const pugi::xml_node& node, const std::wstring& name)
{
    return kez::utils::FromUtf8(GetXmlChildText(node, name));
}

template <> bool GetXmlChildValue<bool>(const pugi::xml_node& node, const std::wstring& name)
{
    return ReadXmlDecimal32(GetXmlChildText(node, name).c_str()) != 0;
}

template <> std::uint16_t GetXmlChildValue<std::uint16_t>(const pugi::xml_node& node, const std::wstring& name)
{
    return static_cast<std::uint16_t>(ReadXmlDecimal32(GetXmlChildText(node, name).c_str()));
}

template <> std::int32_t GetXmlChildValue<std::int32_t>(const pugi::xml_node& node, const std::wstring& name)
{
    return ReadXmlDecimal32(GetXmlChildText(node, name).c_str());
}

template <> std::uint32_t GetXmlChildValue<std::uint32_t>(const pugi::xml_node& node, const std::wstring& name)
{
    return static_cast<std::uint32_t>(ReadXmlDecimal32(GetXmlChildText(node, name).c_str()));
}

template <> std::int64_t GetXmlChildValue<std::int64_t>(const pugi::xml_node& node, const std::wstring& name)
{
    return ReadXmlDecimal64(GetXmlChildText(node, name).c_str());
}

template <> std::uint64_t GetXmlChildValue<std::uint64_t>(const pugi::xml_node& node, const std::wstring& name)
{
    return static_cast<std::uint64_t>(ReadXmlDecimal64(GetXmlChildText(node, name).c_str()));
}

template <> CUUID GetXmlChildValue<CUUID>(const pugi::xml_node& node, const std::wstring& name)
{
    return CUUID(GetXmlChildText(node, name));
}
