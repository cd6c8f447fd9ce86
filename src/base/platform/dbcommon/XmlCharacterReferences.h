#pragma once

// The rule every reader of the program's XML files applies to character references: a
// reference may stand for any character a text can hold raw, and for no other. NUL, the
// halves of surrogate pairs and numbers beyond U+10FFFF are refused as references just as
// they are refused as raw bytes (the parser would turn them into a NUL that cuts the text
// short, or into bytes that are no UTF-8).

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kez::xml {

// The offset of the first numeric character reference ("&#N;" or "&#xH;", the forms the parser
// decodes) in the UTF-8 document text that names a refused character; npos when there is
// none. A number too long to read counts as beyond U+10FFFF. Comments, CDATA sections and
// processing instructions hold no references and are passed over.
std::size_t FindRefusedCharacterReference(std::string_view text);

// The same for a document, in any encoding, parsed without pugi::parse_escapes: whether any
// text or attribute value below node holds such a reference.
bool HoldsRefusedCharacterReference(const pugi::xml_node& node);

// The character a reference names when refused: 0, a surrogate half, or beyond U+10FFFF.
bool IsRefusedReferencedCharacter(std::uint64_t codePoint);

} // namespace kez::xml
