/*
 * Checks how the main window title is put together from the application name, instance number,
 * layout and login profile. The suffix and the title text are tested as plain functions with
 * tables of cases. The step that gathers the parts and sets the title is tested through a source
 * double that serves fixed values and records what it is asked and given.
 */
#include "gui/shell/frame/MainWindowTitle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kez::shell;

namespace {

struct OrdinalCase
{
    unsigned long long n;
    const wchar_t* suffix;
};

// The last digit picks the suffix unless the last two digits are 11, 12 or 13. So 121 ends in 1
// and gives "st", while 111 gives "th"; 1002 gives "nd", while 1012 gives "th".
TEST(MainWindowTitleTest, OrdinalSuffixesAreEnglish)
{
    const std::vector<OrdinalCase> cases = {
        {1, L"st"},   {2, L"nd"},   {3, L"rd"},   {4, L"th"},   {10, L"th"},   {11, L"th"},   {12, L"th"},
        {13, L"th"},  {14, L"th"},  {21, L"st"},  {22, L"nd"},  {23, L"rd"},   {24, L"th"},   {101, L"st"},
        {111, L"th"}, {112, L"th"}, {113, L"th"}, {121, L"st"}, {1002, L"nd"}, {1012, L"th"},
    };
    for (const OrdinalCase& c : cases)
        EXPECT_STREQ(GetOrdinalSuffix(c.n), c.suffix) << c.n;
}

struct TitleCase
{
    const char* name;
    // Passed as text and read by its leading digits: "4a" counts as 4, while "x" counts as 0.
    // Instances 0 and 1 add nothing to the title. A number too large for 64 bits becomes
    // 18446744073709551615, whose last two digits 15 give "th".
    std::wstring instance;
    // Left out of the title only when it is exactly "System-Default". An empty name or another
    // casing is shown in quotes like any other layout.
    std::wstring layout;
    // Adds " (locked)" inside the quotes after the layout name.
    bool locked;
    // An empty profile leaves out the login part altogether.
    std::wstring profile;
    std::wstring expected;
};

TEST(MainWindowTitleTest, BuildsTitleFromItsParts)
{
    const std::wstring app = L"Kez QZ Manager";
    const std::vector<TitleCase> cases = {
        {"first instance, default layout, no profile", L"1", L"System-Default", false, L"", app},
        {"second instance, locked layout, profile", L"2", L"Studio", true, L"Night",
         app + L" (2nd instance) - using Layout 'Studio (locked)' - Login profile 'Night'"},
        {"third instance", L"3", L"System-Default", false, L"", app + L" (3rd instance)"},
        {"twelfth instance", L"12", L"System-Default", false, L"", app + L" (12th instance)"},
        {"thirteenth instance", L"13", L"System-Default", false, L"", app + L" (13th instance)"},
        {"twenty-first instance", L"21", L"System-Default", false, L"", app + L" (21st instance)"},
        {"twenty-second instance", L"22", L"System-Default", false, L"", app + L" (22nd instance)"},
        {"hundred-and-eleventh instance", L"111", L"System-Default", false, L"", app + L" (111th instance)"},
        {"instance zero", L"0", L"System-Default", false, L"", app},
        {"instance not a number", L"x", L"System-Default", false, L"", app},
        {"digits followed by text", L"4a", L"System-Default", false, L"", app + L" (4th instance)"},
        {"huge instance number saturates", L"99999999999999999999999", L"System-Default", false, L"",
         app + L" (18446744073709551615th instance)"},
        {"unlocked layout", L"1", L"Studio", false, L"", app + L" - using Layout 'Studio'"},
        {"default layout compared case-sensitively", L"1", L"system-default", false, L"",
         app + L" - using Layout 'system-default'"},
        {"empty layout name is not the default", L"1", L"", false, L"", app + L" - using Layout ''"},
        {"profile only", L"1", L"System-Default", false, L"Day", app + L" - Login profile 'Day'"},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(BuildMainWindowTitle(app, c.instance, c.layout, c.locked, c.profile), c.expected) << c.name;
}

// Serves the public fields as answers, so a test sets them before the call. The defaults describe
// a first instance with the default layout and no profile, whose title is the bare application
// name.
class RecordingTitleSource : public IMainWindowTitleSource
{
public:
    bool HasMainWindow() override { return hasWindow; }
    std::wstring GetInstanceNumber() override { return instance; }
    std::wstring GetCurrentLayoutName() override { return layout; }
    bool IsLayoutLocked(const std::wstring& name) override
    {
        // Keeps the name asked about, so a test can tell that the lock was looked up for the
        // current layout and not for another.
        lockedAsked.push_back(name);
        return locked;
    }
    std::wstring GetActiveLoginProfileName() override { return profile; }
    void SetMainWindowText(const std::wstring& title) override { titles.push_back(title); }

    bool hasWindow = true;
    std::wstring instance = L"1";
    std::wstring layout = L"System-Default";
    bool locked = false;
    std::wstring profile;
    std::vector<std::wstring> lockedAsked;
    std::vector<std::wstring> titles;
};

TEST(MainWindowTitleTest, SetsTheTitleOnTheMainWindow)
{
    RecordingTitleSource source;
    source.instance = L"2";
    source.layout = L"Studio";
    source.locked = true;
    source.profile = L"Night";
    BuildAndSetMainWindowTitle(source);
    ASSERT_EQ(source.titles.size(), 1u);
    EXPECT_EQ(source.titles[0],
              L"Kez QZ Manager (2nd instance) - using Layout 'Studio (locked)' - Login profile 'Night'");
    // The whole vector is compared, so a second lookup would fail as well as a wrong name.
    EXPECT_EQ(source.lockedAsked, std::vector<std::wstring>{L"Studio"});
}

TEST(MainWindowTitleTest, NothingWithoutMainWindow)
{
    RecordingTitleSource source;
    source.hasWindow = false;
    BuildAndSetMainWindowTitle(source);
    EXPECT_TRUE(source.titles.empty());
}

} // namespace
