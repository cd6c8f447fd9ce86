#pragma once

#include "base/journal/VRestJournalXmlBase.h"

#include <cstddef>
#include <string>
#include <vector>

// The payload of a Tavik statistics entry: "TavikStatistics" with one "Client" element per
// client, whose "ip" attribute names the client.
class CVRestTavikStatisticJournal : public CVRestJournalXmlBase<std::vector<std::string>>
{
public:
    // Clients kept from one payload; the rest are passed over.
    static constexpr std::size_t maxClients = 1000000;

    CVRestTavikStatisticJournal();

    // "Client #<n>:\t<client>\n" for each client, n counting from 1.
    std::string GetText() const override;
    ~CVRestTavikStatisticJournal() override;
    void Attach(pugi::xml_node parent) override;
    // The "ip" of every "Client" element, in document order (other elements are skipped); a
    // client without "ip" reads as the empty text.
    void ReadValues() override;
};
