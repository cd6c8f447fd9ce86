#pragma once

#include <cstdint>
#include <string>

namespace pugi {
class xml_document;
} // namespace pugi

// The journal type of a "sys_Journal" entry: the number in the "JournalType" child of the
// first "KEZApplication" of the version-1 "NKEZXML" envelope in the entry's "Data" text,
// read as atoi reads it and kept to its low 16 bits. 0 when the text does not parse or the
// envelope, the element or its text is missing.
std::uint16_t GetJournalTypeFromXml(const std::wstring& data);
// The same of the parsed text.
std::uint16_t GetJournalTypeFromXml(const pugi::xml_document& document);
