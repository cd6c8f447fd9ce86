#pragma once

// The application envelope of the system's XML documents: a root "NKEZXML" with a "version"
// attribute, in it one or more "KEZApplication" elements ("main", "func", "version") holding the
// content, which the task commands put into an "ApplicationData" element.
//
// An application matches a request when it is a "KEZApplication" child of a root "NKEZXML"
// whose "version" reads as the envelope version and its "main", "func" and "version" equal the
// requested texts and application version. Versions read as strtol reads them (ReadXmlInteger);
// a missing attribute reads as 0 or the empty text. Texts compare byte for byte.
//
// Nothing here parses or prints: every operation works on the holder's document.

#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Every "KEZApplication" of every root "NKEZXML" of that version, in document order.
std::vector<pugi::xml_node> GetKezApplicationNodes(const CVXmlDocumentHolder& holder, std::uint32_t envelopeVersion);

// The "version" of every root "NKEZXML", in document order.
std::vector<std::uint32_t> GetKezXmlVersions(const CVXmlDocumentHolder& holder);

// The applications that match on "main" and "version"; "func" is not compared.
std::vector<pugi::xml_node> GetKezApplicationNodesByMain(const CVXmlDocumentHolder& holder, const std::string& main,
                                                         std::int32_t applicationVersion,
                                                         std::uint32_t envelopeVersion);

// The getters visit every match and the last one decides; no match gives none or the empty text.
// Empty request texts match missing attributes.

// The first "ApplicationData" child of the last match.
pugi::xml_node GetApplicationDataNode(const CVXmlDocumentHolder& holder, const std::string& main,
                                      const std::string& func, std::int32_t applicationVersion,
                                      std::uint32_t envelopeVersion);
// The value of that node itself; a parsed element keeps its text in child nodes, so this is
// empty for a document loaded from text.
std::string GetApplicationDataValue(const CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                    std::int32_t applicationVersion, std::uint32_t envelopeVersion);
// Its "info" attribute; empty when missing.
std::string GetApplicationDataInfo(const CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                   std::int32_t applicationVersion, std::uint32_t envelopeVersion);

// The setters change the first match's first "ApplicationData" and create nothing: a missing
// element or attribute leaves the document as it is. All return false when the document is
// empty, when main, func or any name or value is empty, or when no application matches.

// Sets the first attribute of that name; true once an application matched.
bool SetApplicationDataAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                 std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                 const std::string& attribute, const std::string& value);
// Sets the text of the first child element of that name: an element without children gets a
// text node, otherwise its first child takes the text when it carries a value (a nested element
// does not). False when "ApplicationData" or the element is missing.
bool SetApplicationDataChildText(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                 std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                 const std::string& element, const std::string& text);
// Sets the first attribute of that name of the first child element of that name; true once an
// application matched.
bool SetApplicationDataChildAttribute(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                                      std::int32_t applicationVersion, std::uint32_t envelopeVersion,
                                      const std::string& element, const std::string& attribute,
                                      const std::string& value);
// Sets the "info" attribute; true once an application matched.
bool SetApplicationDataInfo(CVXmlDocumentHolder& holder, const std::string& main, const std::string& func,
                            std::int32_t applicationVersion, std::uint32_t envelopeVersion, const std::string& value);
