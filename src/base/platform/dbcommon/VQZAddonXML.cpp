/*
 * Converts a template to and from its XML document. For reading, GetTemplate loads the text, lets
 * CReader fill local values and data, and changes the target only after the whole document has
 * been accepted. For writing, GetTemplateXML builds a pugixml tree through WriteEntry and hands
 * out text only when every part could be written. ParseDateTime and FormatDateTime carry the
 * modification time both ways, using day arithmetic that does not depend on the C library's time
 * zone.
 */
#include "base/platform/dbcommon/VQZAddonXML.h"

#include "base/platform/dbcommon/VQZXmlText.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

using namespace NVQZAddons;

namespace {
// Reader and writer share these names; changing one makes documents already stored unreadable or
// drops their entries.
constexpr const char* templateRootName = "kez-addon-template";
constexpr const char* templateEntriesName = "entries";
constexpr const char* templateEntryName = "entry";
constexpr const char* templateSubEntryName = "sub-entry";

// Days of the civil date, proleptic Gregorian, counted from 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years are counted from March, so a leap day is the last day of its year. 2020-02-29
    // therefore belongs to year 2019.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: January of year 0 becomes year -1, which gives era -1
    // and year 399 of that era.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Days since 1 March; 153 is the length of five months from March on. For 29 February: (153 *
    // 11 + 2) / 5 + 29 - 1 = 365.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 2020-02-29: 5 * 146097 + 7304 - 719468 = 18321.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years: 18321 gives 2020-02-29 again.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing. Day 7304 of an era gives (7304 - 5) / 365 = 19; a
    // plain 7304 / 365 would give 20, one year too many on a leap day.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthPart = (5 * dayOfYear + 2) / 153;
    day = static_cast<unsigned>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
    month = static_cast<unsigned>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
    // January and February go back to the following civil year, undoing the shift made in
    // DaysFromCivil.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// month must be 1 to 12, as it indexes the table; ParseDateTime tests it first. February has 29
// days in 2000 but 28 in 1900.
unsigned DaysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A whole decimal number of type T: optional '-', digits, nothing else.
template <class T> bool ParseNumber(std::string_view text, T& value)
{
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Text left over, as in "12x", fails, and so does a number outside the range of T, such as
    // 40000 for a 16-bit value. value may have been changed even when the answer is false.
    return ec == std::errc() && ptr == end;
}

// The reader of one document; the first error found is the answer.
class CReader
{
public:
    // The reference is borrowed, may be null, and must outlive the reader.
    explicit CReader(const CVQZTemplate* reference) : m_reference(reference) {}

    // Fills values and data step by step, so both may be half filled when an error is returned;
    // the caller must then discard them.
    EVErrorCode Read(const pugi::xml_node& root, CVQZTemplateValues& values, CVQZTemplateData& data)
    {
        if (const EVErrorCode code = xml::CheckVersion(root, CVQZAddonXML::formatVersion); code != eErrorSuccess)
            return code;

        CUUID id;
        if (!ReadUUID(root, "id", id))
            return eErrorInvalidTemplateID;
        values.SetID(id);
        CUUID group;
        // The widths match those of the enums, so ParseNumber refuses a stage of 40000 instead of
        // letting the cast below wrap it.
        std::int16_t stage = 0;
        std::int16_t type = 0;
        std::int32_t sortId = 0;
        std::int16_t modifiedBy = 0;
        CTimeVQZA modifiedAt;
        bool ddc = false;
        bool archive = false;
        if (!ReadUUID(root, "group", group) || !ReadNumber(root, "stage", stage) || !ReadNumber(root, "type", type) ||
            !ReadNumber(root, "sort", sortId) || !ReadNumber(root, "modified-by", modifiedBy) ||
            !ReadTime(root, "modified-at", modifiedAt) || !ReadFlag(root, "transfer-ddc", ddc) ||
            !ReadFlag(root, "transfer-archive", archive))
            return eErrorTemplateDataInvalid;
        values.SetGroupID(group);
        values.SetName(root.attribute("name").value());
        values.SetComment(root.attribute("comment").value());
        // The enums have fixed underlying types, so a number without an enumerator survives the
        // cast and is written back unchanged.
        values.SetStage(static_cast<EVStage>(stage));
        values.SetType(static_cast<EVTemplateType>(type));
        values.SetSortID(sortId);
        values.SetModifiedBy(modifiedBy);
        values.SetModifiedAt(modifiedAt);
        values.SetTransferByDDC(ddc);
        values.SetTransferByArchive(archive);

        // A document without the entries element is valid and leaves data empty.
        const pugi::xml_node entries = root.child(templateEntriesName);
        if (!entries)
            return eErrorSuccess;
        CVQZTemplateEntryBase own;
        if (const EVErrorCode code = ReadEntry(entries, own, true); code != eErrorSuccess)
            return code;
        // Replaces data as a whole, so it has to come before the entries are added.
        data = CVQZTemplateData(own);
        for (const pugi::xml_node node : entries.children(templateEntryName)) {
            CVQZTemplateEntry entry;
            if (const EVErrorCode code = ReadEntry(node, entry, false); code != eErrorSuccess)
                return code;
            for (const pugi::xml_node subNode : node.children(templateSubEntryName)) {
                CVQZTemplateEntryBase subEntry;
                if (const EVErrorCode code = ReadEntry(subNode, subEntry, false); code != eErrorSuccess)
                    return code;
                if (const EVErrorCode code = Add(entry, subEntry); code != eErrorSuccess)
                    return code;
            }
            // Names link an entry without an id to the reference template, so that it keeps its
            // identity. An id that is present but null never gets here, because ReadEntry refuses
            // it.
            if (entry.GetID().IsNull() && !node.attribute("id") && m_reference) {
                if (const CVQZTemplateEntry* known = FindReferenceEntry(entry.GetName()))
                    entry.SetID(known->GetID());
            }
            if (const EVErrorCode code = Add(data, entry); code != eErrorSuccess)
                return code;
        }
        return eErrorSuccess;
    }

private:
    const CVQZTemplateEntry* FindReferenceEntry(const std::string& name) const
    {
        std::size_t index = 0;
        // The index comes from the template data's list and is used with the template's
        // GetSubEntry, so both must number the same entries. m_reference must not be null; Read
        // checks that.
        return m_reference->GetTemplateData().GetSubEntryIndexByName(name, index) ? m_reference->GetSubEntry(index)
                                                                                  : nullptr;
    }

    template <class TList, class TEntry> static EVErrorCode Add(TList& list, const TEntry& entry)
    {
        // AddSubEntry only says yes or no, so the reason is looked up afterwards: an id already in
        // the list gives eErrorInvalidEntryID, any other refusal eErrorTemplateDataInvalid.
        if (list.AddSubEntry(entry))
            return eErrorSuccess;
        std::size_t index = 0;
        return list.GetSubEntryIndex(entry.GetID(), index) ? eErrorInvalidEntryID : eErrorTemplateDataInvalid;
    }

    // own: the data's own fields, whose id may be null.
    static EVErrorCode ReadEntry(const pugi::xml_node& node, CVQZTemplateEntryBase& entry, bool own)
    {
        CUUID id;
        // A missing id is let through for the caller to settle, but an id written as null is an
        // error except in the data's own fields.
        if (!ReadUUID(node, "id", id) || (!own && node.attribute("id") && id.IsNull()))
            return eErrorInvalidEntryID;
        std::int32_t type = 0;
        std::int32_t source = 0;
        std::int32_t entryType = 0;
        bool mandatory = false;
        bool restricted = false;
        bool nullable = false;
        // Everything is parsed before the first setter runs, so a refused node leaves entry
        // untouched.
        if (!ReadNumber(node, "data-type", type) || !ReadNumber(node, "source", source) ||
            !ReadNumber(node, "entry-type", entryType) || !ReadFlag(node, "mandatory", mandatory) ||
            !ReadFlag(node, "restricted", restricted) || !ReadFlag(node, "nullable", nullable))
            return eErrorTemplateDataInvalid;
        entry.SetID(id);
        entry.SetName(node.attribute("name").value());
        entry.SetComment(node.attribute("comment").value());
        entry.SetDefault(node.attribute("default").value());
        entry.SetType(static_cast<EVDataType>(type));
        entry.SetEntrySource(static_cast<EVEntrySource>(source));
        entry.SetEntryType(static_cast<EVDataEntryType>(entryType));
        entry.SetIsMandatory(mandatory);
        entry.SetEntryRestricted(restricted);
        entry.SetIsNullable(nullable);
        return eErrorSuccess;
    }

    static bool ReadUUID(const pugi::xml_node& node, const char* name, CUUID& value)
    {
        return xml::ReadUUID(node, name, value);
    }

    template <class T> static bool ReadNumber(const pugi::xml_node& node, const char* name, T& value)
    {
        const pugi::xml_attribute attribute = node.attribute(name);
        // A missing attribute keeps the caller's initial value, which makes the initialisers in
        // Read and ReadEntry the format's defaults. An attribute that is present but empty is
        // refused.
        return !attribute || ParseNumber(attribute.value(), value);
    }

    static bool ReadFlag(const pugi::xml_node& node, const char* name, bool& value)
    {
        return xml::ReadFlag(node, name, value);
    }

    static bool ReadTime(const pugi::xml_node& node, const char* name, CTimeVQZA& value)
    {
        const pugi::xml_attribute attribute = node.attribute(name);
        return !attribute || CVQZAddonXML::ParseDateTime(attribute.value(), value);
    }

    const CVQZTemplate* m_reference;
};

using xml::HasNul;

bool WriteEntry(pugi::xml_node node, const CVQZTemplateEntryBase& entry)
{
    // pugixml receives C strings here, so a text with a NUL inside would be cut there without an
    // error.
    if (HasNul(entry.GetName()) || HasNul(entry.GetComment()) || HasNul(entry.GetDefaultUninterpreted()))
        return false;
    node.append_attribute("id").set_value(entry.GetID().ToFullString().c_str());
    node.append_attribute("name").set_value(entry.GetName().c_str());
    node.append_attribute("comment").set_value(entry.GetComment().c_str());
    node.append_attribute("data-type").set_value(static_cast<int>(entry.GetType()));
    node.append_attribute("source").set_value(static_cast<int>(entry.GetEntrySource()));
    node.append_attribute("entry-type").set_value(static_cast<int>(entry.GetEntryType()));
    node.append_attribute("mandatory").set_value(entry.GetIsMandatory() ? "1" : "0");
    node.append_attribute("restricted").set_value(entry.GetIsRestricted() ? "1" : "0");
    node.append_attribute("nullable").set_value(entry.GetIsNullable() ? "1" : "0");
    node.append_attribute("default").set_value(entry.GetDefaultUninterpreted().c_str());
    return true;
}

} // namespace

EVErrorCode CVQZAddonXML::GetTemplate(CVQZTemplate& target, const std::string& xml, bool allValues, bool entriesOnly,
                                      const CVQZTemplate* reference)
{
    pugi::xml_document document;
    pugi::xml_node root;
    if (const EVErrorCode code = xml::Load(xml, maxXmlSize, templateRootName, document, root); code != eErrorSuccess)
        return code;

    // Read works on locals, so target stays as it was if anything in the document is refused.
    CVQZTemplateValues values;
    CVQZTemplateData data;
    CReader reader(reference);
    if (const EVErrorCode code = reader.Read(root, values, data); code != eErrorSuccess)
        return code;

    // entriesOnly wins over allValues. The template's own attributes have still been checked by
    // then, so a bad stage fails this call as well.
    if (entriesOnly) {
        target.SetTemplateData(data);
    } else if (allValues) {
        target = CVQZTemplate(values, data);
    } else {
        // Starts from a copy of the target's values, so whatever is not set below keeps its
        // present state.
        CVQZTemplateValues kept = target.GetValues();
        kept.SetComment(values.GetComment());
        kept.SetTransferByDDC(values.GetTransferByDDC());
        kept.SetTransferByArchive(values.GetTransferByArchive());
        target = CVQZTemplate(kept, data);
    }
    return eErrorSuccess;
}

EVErrorCode CVQZAddonXML::GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable)
{
    // Cleared first, so the caller gets an empty text, not an old one, after a failure.
    xml.clear();
    const CVQZTemplateValues& values = source.GetValues();
    std::string modifiedAt;
    if (HasNul(values.GetName()) || HasNul(values.GetComment()) || !FormatDateTime(values.GetModifiedAt(), modifiedAt))
        return eErrorXMLCreationFailed;

    pugi::xml_document document;
    pugi::xml_node root = document.append_child(templateRootName);
    root.append_attribute("version").set_value(formatVersion);
    root.append_attribute("id").set_value(values.GetID().ToFullString().c_str());
    root.append_attribute("group").set_value(values.GetGroupID().ToFullString().c_str());
    root.append_attribute("name").set_value(values.GetName().c_str());
    root.append_attribute("comment").set_value(values.GetComment().c_str());
    root.append_attribute("stage").set_value(static_cast<int>(values.GetStage()));
    root.append_attribute("type").set_value(static_cast<int>(values.GetType()));
    root.append_attribute("sort").set_value(static_cast<int>(values.GetSortID()));
    root.append_attribute("modified-at").set_value(modifiedAt.c_str());
    root.append_attribute("modified-by").set_value(static_cast<int>(values.GetModifiedBy()));
    root.append_attribute("transfer-ddc").set_value(values.GetTransferByDDC() ? "1" : "0");
    root.append_attribute("transfer-archive").set_value(values.GetTransferByArchive() ? "1" : "0");

    const CVQZTemplateData& data = source.GetTemplateData();
    pugi::xml_node entries = root.append_child(templateEntriesName);
    // The data is itself written as an entry: its own fields become the attributes of the entries
    // element.
    if (!WriteEntry(entries, data))
        return eErrorXMLCreationFailed;
    for (const CVQZTemplateEntry& entry : data.GetSubEntries()) {
        pugi::xml_node node = entries.append_child(templateEntryName);
        if (!WriteEntry(node, entry))
            return eErrorXMLCreationFailed;
        for (const CVQZTemplateEntryBase& subEntry : entry.GetSubEntries()) {
            if (!WriteEntry(node.append_child(templateSubEntryName), subEntry))
                return eErrorXMLCreationFailed;
        }
    }

    xml = xml::Save(document, readable);
    return eErrorSuccess;
}

bool CVQZAddonXML::ParseDateTime(const std::string& text, CTimeVQZA& time)
{
    // A '0' stands for any digit, every other character for itself. sscanf alone would also take
    // signs, blanks and short fields such as "2020-2-9".
    static constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '0' ? !digit : text[i] != shape[i])
            return false;
    }
    unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The count covers the six numbers only; the closing Z has already been checked against the
    // shape.
    if (std::sscanf(text.c_str(), "%4hu-%2hu-%2huT%2hu:%2hu:%2huZ", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    // The month is tested before DaysInMonth uses it. 2021-02-29 fails because 29 > 28, and a leap
    // second written as 60 is refused.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return false;
    // 2020-02-29T13:05:00Z gives 18321 * 86400 + 13 * 3600 + 5 * 60 = 1582981500. The day count is
    // 64 bits wide, so the product cannot overflow for four-digit years.
    time = CTimeVQZA(DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
    return true;
}

bool CVQZAddonXML::FormatDateTime(CTimeVQZA time, std::string& text)
{
    const std::int64_t seconds = time.GetTime();
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so times before 1970 need a step back: -1 becomes day -1
    // with 86399 seconds, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    // Other years do not fit the four digits ParseDateTime expects; text is left unchanged.
    if (year < 0 || year > 9999)
        return false;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02uZ", static_cast<unsigned>(year), month, day,
                  static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest % 3600 / 60),
                  static_cast<unsigned>(rest % 60));
    text = buffer;
    return true;
}
