// Alerts and VR studio setups files are imported from wherever the user picked them: every
// text must read or be refused with a reason, leaving the output alone. What reads writes
// again (when it has names and entries) and reads back with the same entries; the printer
// writes a CR in text as it is, so texts compare with XML's line ends.
#include "base/journal/AlertsXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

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

void Normalise(SAlertsXmlContent& content)
{
    content.server = WithLineFeeds(content.server);
    content.namingService = WithLineFeeds(content.namingService);
    for (SAlertXmlEntry& entry : content.alerts) {
        entry.subject = WithLineFeeds(entry.subject);
        entry.description = WithLineFeeds(entry.description);
        entry.sendMailTo = WithLineFeeds(entry.sendMailTo);
    }
}

void Normalise(SVRStudioSetupsXmlContent& content)
{
    content.server = WithLineFeeds(content.server);
    content.namingService = WithLineFeeds(content.namingService);
    for (SVRStudioSetupXmlEntry& entry : content.setups)
        entry.value = WithLineFeeds(entry.value);
}

template <typename Content>
void ReadWriteRead(const std::string& text, int (*read)(Content&, const std::string&, kez::journal::SExchangeFailure*),
                   int (*write)(const Content&, std::string&, kez::journal::SExchangeFailure*))
{
    Content content;
    content.server = "untouched";
    kez::journal::SExchangeFailure failure;
    if (read(content, text, &failure) != 0) {
        Check(!failure.text.empty() && content.server == "untouched" && content.namingService.empty());
        return;
    }
    std::string written;
    if (write(content, written, &failure) != 0)
        return;
    Content back;
    Check(read(back, written, &failure) == 0);
    Normalise(content);
    Normalise(back);
    Check(back == content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadWriteRead<SAlertsXmlContent>(text, ReadAlertsXml, WriteAlertsXml);
    ReadWriteRead<SVRStudioSetupsXmlContent>(text, ReadVRStudioSetupsXml, WriteVRStudioSetupsXml);
    return 0;
}
