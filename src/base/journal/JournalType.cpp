/*
 * Reads the journal type number out of an entry's XML: the text overload converts to UTF-8, parses
 * and hands the document to the other, which callers with a parsed document can use directly.
 */
#include "base/journal/JournalType.h"

#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// atoi's reading without its undefined overflow: beyond the range of int, the nearest limit.
int ReadDecimal(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    // Where long is 32 bits wide, as on Windows, strtol has already limited the value and neither
    // test can hold.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

std::uint16_t GetJournalTypeFromXml(const std::wstring& data)
{
    const CVXmlDocumentHolder holder(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    return GetJournalTypeFromXml(holder.GetDocument());
}

std::uint16_t GetJournalTypeFromXml(const pugi::xml_document& document)
{
    const std::vector<pugi::xml_node> applications = GetKezApplicationNodes(document, 1);
    if (applications.empty())
        return 0;
    const pugi::xml_node type = applications.front().child("JournalType");
    if (!type)
        return 0;
    // The cast wraps modulo 65536: "65537" gives 1 and "-1" gives 65535.
    return static_cast<std::uint16_t>(ReadDecimal(type.child_value()));
}
