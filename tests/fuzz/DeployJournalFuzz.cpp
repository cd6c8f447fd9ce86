// Journal "Data" texts come from the servers' journal tables: every text must read without a
// crash, the two readers must agree on the summary, the lists must keep to their cap, and what
// was read must write an entry that reads back with the same numbers.
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/utilities/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameNumbers(const SDeployTaskFinishedData& a, const SDeployTaskFinishedData& b)
{
    return a.taskId == b.taskId && a.bytesProcessedSuccess == b.bytesProcessedSuccess &&
           a.bytesProcessedNoSuccess == b.bytesProcessedNoSuccess && a.filesProcessed == b.filesProcessed &&
           a.taskStatus == b.taskStatus && a.startTime == b.startTime && a.endTime == b.endTime;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = kez::utils::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));

    SDeployTaskJournalEntry entry;
    const bool fits = ReadDeployTaskJournalFromXml(text, entry);
    SDeployTaskFinishedData summary;
    const bool parsed = ReadDeployTaskFinishedDataFromXml(text, summary);
    GetDeployTaskJournalVersionFromXml(text);
    Check(entry.unsuccessfulFiles.size() <= kMaxDeployTaskJournalListEntries);
    Check(entry.errorMessages.size() <= kMaxDeployTaskJournalListEntries);
    if (!fits) {
        Check(entry.unsuccessfulFiles.empty() && entry.errorMessages.empty());
        return 0;
    }
    Check(parsed && entry.summary == summary);

    std::vector<SDeployTaskJournalItem> items;
    for (const SDeployTaskUnsuccessfulFile& file : entry.unsuccessfulFiles)
        items.push_back({false, 0, std::wstring(), file});
    for (const SDeployTaskErrorMessage& message : entry.errorMessages)
        items.push_back({true, message.time, message.message, SDeployTaskUnsuccessfulFile()});
    const std::wstring written = WriteDeployTaskJournalToXml(entry.summary, items);
    SDeployTaskJournalEntry again;
    Check(ReadDeployTaskJournalFromXml(written, again));
    Check(SameNumbers(again.summary, entry.summary));
    Check(again.unsuccessfulFiles.size() + again.errorMessages.size() <= kMaxDeployTaskJournalItems);
    Check(GetDeployTaskJournalVersionFromXml(written) == 1);
    return 0;
}
