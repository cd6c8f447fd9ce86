#pragma once

#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <string>
#include <utility>

// The first child of parent that is an element of that name (processing instructions,
// which also carry names, are passed over); empty when there is none.
inline pugi::xml_node FindFirstChildElement(pugi::xml_node parent, const char* name)
{
    return parent.find_child(
        [name](pugi::xml_node node) { return node.type() == pugi::node_element && std::string(node.name()) == name; });
}

// The base of the readers of a journal entry's payload: the "Data" text of the entry holds
// an "NKEZXML" root, in it a "KEZApplication" and in that one payload element, whose name the
// derived class gives. The derived class reads the payload into a value of type T and writes
// the value back under a given element.
template <typename T> class CVRestJournalXmlBase
{
public:
    // The text the journal window shows for the value (UTF-8).
    virtual std::string GetText() const = 0;
    virtual ~CVRestJournalXmlBase() = default;
    // Appends the payload element as the last child of parent, keeps it as the payload element
    // and writes the value into it. The kept element belongs to parent's document: it is valid
    // only while that document lives.
    virtual void Attach(pugi::xml_node parent) = 0;
    // Replaces the value by what the payload element holds; with no payload element, the value
    // becomes empty.
    virtual void ReadValues() = 0;
    virtual std::string GetRootElementName() const { return m_rootElementName; }

    CVRestJournalXmlBase(const CVRestJournalXmlBase&) = delete;
    CVRestJournalXmlBase& operator=(const CVRestJournalXmlBase&) = delete;

    // Keeps the text and parses it with the default options. When it parses, the first
    // "KEZApplication" of the first root element "NKEZXML" is searched for the payload
    // element (envelope versions are not looked at) and ReadValues is called, also when
    // there is none. A text that does not parse, or one above the holder's size limit,
    // leaves the value as it was and gives false.
    bool Parse(const std::string& text)
    {
        m_xmlText = text;
        m_payload = pugi::xml_node();
        m_document.reset();
        if (m_xmlText.size() > CVXmlDocumentHolder::maxSourceBytes)
            return false;
        if (!m_document.load_buffer(m_xmlText.data(), m_xmlText.size(), pugi::parse_default, pugi::encoding_utf8))
            return false;
        const pugi::xml_node application =
            FindFirstChildElement(FindFirstChildElement(m_document, "NKEZXML"), "KEZApplication");
        m_payload = FindFirstChildElement(application, GetRootElementName().c_str());
        ReadValues();
        return true;
    }

    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }
    pugi::xml_node GetPayloadElement() const { return m_payload; }
    const std::string& GetXmlText() const { return m_xmlText; }
    const pugi::xml_document& GetDocument() const { return m_document; }

protected:
    explicit CVRestJournalXmlBase(std::string rootElementName) : m_rootElementName(std::move(rootElementName)) {}

    pugi::xml_document m_document;
    pugi::xml_node m_payload;
    std::string m_xmlText;
    T m_value{};
    std::string m_rootElementName;
};
