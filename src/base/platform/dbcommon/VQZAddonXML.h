#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"

#include <cstddef>
#include <string>

// Reads and writes the XML text of an add-on template, which the server keeps in the "Data"
// column of "sys_AddOn_Template" and the add-ons window shows.
//
// The document (UTF-8, every value in an attribute, so no text content is trimmed or dropped):
//
//   <kez-addon-template version="1" id="{UUID}" group="{UUID}" name="..." comment="..."
//                       stage="99" type="0" sort="1" modified-at="2020-02-29T13:05:00Z"
//                       modified-by="5" transfer-ddc="1" transfer-archive="0">
//     <entries ENTRY-ATTRIBUTES>                      the template data's own fields
//       <entry ENTRY-ATTRIBUTES>                      one per entry, in order
//         <sub-entry ENTRY-ATTRIBUTES/>               proposals, or the file sub-entries of XML entries
//       </entry>
//     </entries>
//   </kez-addon-template>
//
//   ENTRY-ATTRIBUTES: id="{UUID}" name="..." comment="..." data-type="12" source="0"
//                     entry-type="0" mandatory="0" restricted="0" nullable="0" default="..."
//
// Identifiers are braced 8-4-4-16 UUIDs (the null UUID for no group); numbers are decimal;
// flags are "0" or "1"; dates are UTC in "%4hu-%2hu-%2huT%2hu:%2hu:%2huZ" (years 0000 to 9999).
// The writer writes every attribute. The reader needs "version" and takes a missing attribute as
// its default (null, empty, 0, false; entry-type 0); attributes and elements it does not know are
// ignored, so that a newer writer may add some. An entry or sub-entry without "id" takes the id
// of the reference template's entry of the same name, else a new one. Names are unique within
// one list of entries or sub-entries, and so are ids.
//
// A document larger than maxXmlSize, with a document type declaration (no entity is ever
// expanded), with more than one top-level element or any other malformation is refused with an
// error code; the target is then left as it was.
class CVQZAddonXML
{
public:
    static constexpr int formatVersion = 1;
    static constexpr std::size_t maxXmlSize = 4 * 1024 * 1024;

    // Fills target from xml. allValues: every template value comes from the document; otherwise
    // the values a template row holds in columns of its own (id, group, name, sort id, stage, type,
    // modified at and by) stay as target has them and only the information text and the two
    // transfer flags are read. entriesOnly: only the entries are read. reference: may be null.
    static NVQZAddons::EVErrorCode GetTemplate(CVQZTemplate& target, const std::string& xml, bool allValues,
                                               bool entriesOnly, const CVQZTemplate* reference);

    // Writes the document of source; readable indents it, one element a line. A text holding a
    // NUL character or a date outside the years 0000 to 9999 gives eErrorXMLCreationFailed.
    static NVQZAddons::EVErrorCode GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable);

    // The date form above; false for text in any other form or naming no valid time.
    static bool ParseDateTime(const std::string& text, CTimeVQZA& time);
    static bool FormatDateTime(CTimeVQZA time, std::string& text);
};
