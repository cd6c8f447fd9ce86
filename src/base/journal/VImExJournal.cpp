/*
 * Converts an import/export message to and from its payload element: Attach writes the held value
 * under a given parent, and ReadValues, called by the base's Parse, refills it from the element
 * found.
 */
#include "base/journal/VImExJournal.h"

CVImExJournal::CVImExJournal() : CVRestJournalXmlBase<SVImExJournalEntry>("ImExAgent") {}

CVImExJournal::~CVImExJournal() = default;

std::string CVImExJournal::GetText() const
{
    return m_value.message;
}

void CVImExJournal::Attach(pugi::xml_node parent)
{
    m_payload = parent.append_child(GetRootElementName().c_str());
    // Text of white space alone is dropped when the document is read again; CDATA keeps it.
    const bool blank = !m_value.message.empty() && m_value.message.find_first_not_of(" \t\r\n") == std::string::npos;
    m_payload.append_child("Message")
        .append_child(blank ? pugi::node_cdata : pugi::node_pcdata)
        .set_value(m_value.message.c_str());
}

void CVImExJournal::ReadValues()
{
    m_value.message.clear();
    if (!m_payload)
        return;
    // An empty node answers an empty string, so a missing element needs no test.
    m_value.message = FindFirstChildElement(m_payload, "Message").child_value();
}
