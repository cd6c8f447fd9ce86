/*
 * Converts a set of add-ons to and from one XML document. GetAddons checks the version, reads each
 * add-on with its entries and their sub-entries, and replaces the target only when all were
 * accepted. GetAddonsXML walks the same levels in the set's order and refuses null template or
 * entry identifiers, which the reader would reject. Any error ends the whole call; no add-on is
 * skipped.
 */
#include "base/platform/dbcommon/VQZAddonsXML.h"

#include "base/platform/dbcommon/VQZXmlText.h"

#include <pugixml.hpp>

#include <string_view>

using namespace NVQZAddons;

namespace {
constexpr const char* addonsRootName = "kez-addons";
constexpr const char* addonName = "addon";
constexpr const char* entryName = "entry";
constexpr const char* subEntryName = "sub-entry";

// An entry or sub-entry: its id must be there and not null. Sub-entries carry no flag.
EVErrorCode ReadEntry(const pugi::xml_node& node, CVQZAddonEntry& entry, bool withFlag)
{
    CUUID id;
    // Unlike a template entry, a value without an id cannot be matched by name, so missing and
    // null ids are both refused.
    if (!node.attribute("id") || !xml::ReadUUID(node, "id", id) || id.IsNull())
        return eErrorInvalidEntryID;
    bool freeText = false;
    // The flag is looked at only for entries; on a sub-entry the attribute is ignored and the flag
    // stays false.
    if (withFlag && !xml::ReadFlag(node, "free-text", freeText))
        return eErrorTemplateDataInvalid;
    entry = CVQZAddonEntry(id, node.attribute("value").value());
    entry.SetIsFreeTextSearch(freeText);
    return eErrorSuccess;
}

EVErrorCode ReadAddon(const pugi::xml_node& node, CVQZAddon& addon)
{
    CUUID object;
    // Only an unreadable object id is an error here, while the template id below must be present
    // and not null.
    if (!xml::ReadUUID(node, "object", object))
        return eErrorSystemIDNotFound;
    CUUID templateId;
    if (!node.attribute("template") || !xml::ReadUUID(node, "template", templateId) || templateId.IsNull())
        return eErrorInvalidTemplateID;
    // The document holds just the template's id and name; the remaining values stay as the
    // constructor sets them.
    CVQZTemplateValues values(templateId);
    values.SetName(node.attribute("template-name").value());
    CVQZAddonData data;
    for (const pugi::xml_node entryNode : node.children(entryName)) {
        CVQZAddonEntry entry;
        if (const EVErrorCode code = ReadEntry(entryNode, entry, true); code != eErrorSuccess)
            return code;
        for (const pugi::xml_node subNode : entryNode.children(subEntryName)) {
            CVQZAddonEntry sub;
            if (const EVErrorCode code = ReadEntry(subNode, sub, false); code != eErrorSuccess)
                return code;
            // Null ids were refused by ReadEntry, so a false answer here means the id occurs twice
            // in this entry.
            if (!entry.AddSubEntry(sub))
                return eErrorInvalidEntryID;
        }
        // AddSubEntry stores a copy, so the entry must already have its sub-entries at this point.
        if (!data.AddSubEntry(entry))
            return eErrorInvalidEntryID;
    }
    addon = CVQZAddon(object, values, data);
    return eErrorSuccess;
}

bool WriteEntry(pugi::xml_node node, const CVQZAddonEntry& entry, bool withFlag)
{
    // A null id could not be read back, and a NUL would cut the value short at c_str().
    if (entry.GetID().IsNull() || xml::HasNul(entry.GetValue()))
        return false;
    node.append_attribute("id").set_value(entry.GetID().ToFullString().c_str());
    node.append_attribute("value").set_value(entry.GetValue().c_str());
    if (withFlag)
        node.append_attribute("free-text").set_value(entry.GetIsFreeTextSearch() ? "1" : "0");
    return true;
}
} // namespace

EVErrorCode CVQZAddonsXML::GetAddons(std::set<CVQZAddon>& target, const std::string& text)
{
    pugi::xml_document document;
    pugi::xml_node root;
    if (const EVErrorCode code = xml::Load(text, maxXmlSize, addonsRootName, document, root); code != eErrorSuccess)
        return code;
    if (const EVErrorCode code = xml::CheckVersion(root, formatVersion); code != eErrorSuccess)
        return code;
    // Collected apart from target, so an error in a later add-on leaves the caller's set as it
    // was.
    std::set<CVQZAddon> read;
    for (const pugi::xml_node node : root.children(addonName)) {
        CVQZAddon addon;
        if (const EVErrorCode code = ReadAddon(node, addon); code != eErrorSuccess)
            return code;
        // insert refuses an add-on that the set's ordering takes as equal to an earlier one; the
        // document then fails instead of losing one of the two.
        if (!read.insert(std::move(addon)).second)
            return eErrorExists;
    }
    target = std::move(read);
    return eErrorSuccess;
}

EVErrorCode CVQZAddonsXML::GetAddonsXML(const std::set<CVQZAddon>& source, std::string& text, bool readable)
{
    // After a failure the caller finds an empty text, since the result is assigned only at the
    // end.
    text.clear();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(addonsRootName);
    root.append_attribute("version").set_value(formatVersion);
    for (const CVQZAddon& addon : source) {
        if (addon.GetTemplateID().IsNull() || xml::HasNul(addon.GetTemplateValues().GetName()))
            return eErrorXMLCreationFailed;
        pugi::xml_node node = root.append_child(addonName);
        node.append_attribute("object").set_value(addon.GetObjectID().ToFullString().c_str());
        node.append_attribute("template").set_value(addon.GetTemplateID().ToFullString().c_str());
        node.append_attribute("template-name").set_value(addon.GetTemplateValues().GetName().c_str());
        for (const CVQZAddonEntry& entry : addon.GetAddonData().GetSubEntries()) {
            pugi::xml_node entryNode = node.append_child(entryName);
            if (!WriteEntry(entryNode, entry, true))
                return eErrorXMLCreationFailed;
            // The same two levels that ReadAddon reads; the free-text flag is left out for the
            // inner one.
            for (const CVQZAddonEntry& sub : entry.GetSubEntries()) {
                if (!WriteEntry(entryNode.append_child(subEntryName), sub, false))
                    return eErrorXMLCreationFailed;
            }
        }
    }
    text = xml::Save(document, readable);
    return eErrorSuccess;
}
