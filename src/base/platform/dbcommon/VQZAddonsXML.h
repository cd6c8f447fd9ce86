#pragma once

#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <cstddef>
#include <set>
#include <string>

// Reads and writes the XML text of a set of add-ons: what the add-ons panes show, what the
// engine keeps of an object's add-ons and what travels between a console and a server.
//
//   <kez-addons version="1">
//     <addon object="{UUID}" template="{UUID}" template-name="...">   one per add-on, in set order
//       <entry id="{UUID}" value="..." free-text="0">                 the add-on's entries, in order
//         <sub-entry id="{UUID}" value="..."/>                        the file title and extension
//       </entry>
//     </addon>
//   </kez-addons>
//
// Identifiers are braced 8-4-4-16 UUIDs; the object may be null (search criteria belong to no
// object), the template and every entry id may not. Of the template values only the id and the
// name are written; the reader takes the template values from templates when it finds the
// template there. The writer writes every attribute; the reader needs "version", "template" and
// the ids, takes a missing value as empty and a missing flag as 0, and ignores what it does not
// know. A document larger than maxXmlSize, with a document type declaration or any other
// malformation is refused with an error code, and the target is left as it was:
//   eErrorInvalidTemplateID  a missing or malformed template id, or a null one
//   eErrorInvalidEntryID     a missing, malformed, null or repeated entry or sub-entry id
//   eErrorExists             two add-ons of one template on one object
//   eErrorTemplateDataInvalid  another malformed attribute
class CVQZAddonsXML
{
public:
    static constexpr int formatVersion = 1;
    static constexpr std::size_t maxXmlSize = std::size_t{4} << 20;

    static NVQZAddons::EVErrorCode GetAddons(std::set<CVQZAddon>& target, const std::string& text);
    // A text holding a NUL character or an add-on of a null template gives eErrorXMLCreationFailed.
    static NVQZAddons::EVErrorCode GetAddonsXML(const std::set<CVQZAddon>& source, std::string& text, bool readable);
};
