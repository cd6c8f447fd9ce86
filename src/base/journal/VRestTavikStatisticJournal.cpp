/*
 * Keeps a list of client addresses in step with its payload element: Parse in the base finds the
 * element and calls ReadValues, GetText numbers the list for display, and Attach writes it back.
 */
#include "base/journal/VRestTavikStatisticJournal.h"

CVRestTavikStatisticJournal::CVRestTavikStatisticJournal()
    : CVRestJournalXmlBase<std::vector<std::string>>("TavikStatistics")
{
}

CVRestTavikStatisticJournal::~CVRestTavikStatisticJournal() = default;

std::string CVRestTavikStatisticJournal::GetText() const
{
    std::string text;
    std::size_t number = 1;
    for (const std::string& client : m_value) {
        text += "Client #" + std::to_string(number++) + ":\t";
        text += client;
        text += '\n';
    }
    return text;
}

void CVRestTavikStatisticJournal::Attach(pugi::xml_node parent)
{
    m_payload = parent.append_child(GetRootElementName().c_str());
    for (const std::string& client : m_value)
        m_payload.append_child("Client").append_attribute("ip").set_value(client.c_str());
}

void CVRestTavikStatisticJournal::ReadValues()
{
    m_value.clear();
    if (!m_payload)
        return;
    // The walk visits siblings of every kind, comments included, so each one is tested again; the
    // bound counts the clients kept, not the nodes passed.
    for (pugi::xml_node client = FindFirstChildElement(m_payload, "Client"); client && m_value.size() < maxClients;
         client = client.next_sibling()) {
        if (client.type() == pugi::node_element && std::string(client.name()) == "Client")
            m_value.emplace_back(client.attribute("ip").value());
    }
}
