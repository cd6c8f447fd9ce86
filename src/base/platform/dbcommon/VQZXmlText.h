#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// What the readers and writers of the add-on documents share.
namespace NVQZAddons::xml {

// Parses xml (at most maxSize bytes) into document and finds its one top-level element, which must
// be named rootName. A document type declaration is refused (no entity is ever expanded), as are
// a character reference to a character no text can hold (kez::xml) and any other malformation.
EVErrorCode Load(const std::string& xml, std::size_t maxSize, const char* rootName, pugi::xml_document& document,
                 pugi::xml_node& root);
// The "version" attribute of root: present, a whole number from 1 to formatVersion.
EVErrorCode CheckVersion(const pugi::xml_node& root, int formatVersion);

// Each reader answers true and keeps value as it is when the attribute is missing.
// A braced 8-4-4-16 UUID, the one form the writers produce.
bool ReadUUID(const pugi::xml_node& node, const char* name, CUUID& value);
// "0" or "1".
bool ReadFlag(const pugi::xml_node& node, const char* name, bool& value);

bool HasNul(std::string_view text);
// The document as text, indented one element a line when readable.
std::string Save(const pugi::xml_document& document, bool readable);

} // namespace NVQZAddons::xml
