// An import/export agent entry's "Data" text comes from the server's journal table: every
// text must read without a crash and show its message, and what was read must write a
// payload that reads back as the same message. The printer writes a CR in text as it is, so
// the printed payload reads back with XML's line ends (CR LF and CR become LF).
#include "JournalPayloadFuzz.h"

#include "base/journal/VImExJournal.h"

#include <cstddef>
#include <cstdint>
#include <string>

using kez::fuzz::Check;

namespace {

std::string WithLineFeeds(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            result += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            result += '\n';
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVImExJournal journal;
    const bool parsed = journal.Parse(kez::fuzz::RowText(data, size));
    const std::string shown = journal.GetText();
    if (!parsed) {
        Check(journal.GetValue().message.empty() && shown.empty() && !journal.GetPayloadElement());
        return 0;
    }
    Check(shown == journal.GetValue().message);
    Check(journal.GetPayloadElement() || shown.empty());

    CVImExJournal again;
    Check(again.Parse(kez::fuzz::Printed(journal)));
    Check(again.GetValue().message == WithLineFeeds(journal.GetValue().message));
    return 0;
}
