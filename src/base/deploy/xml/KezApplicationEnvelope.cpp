#include "base/deploy/xml/KezApplicationEnvelope.h"

#include <initializer_list>

namespace {

// The setters' common refusal: an empty document, or an empty request text.
bool CanSet(const CVXmlDocumentHolder& holder, std::initializer_list<const std::string*> texts)
{
    if (!holder.GetDocument().first_child())
        return false;
    for (const std::string* text : texts)
        if (text->empty())
            return false;
    return true;
}

} // namespace

std::vector<pugi::xml_node> GetKezApplicationNodes(const CVXmlDocumentHolder& holder, std::uint32_t envelopeVersion)
{
    return GetKezApplicationNodes(holder.GetDocument(), envelopeVersion);
}

std::vector<std::uint32_t> GetKezXmlVersions(const CVXmlDocumentHolder& holder)
{
    std::vector<std::uint32_t> versions;
    for (pugi::xml_node root : holder.GetDocument().children("NKEZXML"))
        if (root.type() == pugi::node_element)
            versions.push_back(static_cast<std::uint32_t>(ReadXmlInteger(root.attribute("version").value())));
    return versions;
}

std::vector<pugi::xml_node> GetKezApplicationNodesByMain(const CVXmlDocumentHolder& holder, const std::string& main,
                                                         std::int32_t applicationVersion, std::uint32_t envelopeVersion)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node application : GetKezApplicationNodes(holder.GetDocument(), envelopeVersion))
        if (main == application.attribute("main").value() &&
            ReadXmlInteger(application.attribute("version").value()) == applicationVersion)
            nodes.push_back(application);
    return nodes;
}

pugi::xml_node GetApplicationDataNode(const CVXmlDocumentHolder& holder, const std::string& main,
                                      const std::string& func, std::int32_t applicationVersion,
                                      std::uint32_t envelopeVersion)
{
    return FindKezApplicationData(holder, main, func, applicationVersion, envelopeVersion);
}

std::string GetApplicationDataValue(const CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                    std::int32_t applicationVersion, std::uint32_t envelopeVersion)
{
    return GetKezApplicationDataValue(holder, main, func, applicationVersion, envelopeVersion);
}

std::string GetApplicationDataInfo(const CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                   std::int32_t applicationVersion, std::uint32_t envelopeVersion)
{
    return GetKezApplicationInfo(holder, main, func, applicationVersion, envelopeVersion);
}

bool SetApplicationDataAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                 std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                 const std::string& attribute, const std::string& value)
{
    return CanSet(holder, {&main, &func, &attribute, &value}) &&
           SetKezApplicationAttribute(holder, main, func, applicationVersion, envelopeVersion, attribute, value);
}

bool SetApplicationDataChildText(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                 std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                 const std::string& element, const std::string& text)
{
    return CanSet(holder, {&main, &func, &element, &text}) &&
           SetKezApplicationElementValue(holder, main, func, applicationVersion, envelopeVersion, element, text);
}

bool SetApplicationDataChildAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                      std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                      const std::string& element, const std::string& attribute,
                                      const std::string& value)
{
    return CanSet(holder, {&main, &func, &element, &attribute, &value}) &&
           SetKezApplicationChildAttribute(holder, main, func, applicationVersion, envelopeVersion, element, attribute,
                                           value);
}

bool SetApplicationDataInfo(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                            std::int32_t applicationVersion, std::uint32_t envelopeVersion, const std::string& value)
{
    return CanSet(holder, {&main, &func, &value}) &&
           SetKezApplicationInfo(holder, main, func, applicationVersion, envelopeVersion, value);
}
