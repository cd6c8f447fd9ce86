#include "base/platform/kezdbi/FilePoolNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FilePoolNamesTest, ValidNames)
{
    struct SCase
    {
        const char* name;
        bool valid;
    };
    const std::string longest(255, 'n');
    const std::string tooLong(256, 'n');
    const std::vector<SCase> cases = {
        {nullptr, false},
        {"", false},
        {"scene 1", true},
        {"Ümlaut", true},
        {"a/b", false},
        {"a\\b", false},
        {"a:b", false},
        {"a*", false},
        {"a?", false},
        {"tab\there", false},
        {"\xC3", false}, // cut-short UTF-8
        {".", false},
        {"..", false},
        {"...", true},
        {".hidden", true},
        {"csi\xC2\x9B", false},
        {longest.c_str(), true},
        {tooLong.c_str(), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(CFilePoolNames::IsValidName(c.name), c.valid);
    }
}
