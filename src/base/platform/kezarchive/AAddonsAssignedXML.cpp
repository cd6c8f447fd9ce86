#include "base/platform/kezarchive/AAddonsAssignedXML.h"

#include "base/platform/dbcommon/VQZXmlText.h"
#include "base/platform/kezarchive/KzaFormat.h"

#include <pugixml.hpp>

#include <string_view>

namespace {

class CAppendWriter : public pugi::xml_writer
{
public:
    explicit CAppendWriter(std::string& out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};

bool WriteValue(pugi::xml_node node, const CVQZAddonEntry& entry)
{
    if (entry.GetID().IsNull() || NVQZAddons::xml::HasNul(entry.GetValue()))
        return false;
    node.append_attribute("id").set_value(entry.GetID().ToFullString().c_str());
    return true;
}

void AppendText(pugi::xml_node node, const std::string& value)
{
    if (!value.empty())
        node.append_child("v").append_child(pugi::node_pcdata).set_value(value.c_str());
}

// The text of the entry's "v": the text of its first child node (pcdata or CDATA).
std::string ValueOf(const pugi::xml_node& node)
{
    const pugi::xml_node value = node.child("v");
    return value ? std::string(value.first_child().value()) : std::string();
}

bool ReadId(const pugi::xml_node& node, CUUID& id)
{
    id = CUUID();
    return node.attribute("id") && NVQZAddons::xml::ReadUUID(node, "id", id) && !id.IsNull();
}

} // namespace

bool CAAddonsAssignedXML::Write(const std::set<CVQZAddon>& addons, const std::set<CVQZTemplate>& templates,
                                std::string& xml)
{
    xml.clear();
    pugi::xml_document document;
    for (const CVQZAddon& addon : addons) {
        const auto owner = templates.find(CVQZTemplate(addon.GetTemplateID()));
        const std::string& name = owner != templates.end() ? owner->GetName() : addon.GetTemplateValues().GetName();
        if (addon.GetTemplateID().IsNull() || NVQZAddons::xml::HasNul(name))
            return false;
        pugi::xml_node node = document.append_child("a");
        node.append_attribute("n").set_value(name.c_str());
        node.append_attribute("t").set_value(addon.GetTemplateID().ToFullString().c_str());
        pugi::xml_node list = node.append_child("en");
        for (const CVQZAddonEntry& entry : addon.GetAddonData().GetSubEntries()) {
            const CVQZTemplateEntry* described =
                owner != templates.end() ? owner->GetSubEntryByID(entry.GetID()) : nullptr;
            pugi::xml_node entryNode = list.append_child("e");
            const std::string entryName = described != nullptr ? described->GetName() : std::string();
            if (NVQZAddons::xml::HasNul(entryName))
                return false;
            entryNode.append_attribute("n").set_value(entryName.c_str());
            if (!WriteValue(entryNode, entry))
                return false;
            entryNode.append_attribute("f").set_value(entry.GetIsFreeTextSearch() ? "1" : "0");
            AppendText(entryNode, entry.GetValue());
            for (const CVQZAddonEntry& sub : entry.GetSubEntries()) {
                pugi::xml_node subNode = entryNode.append_child("s");
                if (!WriteValue(subNode, sub))
                    return false;
                AppendText(subNode, sub.GetValue());
            }
        }
    }
    CAppendWriter writer(xml);
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return true;
}

bool CAAddonsAssignedXML::Read(const std::string& xml, const CUUID& object, std::set<CVQZAddon>& addons,
                               std::string& error)
{
    error.clear();
    if (xml.empty()) {
        addons.clear();
        return true;
    }
    if (xml.size() > kez::kza::format::kMaxXml) {
        error = "the add-ons are too large";
        return false;
    }
    // Line ends are kept as written (no parse_eol), and so is a value of white space alone.
    pugi::xml_document document;
    const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata | pugi::parse_doctype;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("the add-ons are not well-formed XML (") + parsed.description() + ")";
        return false;
    }
    std::set<CVQZAddon> read;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            error = "the add-ons hold a document type declaration";
            return false;
        }
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "a")
            continue;
        CUUID templateId;
        if (!node.attribute("t") || !NVQZAddons::xml::ReadUUID(node, "t", templateId) || templateId.IsNull()) {
            error = "an add-on has no valid template id";
            return false;
        }
        CVQZTemplateValues values(templateId);
        values.SetName(node.attribute("n").value());
        CVQZAddonData data;
        for (const pugi::xml_node entryNode : node.child("en").children("e")) {
            CUUID id;
            bool freeText = false;
            if (!ReadId(entryNode, id)) {
                error = "an entry of the add-on '" + values.GetName() + "' has no valid id";
                return false;
            }
            if (!NVQZAddons::xml::ReadFlag(entryNode, "f", freeText)) {
                error = "an entry of the add-on '" + values.GetName() + "' has an invalid flag";
                return false;
            }
            CVQZAddonEntry entry(id, ValueOf(entryNode));
            entry.SetIsFreeTextSearch(freeText);
            for (const pugi::xml_node subNode : entryNode.children("s")) {
                CUUID subId;
                if (!ReadId(subNode, subId) || !entry.AddSubEntry(CVQZAddonEntry(subId, ValueOf(subNode)))) {
                    error = "a sub-entry of the add-on '" + values.GetName() + "' has no valid or a repeated id";
                    return false;
                }
            }
            if (!data.AddSubEntry(entry)) {
                error = "an entry id of the add-on '" + values.GetName() + "' repeats";
                return false;
            }
        }
        if (!read.insert(CVQZAddon(object, values, data)).second) {
            error = "the add-on '" + values.GetName() + "' is there twice";
            return false;
        }
    }
    addons = std::move(read);
    return true;
}
