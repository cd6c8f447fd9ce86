#include "base/deploy/protocol/DeployAgentCodec.h"

#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::deploy;

namespace {

// The value of a simple kind as text, for the tables.
std::wstring Show(const std::any& value)
{
    if (const bool* v = std::any_cast<bool>(&value))
        return *v ? L"true" : L"false";
    if (const std::int16_t* v = std::any_cast<std::int16_t>(&value))
        return std::to_wstring(*v);
    if (const std::uint16_t* v = std::any_cast<std::uint16_t>(&value))
        return std::to_wstring(*v);
    if (const std::int32_t* v = std::any_cast<std::int32_t>(&value))
        return std::to_wstring(*v);
    if (const std::uint32_t* v = std::any_cast<std::uint32_t>(&value))
        return std::to_wstring(*v);
    if (const std::int64_t* v = std::any_cast<std::int64_t>(&value))
        return std::to_wstring(*v);
    if (const std::uint64_t* v = std::any_cast<std::uint64_t>(&value))
        return std::to_wstring(*v);
    if (const std::wstring* v = std::any_cast<std::wstring>(&value))
        return L"'" + *v + L"'";
    if (const CUUID* v = std::any_cast<CUUID>(&value))
        return kez::utils::ToWide(v->ToString());
    if (const auto* v = std::any_cast<std::vector<std::wstring>>(&value)) {
        std::wstring text = L"[";
        for (const std::wstring& item : *v)
            text += L"'" + item + L"'";
        return text + L"]";
    }
    return L"?";
}

std::wstring Items(const CFieldItems& items)
{
    std::wstring text;
    for (const SFieldItem& item : items)
        text += (item.numeric ? L"#" : L"") + item.text + L"|";
    return text;
}

// A test interpreter: 600 has no parameters, 700 an int and a string, 2 an SInitializeInfo.
enum ETestCodes
{
    eTestDiscovery = 2,
    eTestEvent = 600,
    eTestAnswer = 700,
};

class CTestInterpreter : public CVCommandInterpreterBase<ETestCodes, std::string>
{
protected:
    void ParseParameters(const std::wstring& parameters) override
    {
        switch (m_result) {
        case eTestEvent:
            return;
        case eTestAnswer:
            ReadParameters(parameters, {eParamInt, eParamString});
            return;
        case eTestDiscovery:
            ReadParameters(parameters, {eParamInitializeInfo});
            return;
        default:
            m_result = 0;
        }
    }
    std::wstring ConvertText(const std::string& text) override { return kez::deploy::ConvertText(text); }
};

} // namespace

TEST(DeployAgentCodecTest, SplitCommandCutsAtTheFirstSpace)
{
    struct Case
    {
        const wchar_t* line;
        bool ok;
        const wchar_t* code;
        const wchar_t* parameters;
    };
    const Case cases[] = {
        {L"600", true, L"600", L""},  {L"700 1,\"a b\"", true, L"700", L"1,\"a b\""},
        {L" 700", true, L"", L"700"}, {L"700 ", true, L"700", L""},
        {L"", false, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::wstring code;
        std::wstring parameters;
        EXPECT_EQ(SplitCommand(c.line, code, parameters), c.ok);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(DeployAgentCodecTest, SplitFieldsHonoursQuotesEscapesAndLists)
{
    struct Case
    {
        const wchar_t* text;
        bool single;
        bool ok;
        const wchar_t* items; // '#' marks a numeric token
    };
    const Case cases[] = {
        {L"1,abc,\"x,y\"", false, true, L"#1|abc|x,y|"},
        {L"1,,3", false, true, L"#1|#|#3|"},
        {L"\"a;b\",2", false, true, L"a;b|#2|"},
        {L"a;\"b;c\";3", false, true, L"a|\"b;c\"|3|"},
        {L"a,b;c", true, true, L"a,b|c|"},
        {L"a,b", true, true, L"a,b|"},
        {L"\"q\\\"x\"", false, true, L"q\\\"x|"},
        {L"a\\\"b", false, true, L"a\\\"b|"},
        {L"\"abc\"tail,1", false, true, L"abc|#1|"},
        {L"\"\"", false, true, L"|"},
        {L"12a", false, true, L"12a|"},
        {L"", false, false, L""},
        {L"", true, false, L""},
        // Quotes the protocol never writes are refused.
        {L"x\"abc\"", false, false, L""},
        {L"\"abc", false, false, L""},
        {L"\"a\"\"b\"", false, false, L""},
        // A lone quote opens no range: the comma after it still splits.
        {L"1,\"a,2", false, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFieldItems items;
        EXPECT_EQ(SplitFields(c.text, c.single, items), c.ok);
        EXPECT_EQ(Items(items), c.items);
    }
}

TEST(DeployAgentCodecTest, EscapingRoundTrips)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* encoded;
        const wchar_t* unescaped; // UnescapeField(text)
    };
    const Case cases[] = {
        {L"", L"\"\"", L""},
        {L"plain", L"\"plain\"", L"plain"},
        {L"a\"b\"c", L"\"a\\\"b\\\"c\"", L"a\"b\"c"},
        {L"a\\\"b", L"\"a\\\"b\"", L"a\"b"},
        {L"C:\\data", L"\"C:\\data\"", L"C:\\data"},
        {L"\\\\\"", L"\"\\\\\"\"", L"\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeField(c.text), c.encoded);
        EXPECT_EQ(UnescapeField(c.text), c.unescaped);
    }
    // A string without escaped quotes comes back from its encoded field unchanged.
    for (const wchar_t* text : {L"", L"a\"b", L"x,y;z", L"\"\"", L"0", L"12"}) {
        CParsedValues values;
        ASSERT_TRUE(ParseFields(EncodeField(text), {eParamString}, values)) << text;
        EXPECT_EQ(Show(values[0]), L"'" + std::wstring(text) + L"'");
    }
    std::wstring upper = L"ns-host\u00e9";
    ToUpperInPlace(upper);
    EXPECT_EQ(upper.substr(0, 7), L"NS-HOST");
}

TEST(DeployAgentCodecTest, SimpleKindsReadByTheirRules)
{
    struct Case
    {
        EDeployAgentParameterKind kind;
        const wchar_t* text;
        const wchar_t* value; // nullptr: refused
    };
    const Case cases[] = {
        {eParamBool, L"0", L"false"},
        {eParamBool, L"7", L"true"},
        {eParamBool, L"10", nullptr},
        {eParamBool, L"", nullptr},
        {eParamShort, L"32766", L"32766"},
        {eParamShort, L"32767", nullptr},
        {eParamShort, L"000001", nullptr},
        {eParamShort, L"", L"0"},
        {eParamUShort, L"32766", L"32766"},
        {eParamUShort, L"32767", nullptr},
        {eParamInt, L"2147483646", L"2147483646"},
        {eParamInt, L"2147483647", nullptr},
        {eParamInt, L"", L"0"},
        {eParamInt, L"-1", nullptr},
        {eParamInt, L"\"5\"", nullptr},
        {eParamInt64, L"9223372036854775806", L"9223372036854775806"},
        {eParamInt64, L"9223372036854775807", nullptr},
        {eParamInt64, L"99999999999999999999", nullptr},
        {eParamUInt, L"2147483646", L"2147483646"},
        {eParamUInt, L"2147483647", nullptr},
        {eParamUInt, L"10000000000", nullptr},
        {eParamLong, L"9999999999", L"2147483647"},
        {eParamLong, L"12345678901", nullptr},
        {eParamULong, L"10000000000", L"4294967295"},
        {eParamULong, L"4294967295", L"4294967295"},
        {eParamULong, L"100000000000", nullptr},
        {eParamUInt64, L"9999999999999999999", L"9223372036854775807"},
        {eParamUInt64, L"18", L"18"},
        {eParamUInt64, L"", nullptr},
        {eParamString, L"abc", L"'abc'"},
        {eParamString, L"123", nullptr},
        {eParamString, L"\"123\"", L"'123'"},
        {eParamString, L"", nullptr},
        {eParamString, L"\"a\\\"b\"", L"'a\"b'"},
        {eParamString, L"a\\b", L"'a\\b'"},
        {eParamUUID, L"49DEE533-C6FB-4837-9841B0BF403E0C89", L"49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {eParamUUID, L"49dee533-c6fb-4837-9841b0bf403e0c89", L"49DEE533-C6FB-4837-9841B0BF403E0C89"},
        // Longer than the protocol's UUID text.
        {eParamUUID, L"49DEE533-C6FB-4837-9841-B0BF403E0C89", nullptr},
        {eParamUUID, L"not-a-uuid", nullptr},
        {eParamNone, L"1", nullptr},
        {static_cast<EDeployAgentParameterKind>(0), L"1", nullptr},
        {static_cast<EDeployAgentParameterKind>(48), L"1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << testing::PrintToString(std::wstring(c.text)));
        // The field stands second so that an empty text is an empty field.
        CParsedValues values;
        const bool ok = ParseFields(L"1," + std::wstring(c.text), {eParamInt, c.kind}, values);
        EXPECT_EQ(ok, c.value != nullptr);
        if (ok && c.value != nullptr) {
            ASSERT_EQ(values.size(), 2u);
            EXPECT_EQ(Show(values[1]), c.value);
        }
    }
}

TEST(DeployAgentCodecTest, FieldCountsAndMinimums)
{
    // Three fields with an empty middle one.
    CParsedValues values;
    EXPECT_TRUE(ParseFields(L"1,,3", {eParamInt, eParamInt, eParamInt}, values));
    EXPECT_EQ(Show(values[1]), L"0");
    values.clear();
    EXPECT_FALSE(ParseFields(L"a,,c", {eParamString, eParamString, eParamString}, values));
    values.clear();
    EXPECT_FALSE(ParseFields(L"1,,3", {eParamInt, eParamUInt64, eParamInt}, values));
    // More fields than kinds: the rest is ignored; fewer without a minimum fail.
    values.clear();
    EXPECT_TRUE(ParseFields(L"1,2,x", {eParamInt, eParamInt}, values));
    EXPECT_EQ(values.size(), 2u);
    values.clear();
    EXPECT_FALSE(ParseFields(L"1", {eParamInt, eParamInt}, values));
    values.clear();
    EXPECT_FALSE(ParseFields(L"", {eParamInt}, values));

    const CParameterKinds kinds(23, eParamInt);
    struct Case
    {
        int fields;
        bool ok;
        std::size_t values;
    };
    for (const Case& c :
         {Case{11, true, 11}, Case{10, false, 10}, Case{30, true, 23}, Case{23, true, 23}, Case{15, true, 15}}) {
        SCOPED_TRACE(c.fields);
        std::wstring text = L"0";
        for (int i = 1; i < c.fields; ++i)
            text += L"," + std::to_wstring(i);
        CParsedValues read;
        EXPECT_EQ(ParseFields(text, kinds, read, 11), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.size(), c.values);
        }
    }
    // A refused field fails the call; the values read before it stay for the caller to release.
    CParsedValues partial;
    CParameterKinds requested{eParamInt, eParamString};
    EXPECT_FALSE(ParseFields(L"5,6", requested, partial));
    EXPECT_EQ(partial.size(), 1u);
    DeleteParsedValues(partial, requested);
    EXPECT_TRUE(partial.empty());
    EXPECT_TRUE(requested.empty());
}

TEST(DeployAgentCodecTest, ListsOfStrings)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* value; // nullptr: refused
    };
    const Case cases[] = {
        {L"0", L"[]"},        {L"abc", L"['abc']"}, {L"abc;\"d,e\";\"12\"", L"['abc''d,e''12']"},
        {L"abc;12", nullptr}, {L"abc;", nullptr},   {L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CParsedValues values;
        const bool ok = ParseFields(c.text, {eParamStringList}, values);
        EXPECT_EQ(ok, c.value != nullptr);
        if (ok && c.value != nullptr) {
            EXPECT_EQ(Show(values[0]), c.value);
        }
    }
    // As one field among several the list travels quoted, its items plain.
    CParsedValues values;
    ASSERT_TRUE(ParseFields(L"1," + EncodeField(JoinList({L"a", L"b c"})), {eParamInt, eParamStringList}, values));
    EXPECT_EQ(Show(values[1]), L"['a''b c']");
}

TEST(DeployAgentCodecTest, ServerWritersAndTheirReader)
{
    struct Case
    {
        SDeployAgentServer server;
        const wchar_t* text; // nullptr: refused
    };
    const Case cases[] = {
        {{L"Main", L"ns1", 80, 1}, L"\"Main\",\"NS1\",80,1"},
        {{L"Q,Z", L"h", 0, 7}, L"\"Q,Z\",\"H\",0,7"},
        {{L"", L"ns1", 80, 1}, nullptr},
        {{L"Main", L"", 80, 1}, nullptr},
        {{L"Main", L"ns1", 80, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.serverName);
        std::wstring text = L"untouched";
        EXPECT_EQ(DeployAgentServerToText(c.server, text), c.text != nullptr);
        EXPECT_EQ(text, c.text != nullptr ? c.text : L"untouched");
        if (c.text == nullptr)
            continue;
        CParsedValues values;
        ASSERT_TRUE(ParseFields(text, {eParamDeployAgentServer}, values));
        SDeployAgentServer expected = c.server;
        ToUpperInPlace(expected.namingServiceHost);
        EXPECT_EQ(*GetParsedValue<SDeployAgentServer>(values, 0), expected);
    }
    std::wstring text;
    ASSERT_TRUE(DeployAgentServerExToText({L"Main", L"ns1", 80, 1, true}, text));
    EXPECT_EQ(text, L"\"Main\",\"NS1\",80,1,1");
    EXPECT_FALSE(DeployAgentServerExToText({L"Main", L"ns1", 80, -1, true}, text));

    const std::vector<SDeployAgentServer> servers{{L"A", L"h1", 1, 1}, {L"B", L"h2", 2, 3}};
    ASSERT_TRUE(DeployAgentServersToText(servers, text));
    EXPECT_EQ(text, L"\"A\",\"H1\",1,1;\"B\",\"H2\",2,3");
    CParsedValues values;
    ASSERT_TRUE(ParseFields(text, {eParamDeployAgentServerList}, values));
    EXPECT_EQ(GetParsedValue<std::vector<SDeployAgentServer>>(values, 0)->size(), 2u);
    EXPECT_FALSE(DeployAgentServersToText({}, text));
    EXPECT_FALSE(DeployAgentServersToText({{L"A", L"h1", 1, 1}, {L"", L"h2", 2, 3}}, text));
    // The 205 command's field: the record quoted once more, then the flag.
    std::wstring record;
    ASSERT_TRUE(DeployAgentServerToText({L"Main", L"ns1", 80, 1}, record));
    EXPECT_EQ(CFieldWriter().AddQuoted(record).Add(true).Text(), L"\"\\\"Main\\\",\\\"NS1\\\",80,1\",1");
    values.clear();
    ASSERT_TRUE(
        ParseFields(CFieldWriter().AddQuoted(record).Add(true).Text(), {eParamDeployAgentServer, eParamBool}, values));
    EXPECT_EQ(GetParsedValue<SDeployAgentServer>(values, 0)->serverName, L"Main");
}

TEST(DeployAgentCodecTest, InterpretGivesTheCodeOrZeroOrOne)
{
    struct Case
    {
        std::string line;
        std::uint32_t result;
        std::size_t values;
    };
    const Case cases[] = {
        {"600", 600, 0},
        {"700 5,\"Z\xc3\xbcrich\"", 700, 2},
        {"700 5", 1, 0},
        {"700 5,6", 1, 0},
        {"", 1, 0},
        {" 700", 0, 0},
        {"601", 0, 0},
        {"32767", 1, 0},
        {"100000 1", 1, 0},
        {"7a0 1", 1, 0},
        {"2 4711,AGENT", 2, 1},
        {"2 4711", 1, 0},
        {"700 5," + std::string(kMaxLineLength, 'x'), 1, 0},
    };
    CTestInterpreter interpreter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        EXPECT_EQ(interpreter.Interpret(c.line), c.result);
        EXPECT_EQ(interpreter.GetValues().size(), c.values);
    }
    ASSERT_EQ(interpreter.Interpret("700 5,\"Z\xc3\xbcrich\""), 700u);
    EXPECT_EQ(interpreter.GetCode(), eTestAnswer);
    EXPECT_EQ(*interpreter.GetValue<std::wstring>(1), L"Z\u00fcrich");
    EXPECT_EQ(interpreter.GetValue<std::int32_t>(1), nullptr);
    EXPECT_EQ(interpreter.GetKinds(), (CParameterKinds{eParamInt, eParamString}));
    ASSERT_EQ(interpreter.Interpret("2 4711,agent"), 2u);
    EXPECT_EQ(interpreter.GetValue<SInitializeInfo>(0)->agentName, L"agent");
}

TEST(DeployAgentCodecTest, CapsMakeTextMalformed)
{
    const auto items = [](std::size_t count, wchar_t separator) {
        std::wstring text = L"a";
        for (std::size_t i = 1; i < count; ++i)
            text += separator + std::wstring(L"a");
        return text;
    };
    CFieldItems split;
    EXPECT_TRUE(SplitFields(items(kMaxListItems, L';'), false, split));
    EXPECT_EQ(split.size(), kMaxListItems);
    EXPECT_FALSE(SplitFields(items(kMaxListItems + 1, L';'), false, split));
    EXPECT_FALSE(SplitFields(items(kMaxListItems + 1, L','), false, split));
    CParsedValues values;
    EXPECT_TRUE(ParseFields(items(kMaxListItems, L';'), {eParamStringList}, values));
    EXPECT_FALSE(ParseFields(items(kMaxListItems + 1, L';'), {eParamStringList}, values));
    EXPECT_FALSE(ParseFields(L"\"" + std::wstring(kMaxLineLength, L'x') + L"\"", {eParamString}, values));

    // The server record is read one level below the text that holds it.
    values.clear();
    EXPECT_TRUE(ParseFields(L"\"a\",\"b\",1,1", {eParamDeployAgentServer}, values, 0, kMaxNesting - 1));
    EXPECT_FALSE(ParseFields(L"\"a\",\"b\",1,1", {eParamDeployAgentServer}, values, 0, kMaxNesting));
    EXPECT_FALSE(ParseFields(L"abc", {eParamStringList}, values, 0, kMaxNesting));
}
