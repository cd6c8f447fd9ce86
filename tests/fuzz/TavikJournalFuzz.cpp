// A Tavik statistics entry's "Data" text comes from the server's journal table: every text
// must read without a crash, keep at most the cap of clients, show one line per client, and
// what was read must write a payload that reads back as the same clients.
#include "JournalPayloadFuzz.h"

#include "base/journal/VRestTavikStatisticJournal.h"

#include <cstddef>
#include <cstdint>
#include <string>

using kez::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVRestTavikStatisticJournal journal;
    const bool parsed = journal.Parse(kez::fuzz::RowText(data, size));
    const std::string shown = journal.GetText();
    if (!parsed) {
        Check(journal.GetValue().empty() && shown.empty() && !journal.GetPayloadElement());
        return 0;
    }
    Check(journal.GetValue().size() <= CVRestTavikStatisticJournal::maxClients);
    Check(!journal.GetPayloadElement() ? journal.GetValue().empty()
                                       : journal.GetRootElementName() == journal.GetPayloadElement().name());
    std::string lines;
    for (std::size_t i = 0; i < journal.GetValue().size(); ++i)
        lines += "Client #" + std::to_string(i + 1) + ":\t" + journal.GetValue()[i] + "\n";
    Check(shown == lines);

    CVRestTavikStatisticJournal again;
    Check(again.Parse(kez::fuzz::Printed(journal)));
    Check(again.GetValue() == journal.GetValue());
    Check(again.GetText() == shown);
    return 0;
}
