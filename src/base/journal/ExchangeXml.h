#pragma once

// What the readers of the journal's and the alerts' exchange files share: files and texts
// come from wherever a user picked them, so every read is bounded in bytes, nodes and text
// lengths, and a refused input says why.

#include "base/platform/dbcommon/UUID.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kez::journal {

// The element that holds an application's section, in both kinds of file.
inline constexpr const char* kApplicationElement = "KEZApplication";

enum class EExchangeError
{
    eNone = 0,
    // The file is missing, no regular file, or could not be read.
    eCannotOpen,
    // More bytes, nodes or entries than a reader takes.
    eTooLarge,
    // Not well-formed XML (cut short, for example), a NUL byte, or text that is no UTF-8.
    eNotXml,
    // The top level is not the single element "NKEZXML".
    eWrongRoot,
    // "NKEZXML" without "version", or of another version.
    eWrongVersion,
    // The content is of another kind than the reader's, or its section lacks attributes.
    eWrongKind,
    // A required element or attribute is missing.
    eMissingElement,
    // A value that does not read as its type, or a text longer than allowed.
    eBadValue,
    // A header's count disagrees with the entries present.
    eCountMismatch,
    // The content cannot be written (empty names, nothing to write, a value the reader
    // would refuse).
    eNotExportable,
    // Writing the file failed; the previous file is unchanged.
    eCannotWrite,
};

// Why a read or write failed; error eNone and an empty text after success.
struct SExchangeFailure
{
    EExchangeError error = EExchangeError::eNone;
    // One English sentence fragment for the user, such as "entry 3: 'Level' is not a number".
    std::wstring text;

    void Set(EExchangeError kind, std::wstring message)
    {
        error = kind;
        text = std::move(message);
    }
    void Clear()
    {
        error = EExchangeError::eNone;
        text.clear();
    }
};

// Reads the whole of a regular file of at most maxBytes bytes into bytes. A FIFO or device in
// the file's place is refused without blocking; a file that grows past the cap while it is
// read is refused too.
bool ReadFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                    SExchangeFailure& failure);

// Whether path may be replaced by a new file: 0 (also when there is none); -2 it is read-only
// or no regular file (failure says which).
int CheckReplaceable(const std::filesystem::path& path, SExchangeFailure& failure);

// Writes bytes as the new content of path: beside it first, then renamed over it, so path is
// either its old or the complete new file. 0 written; -2 path exists and is read-only or no
// regular file; -3 writing failed (errno's text in failure).
int WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, SExchangeFailure& failure);

// Parses text as UTF-8 into document. Refused before parsing: more than maxBytes bytes, a NUL
// byte or a character reference to a character no text can hold (kez::xml), text before the first or after the last
// markup, or more than maxNodes '<' and '=' together (each node and attribute needs one, so the tree stays bounded
// however small the elements are). The parse uses pugixml's default options, keeping a text of blanks when it is all
// its element holds; line ends become LF unless keepCarriageReturns keeps carriage returns in texts as written. No
// document type is processed, so no entity is expanded.
bool ParseXmlText(std::string_view text, std::size_t maxBytes, std::size_t maxNodes, bool keepCarriageReturns,
                  pugi::xml_document& document, SExchangeFailure& failure);

// The document's only top-level element when it is "NKEZXML" with a "version" reading as 1
// (ReadXmlInteger: "0x1" counts); empty otherwise. Comments and processing instructions
// beside it are allowed.
pugi::xml_node FindEnvelope(const pugi::xml_document& document, SExchangeFailure& failure);

// The first child element of node named name; other node kinds may carry names too.
pugi::xml_node FirstChildElement(pugi::xml_node node, const char* name);
// The text of that element (GetXmlElementText: text and CDATA joined, comments passed over);
// empty when it is missing. False when the element holds an element instead: no writer of the
// exchange files puts markup where a text belongs.
bool ChildText(pugi::xml_node node, const char* name, std::string& text);

// A decimal integer of the whole text: blanks around it and a sign allowed, nothing else;
// false when it is empty, malformed, or outside [minimum, maximum].
bool ParseDecimal(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value);
// A UUID text in one of the forms CUUID parses; false for anything else.
bool ParseUuid(const std::string& text, CUUID& value);
// Whether text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The UUID text written into the exchange files.
std::string UuidText(const CUUID& uuid);

// Appends text escaped as element text: "&amp;", "&lt;", "&gt;", and "&#N;" for control
// characters other than tab, LF and CR.
void AppendEscaped(std::string& out, std::string_view text);

// "entry 3: " and the like, for failure texts.
std::wstring EntryPrefix(std::size_t index);

} // namespace kez::journal
