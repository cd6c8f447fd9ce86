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
    CVXmlDocumentHolder(const CVXmlDocumentHolder&) = delete;
    CVXmlDocumentHolder& operator=(const CVXmlDocumentHolder&) = delete;

    // Replaces source and kind and loads again; true when the document parsed.
    bool Open(const std::string& source, int kind, bool createFolder);

    // Empties the document and parses the source into it; true when it parsed. For a file,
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
    bool ParseBuffer(const void* data, std::size_t size);

    std::string m_source;
    int m_kind;
    pugi::xml_document m_document;
};

// The "KEZApplication" children, in document order, of every root element "NKEZXML" whose
// "version" attribute reads as expectedVersion. The version is read as strtol reads it
// (leading blanks skipped, base 16 after "0x" or "0X", else base 10, the value kept to 32
// bits as a long of the platform holds it); a missing attribute reads as 0.
std::vector<pugi::xml_node> GetKezApplicationNodes(const pugi::xml_document& document, std::uint32_t expectedVersion);
