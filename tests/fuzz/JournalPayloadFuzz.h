#pragma once

// The pieces the journal payload targets share: the text as the journal row hands it over,
// and the document a reader's value is written back into.

#include "base/utilities/TextConversion.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace kez::fuzz {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The row holds the "Data" column as wide text and gives the reader its UTF-8 form.
inline std::string RowText(const std::uint8_t* data, std::size_t size)
{
    return utils::WideToUtf8(utils::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
}

// A reader that reads a given payload element.
template <typename Reader> class CElementReader : public Reader
{
public:
    void ReadFrom(pugi::xml_node payload)
    {
        this->m_payload = payload;
        this->ReadValues();
    }
};

// The envelope with the reader's value attached to its "KEZApplication", printed; the
// attached element must be the application's last child, carry the payload's name and read
// as the same text while it is in memory.
template <typename Reader> std::string Printed(Reader& reader)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("NKEZXML");
    root.append_attribute("version").set_value("1");
    pugi::xml_node application = root.append_child("KEZApplication");
    application.append_child("JournalType").text().set("1");
    reader.Attach(application);
    Check(reader.GetPayloadElement() == application.last_child());
    Check(reader.GetRootElementName() == reader.GetPayloadElement().name());
    CElementReader<Reader> attached;
    attached.ReadFrom(reader.GetPayloadElement());
    Check(attached.GetText() == reader.GetText());
    std::ostringstream out;
    document.save(out, "\t");
    return out.str();
}

} // namespace kez::fuzz
