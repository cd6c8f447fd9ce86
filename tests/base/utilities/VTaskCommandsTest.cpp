#include "base/utilities/VStartShutdownTaskCommand.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using NVCommands::CVStartShutdownTaskCommand;
using NVCommands::CVTaskCommandBase;

struct SValues
{
    int value = 0;
    std::wstring message;
    int start = 0;
    int interval = 0;
    int atLeast = 0;
};

void ExpectValues(const CVStartShutdownTaskCommand& command, const SValues& v)
{
    EXPECT_EQ(command.GetValue(), v.value);
    EXPECT_EQ(command.GetMessage(), v.message);
    EXPECT_EQ(command.GetMessageStart(), v.start);
    EXPECT_EQ(command.GetMessageInterval(), v.interval);
    EXPECT_EQ(command.GetMessageAtLeast(), v.atLeast);
}

TEST(VStartShutdownTaskCommand, DefaultHasItsTextAtOnce)
{
    const CVStartShutdownTaskCommand command;
    ExpectValues(command, {});
    EXPECT_EQ(command.GetCommand(), 2u);
    EXPECT_EQ(command.GetForm(), 1u);
    EXPECT_EQ(command.GetVersion(), 2u);
    EXPECT_NE(command.GetXML().find("<KezDbTerminal"), std::string::npos);
    EXPECT_NE(command.GetXML().find("<razStartShutdown"), std::string::npos);
    const CVStartShutdownTaskCommand reread(command.GetXML());
    ExpectValues(reread, {});
}

TEST(VStartShutdownTaskCommand, RoundTrip)
{
    const std::vector<SValues> cases = {
        {1, L"The server shuts down for maintenance.", 30, 5, 1},
        {0, L"", 0, 0, 0},
        {-7, L"Ümlaute, <markup> & \"quotes\" 'too'\nand a second line", INT_MAX, INT_MIN, -1},
        {42, L"\u65E5\u672C \U0001F600", 1, 2, 3},
    };
    for (const SValues& v : cases) {
        SCOPED_TRACE(testing::Message() << v.value);
        CVStartShutdownTaskCommand command;
        ASSERT_TRUE(command.StoreValues(v.value, v.message, v.start, v.interval, v.atLeast));
        ExpectValues(command, v);
        const CVStartShutdownTaskCommand reread(command.GetXML());
        ExpectValues(reread, v);
        EXPECT_EQ(reread.GetXML(), command.GetXML());
    }
}

TEST(VStartShutdownTaskCommand, TextsWithoutTheCommandGiveDefaults)
{
    const std::vector<std::string> texts = {
        "",
        "not xml at all",
        "<KezDbTerminal><razStartShutdown>5<Message>cut",
        "<KezDbTerminal><razJournalBackup>5</razJournalBackup></KezDbTerminal>",
        "<Other><razStartShutdown>5<Message>m</Message></razStartShutdown></Other>",
        "<razStartShutdown>5</razStartShutdown>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CVStartShutdownTaskCommand command(text);
        ExpectValues(command, {});
        EXPECT_EQ(command.GetXML(), text);
        EXPECT_FALSE(command.FromXML());
    }
}

TEST(VStartShutdownTaskCommand, ReadsValuesAsWrittenByHand)
{
    struct Case
    {
        const char* text;
        SValues values;
    };
    const std::vector<Case> cases = {
        {"<KezDbTerminal><razStartShutdown> 12abc<Message>Bye</Message><MessageStart>+10</MessageStart>"
         "<MessageInterval>-3</MessageInterval><MessageAtLeast>x</MessageAtLeast></razStartShutdown></KezDbTerminal>",
         {12, L"Bye", 10, -3, 0}},
        // Missing values stay at their defaults.
        {"<KezDbTerminal><razStartShutdown/></KezDbTerminal>", {0, L"", 0, 0, 0}},
        // Numbers beyond the int range are kept at its limits.
        {"<KezDbTerminal><razStartShutdown>99999999999999999999<MessageStart>-99999999999</MessageStart>"
         "</razStartShutdown></KezDbTerminal>",
         {INT_MAX, L"", INT_MIN, 0, 0}},
        // A document type is not processed: nothing outside the text is read.
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><KezDbTerminal><razStartShutdown>7"
         "<Message>&e;</Message></razStartShutdown></KezDbTerminal>",
         {7, L"&e;", 0, 0, 0}},
        // Ill-formed UTF-8 gives replacement characters.
        {"<KezDbTerminal><razStartShutdown><Message>a\xFF"
         "b</Message></razStartShutdown></KezDbTerminal>",
         {0, L"a\uFFFDb", 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CVStartShutdownTaskCommand command{std::string(c.text)};
        ExpectValues(command, c.values);
    }
}

TEST(VStartShutdownTaskCommand, SetXmlReplacesAndClearResets)
{
    CVStartShutdownTaskCommand command;
    command.StoreValues(3, L"m", 1, 2, 3);
    const std::string stored = command.GetXML();
    EXPECT_FALSE(command.SetXML("<broken"));
    ExpectValues(command, {});
    EXPECT_TRUE(command.SetXML(stored));
    ExpectValues(command, {3, L"m", 1, 2, 3});
    command.Clear();
    ExpectValues(command, {});
    EXPECT_EQ(command.GetXML(), stored);
}

TEST(VTaskCommandBase, CommandNamesAndNumbers)
{
    const std::vector<const char*> names = {"razEmailer", "razJournalBackup", "razStartShutdown", "razCleanupExpired",
                                            "razCleanupTavikDataelements"};
    for (unsigned i = 0; i < names.size(); ++i)
        EXPECT_STREQ(CVTaskCommandBase::GetCommandName(i), names[i]);
    EXPECT_EQ(CVTaskCommandBase::GetCommandName(5), nullptr);

    struct Case
    {
        const char* text;
        int value;
    };
    const std::vector<Case> cases = {
        {nullptr, 0},
        {"", 0},
        {"  42", 42},
        {"-17x", -17},
        {"+5", 5},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"123456789012345678901234567890", INT_MAX},
        {"- 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(CVTaskCommandBase::ReadInt(c.text), c.value);
    }
}

} // namespace
