#pragma once

// Element values of the program's XML files: the text of a child element, read by the child's
// name and converted to the wanted type. A missing child or an empty text gives the type's empty
// value; nothing is reported.

#include "base/platform/dbcommon/UUID.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

// The decimal conversion of element values: leading white space, one sign, decimal digits up to
// the first other character. No digits give 0; values beyond the width saturate at its limits.
// Null reads as 0.
std::int32_t ReadXmlDecimal32(const char* text);
std::int64_t ReadXmlDecimal64(const char* text);

// The value of the first child node of the node's first child element of that name (compared
// byte for byte with the name in UTF-8), as UTF-8. Empty when the node is empty, has no such
// child, or that child's first node carries no value (a nested element, say): text after it
// does not count.
std::string GetXmlChildText(const pugi::xml_node& node, const std::wstring& name);

// The text an element holds: its text and CDATA nodes joined, comments and processing
// instructions passed over. False, and text empty, when it holds an element (markup where a
// text belongs).
bool GetXmlElementText(const pugi::xml_node& element, std::string& text);

// The child's text converted: wide text from UTF-8; bool true when the 32-bit decimal value is
// not 0; 16-bit fields keep the low 16 bits of the 32-bit value; unsigned fields take the signed
// value of their width bit for bit ("-1" is 4294967295); CUUID parses the text (null when it
// does not parse).
template <typename T> T GetXmlChildValue(const pugi::xml_node& node, const std::wstring& name);

template <> std::wstring GetXmlChildValue<std::wstring>(const pugi::xml_node& node, const std::wstring& name);
template <> bool GetXmlChildValue<bool>(const pugi::xml_node& node, const std::wstring& name);
template <> std::uint16_t GetXmlChildValue<std::uint16_t>(const pugi::xml_node& node, const std::wstring& name);
template <> std::int32_t GetXmlChildValue<std::int32_t>(const pugi::xml_node& node, const std::wstring& name);
template <> std::uint32_t GetXmlChildValue<std::uint32_t>(const pugi::xml_node& node, const std::wstring& name);
template <> std::int64_t GetXmlChildValue<std::int64_t>(const pugi::xml_node& node, const std::wstring& name);
template <> std::uint64_t GetXmlChildValue<std::uint64_t>(const pugi::xml_node& node, const std::wstring& name);
template <> CUUID GetXmlChildValue<CUUID>(const pugi::xml_node& node, const std::wstring& name);
