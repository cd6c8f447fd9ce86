// The commands of the two Tavik clean-up tasks: their exact texts and reading them back.

#include "base/utilities/VCleanupTaskCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NVCommands::CVCleanupTavikChangelogTaskCommand;
using NVCommands::CVCleanupTavikDataelementsTaskCommand;

std::string Text(const char* function, const char* attributes, const char* interval)
{
    return std::string("<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n"
                       "\t<KEZApplication main=\"KezDbTerminal\" func=\"") +
           function + "\" version=\"1\">\n\t\t<ApplicationData info=\"0\"" + attributes +
           ">\n\t\t\t<ExpirationInterval>" + interval +
           "</ExpirationInterval>\n\t\t</ApplicationData>\n\t</KEZApplication>\n</NKEZXML>\n";
}

TEST(TavikCleanupTaskCommand, WritesTheExactTexts)
{
    CVCleanupTavikDataelementsTaskCommand data;
    EXPECT_EQ(data.GetKind(), 4);
    data.SetExpirationInterval(1209600);
    data.SetCleanupLibraryElements(true);
    data.SetIntegrityCleanup(false);
    EXPECT_EQ(data.GetXML(),
              Text("razCleanupTavikDataelements", " cleanuplibraryelements=\"1\" integritycleanup=\"0\"", "1209600"));

    CVCleanupTavikChangelogTaskCommand log;
    EXPECT_EQ(log.GetKind(), 5);
    log.SetExpirationInterval(86400);
    EXPECT_EQ(log.GetXML(), Text("razCleanupTavikChangelog", "", "86400"));
}

TEST(TavikCleanupTaskCommand, ReadsTheValuesBack)
{
    struct SCase
    {
        const char* what;
        std::string text;
        std::uint32_t interval;
        bool library;
        bool integrity;
    };
    const char* data = "razCleanupTavikDataelements";
    const std::vector<SCase> cases = {
        {"written values", Text(data, " cleanuplibraryelements=\"1\" integritycleanup=\"0\"", "1209600"), 1209600, true,
         false},
        {"hexadecimal flag", Text(data, " cleanuplibraryelements=\"0x10\" integritycleanup=\"0\"", "7"), 7, true,
         false},
        {"no integrity attribute", Text(data, " cleanuplibraryelements=\"1\"", "60"), 60, true, false},
        {"another function", Text("razCleanupExpired", " cleanuplibraryelements=\"1\" integritycleanup=\"1\"", "60"), 0,
         false, false},
        {"the change-log function", Text("razCleanupTavikChangelog", " integritycleanup=\"1\"", "60"), 0, false, false},
        {"damaged text", "<NKEZXML version=\"1\"><KEZApp", 0, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CVCleanupTavikDataelementsTaskCommand command(c.text);
        EXPECT_EQ(command.GetExpirationInterval(), c.interval);
        EXPECT_EQ(command.GetCleanupLibraryElements(), c.library);
        EXPECT_EQ(command.GetIntegrityCleanup(), c.integrity);
    }

    EXPECT_EQ(CVCleanupTavikChangelogTaskCommand(Text("razCleanupTavikChangelog", "", "86400")).GetExpirationInterval(),
              86400u);
    EXPECT_EQ(CVCleanupTavikChangelogTaskCommand(Text(data, "", "86400")).GetExpirationInterval(), 0u);
}

} // namespace
