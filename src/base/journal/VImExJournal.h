#pragma once

#include "base/journal/VRestJournalXmlBase.h"

#include <string>

// The value of an import/export agent's entry.
struct SVImExJournalEntry
{
    // UTF-8.
    std::string message;
};

// The payload of an import/export agent's entry: "ImExAgent" with one "Message" element whose
// text is the message.
class CVImExJournal : public CVRestJournalXmlBase<SVImExJournalEntry>
{
public:
    CVImExJournal();

    // The message.
    std::string GetText() const override;
    ~CVImExJournal() override;
    // The message is the text of "Message"; a message of white space alone is written as
    // CDATA, which reading keeps.
    void Attach(pugi::xml_node parent) override;
    // The value of the first text or CDATA child of the first "Message" element; empty when
    // either is missing.
    void ReadValues() override;
};
