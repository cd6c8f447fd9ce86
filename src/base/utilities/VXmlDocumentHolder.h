#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A pugixml document loaded from a file or from a text held by the object. Loading parses
// with pugixml's default options: no document type is processed, so no entity other than
// the predefined ones is expanded and nothing outside the source is ever read.
class CVXmlDocumentHolder
{
public:
    enum ESourceKind
    {
        // The source is the path of a file (UTF-8).
        eSourceFilePath = 0,
        // The source is the XML text itself.
        eSourceText = 1,
    };

    // Sources above this size are not parsed: a file is outside input, and a document
    // is built in memory at several times its size.
    static constexpr std::size_t maxSourceBytes = 64 * 1024 * 1024;

    // Stores the source and loads it at once; the result of that load is not kept.
    CVXmlDocumentHolder(const std::string& source, int kind, bool createFolder);
    // A copy loads the other's source anew (no folder prepared): changes made to the other's
    // document and not written into its source are not carried over.
    CVXmlDocumentHolder(const CVXmlDocumentHolder& other);
    CVXmlDocumentHolder& operator=(const CVXmlDocumentHolder& other);

    // Replaces source and kind and loads again; true when the document parsed.
    bool Open(const std::string& source, int kind, bool createFolder);

    // Empties the document and parses the source into it; true when it parsed, else the
    // document stays empty. A text is
    // read as UTF-8 up to its first NUL. For a file,
    // createFolder first prepares the path's folder (the text before its last '/'): a
    // missing folder is created (one level), a folder this user may not read and write
    // gets read, write and search permission for its owner; when either fails, or the
    // folder cannot be tested (a file in the way, a name too long), the load fails. A path
    // that is no regular file, or a file larger than maxSourceBytes, does not load.
    bool Load(bool createFolder);

    pugi::xml_document& GetDocument() { return m_document; }
    const pugi::xml_document& GetDocument() const { return m_document; }
    const std::string& GetSource() const { return m_source; }
    int GetSourceKind() const { return m_kind; }

private:
    bool PrepareFolder() const;
    bool ParseFile();
    bool ParseBuffer(const void* data, std::size_t size, pugi::xml_encoding encoding);

    std::string m_source;
    int m_kind;
    pugi::xml_document m_document;
};

// The number of an XML attribute, read as strtol reads it: leading blanks skipped, an optional
// sign, base 16 after "0x" or "0X", else base 10, digits up to the first other character; the
// value kept to 32 bits as a long of the platform holds it (beyond, the nearest limit). Null or
// no digits give 0.
std::int32_t ReadXmlInteger(const char* text);

// The "KEZApplication" children, in document order, of every root element "NKEZXML" whose
// "version" attribute reads as expectedVersion (ReadXmlInteger; a missing attribute reads as 0).
std::vector<pugi::xml_node> GetKezApplicationNodes(const pugi::xml_document& document, std::uint32_t expectedVersion);

// The sections of the application documents: inside a root "NKEZXML" whose "version" reads as
// documentVersion, a "KEZApplication" whose "main" and "func" equal the given texts byte for
// byte and whose "version" reads as applicationVersion (missing attributes read as the empty
// text or 0), and in it the first "ApplicationData" element.
//
// The readers visit every root and application and take the last match; when that match has
// no "ApplicationData", they find nothing. The writers stop at the first match and never
// create a node.

// The "ApplicationData" element of the last match; empty when there is none.
pugi::xml_node FindKezApplicationData(const CVXmlDocumentHolder& holder, const std::string& main,
                                      const std::string& function, std::int32_t applicationVersion,
                                      std::uint32_t documentVersion);
// Its "info" attribute's text; empty when missing.
std::string GetKezApplicationInfo(const CVXmlDocumentHolder& holder, const std::string& main,
                                  const std::string& function, std::int32_t applicationVersion,
                                  std::uint32_t documentVersion);
// The value of the "ApplicationData" node itself, which an element does not have: its text
// lies in child nodes. Empty when there is none.
std::string GetKezApplicationDataValue(const CVXmlDocumentHolder& holder, const std::string& main,
                                       const std::string& function, std::int32_t applicationVersion,
                                       std::uint32_t documentVersion);
// Sets the text of the first child element of that name of the first match's "ApplicationData":
// an element without children gets a text node; otherwise the value of its first child is set
// when that child carries one (text, CDATA, comment, processing instruction). False when no
// section matches, it has no "ApplicationData", or that has no such element.
bool SetKezApplicationElementValue(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                   std::int32_t applicationVersion, std::uint32_t documentVersion,
                                   const std::string& element, const std::string& value);
// Sets the first match's "ApplicationData" attribute of that name when it exists. False only
// when no section matches.
bool SetKezApplicationAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                std::int32_t applicationVersion, std::uint32_t documentVersion,
                                const std::string& attribute, const std::string& value);
// Sets the attribute of that name of the first such child element of the first match's
// "ApplicationData" when both exist. False only when no section matches.
bool SetKezApplicationChildAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                                     std::int32_t applicationVersion, std::uint32_t documentVersion,
                                     const std::string& element, const std::string& attribute,
                                     const std::string& value);
// Sets the first match's "ApplicationData" attribute "info" when it exists. False only when no
// section matches.
bool SetKezApplicationInfo(CVXmlDocumentHolder& holder, const std::string& main, const std::string& function,
                           std::int32_t applicationVersion, std::uint32_t documentVersion, const std::string& value);
