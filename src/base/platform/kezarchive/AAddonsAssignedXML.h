#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"

#include <set>
#include <string>

// The XML in which an archive keeps the add-ons assigned to one object (KzaFormat.h): one
// top-level element per add-on, named so that a reader that knows only the names shows them.
//
//   <a n="template name" t="{template UUID}">
//     <en>
//       <e n="entry name" id="{entry UUID}" f="0"><v>value</v>      f: free-text flag
//         <s id="{sub-entry UUID}"><v>value</v></s>                the entry's sub-entries
//       </e>
//     </en>
//   </a>
//
// An empty value has no "v". The writer writes no white space between elements; the reader keeps
// a value's white space and line ends exactly. Top-level elements other than "a" and unknown
// attributes are ignored (archives of older writers hold other add-on texts), so they import
// without add-ons.
class CAAddonsAssignedXML
{
public:
    // The add-ons with the names of their templates and entries (from templates when the
    // add-on's template is there, else the template name the add-on carries). False, with xml
    // empty, for an add-on of a null template or a text holding a NUL character.
    static bool Write(const std::set<CVQZAddon>& addons, const std::set<CVQZTemplate>& templates, std::string& xml);
    // The add-ons of object that xml holds; an empty text holds none. False, with error saying
    // what is wrong and addons left as they were, for malformed XML, text larger than
    // kez::kza::format::kMaxXml, an add-on without a valid template id, an entry or sub-entry
    // without a valid id or one that repeats, a flag other than "0" or "1", or two add-ons of one
    // template.
    static bool Read(const std::string& xml, const CUUID& object, std::set<CVQZAddon>& addons, std::string& error);
};
