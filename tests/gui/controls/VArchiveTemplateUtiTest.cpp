/*
 * Checks how tokens in angle brackets are replaced in archive names. A context supplies the names
 * and the time, Evaluate replaces the tokens it knows and copies the rest, and the default
 * template depends on the clock picture given to the constructor. Times are built in UTC but
 * expanded as local time, so the expected hours need the fixture's zone to have no offset unless a
 * test sets another one.
 */
#include "gui/controls/VArchiveTemplateUti.h"

#include "base/servers/KezDbServer.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/platform/ui/StringTable.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 2024-03-05 (a Tuesday) at the given UTC time of day.
__time64_t March5(int hour, int minute, int second)
{
    // The constant is midnight UTC of that day; March5(9, 7, 4) adds 32400 + 420 + 4 = 32824
    // seconds to it.
    return 1709596800 + hour * 3600 + minute * 60 + second;
}

// The null server makes the constructor fill in fallback names. They are all replaced here by
// names that differ from each other, so a token that picks the wrong field shows up in the result.
SArchiveTemplateContext Context(__time64_t time, const std::wstring& nick = L"op7")
{
    SArchiveTemplateContext context(nullptr, CUUID(), time);
    context.m_strNick = nick;
    context.m_strUser = L"Olga Petrova";
    context.m_strServer = L"Studio@HOST1";
    context.m_strFolder = L"Shots";
    context.m_strPath = L"data_Shots";
    return context;
}

class ArchiveTemplateTest : public kez::test::TimeZoneFixture
{
protected:
    const CVArchiveTemplateUti& Uti() { return *CVArchiveTemplateUti::GetInstance(); }
    std::wstring Expand(const std::wstring& text, const SArchiveTemplateContext& context)
    {
        // The text put in beforehand must be gone afterwards. An Evaluate that appended, or that
        // left the result alone for an empty pattern, would be noticed.
        std::wstring result = L"stale";
        EXPECT_TRUE(Uti().Evaluate(text, result, context));
        return result;
    }
};

TEST_F(ArchiveTemplateTest, ExpandsTokensOfTemplates)
{
    struct Case
    {
        const wchar_t* pattern;
        __time64_t time;
        std::wstring expected;
    };
    const __time64_t morning = March5(9, 7, 4);
    // Month and minute differ only by letter case, so <MM> gives 03 and <mm> gives 07. A mixed
    // spelling such as <Mm> could mean either and is expected to stay as written, while <Yyyy> can
    // only mean the year.
    const std::vector<Case> cases = {
        {L"", morning, L""},
        {L"plain name", morning, L"plain name"},
        {L"<NICK>_<yyyy><MM><dd>", morning, L"op7_20240305"},
        {L"<NICK>|<USER>|<QZ>|<FOLDER>|<PATH>", morning, L"op7|Olga Petrova|Studio@HOST1|Shots|data_Shots"},
        {L"<HOST>", morning, GetLocalComputerName()},
        {L"<yyyy> <yyy> <yy> <y>", morning, L"2024 2024 24 24"},
        {L"<M> <MM> <d> <dd>", morning, L"3 03 5 05"},
        {L"<H> <HH> <h> <hh> <T> <TT>", morning, L"9 09 9 09 A AM"},
        {L"<m> <mm> <s> <ss>", morning, L"7 07 4 04"},
        {L"<MMM> <MMMM> <ddd> <dddd>", morning, L"Mar March Tue Tuesday"},
        // The 12-hour clock keeps 0 and 12; the afternoon starts at 12:00.
        {L"<H> <h> <hh> <T> <TT>", March5(0, 30, 0), L"0 0 00 A AM"},
        {L"<H> <h> <hh> <T> <TT>", March5(12, 30, 0), L"12 12 12 P PM"},
        {L"<H> <h> <hh> <T> <TT>", March5(13, 5, 0), L"13 1 01 P PM"},
        {L"<HH><mm><ss>", March5(23, 59, 59), L"235959"},
        // Letter case: exact first, then upper, then lower case.
        {L"<nick> <Nick> <NICK>", morning, L"op7 op7 op7"},
        {L"<YYYY> <Yyyy> <tt> <mmm>", morning, L"2024 2024 AM Mar"},
        {L"<MM>-<mm>", morning, L"03-07"},
        {L"<Mm> <mM> <hH> <Hh>", morning, L"<Mm> <mM> <hH> <Hh>"},
        // Unknown tokens, tokens without a value and unclosed ones stay as written.
        {L"<NOPE> <HOSTIP> <> <x>", morning, L"<NOPE> <HOSTIP> <> <x>"},
        {L"a<b", morning, L"a<b"},
        {L"a<b>c", morning, L"a<b>c"},
        {L"<<NICK>", morning, L"<<NICK>"},
        {L"<NICK>>x<NICK", morning, L"op7>x<NICK"},
        // Text outside the tokens is copied, invalid characters included.
        {L"a:b/<NICK>?", morning, L"a:b/op7?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.pattern, Context(c.time)), c.expected) << c.pattern;
}

TEST_F(ArchiveTemplateTest, TimesAreLocal)
{
    // At one hour ahead of UTC, 23:30 becomes 00:30 of the next day, so the day has to follow the
    // zone as well as the hour.
    SetTimeZone(kCentralEurope);
    EXPECT_EQ(Expand(L"<dd> <HH>:<mm>", Context(March5(23, 30, 0))), L"06 00:30");
}

TEST_F(ArchiveTemplateTest, ContextWithoutServerOrFolderTakesStandIns)
{
    const SArchiveTemplateContext context(nullptr, CUUID(), 0);
    EXPECT_EQ(context.m_strServer, L"QZ@Host");
    EXPECT_EQ(context.m_strNick, L"Nick");
    EXPECT_EQ(context.m_strUser, L"User");
    EXPECT_EQ(context.m_strFolder, L"Scenes");
    EXPECT_EQ(context.m_strPath, L"data_Production_Scenes");
    // A time of 0 is replaced by the present one, so the test can only ask for something later
    // than a fixed day in the past.
    EXPECT_GT(context.m_time, March5(0, 0, 0)) << "0 takes the current time";
    EXPECT_EQ(Expand(L"<NICK>_<yyyy><MM><dd>", SArchiveTemplateContext(nullptr, CUUID(), March5(9, 0, 0))),
              L"Nick_20240305");
}

TEST_F(ArchiveTemplateTest, ContextOfAServerMakesItsNamesFitForFileNames)
{
    // A connection that is not logged in answers empty names.
    CKezDbServer server(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite, CKezDbI::eReceiveNone,
                        L"NULL", 15000, true);
    // Server and host are both empty, which leaves just the @ that joins them. Empty user names
    // turn into a readable text, and the folder and path fall back as they do without a server.
    const SArchiveTemplateContext context(&server, CUUID(), March5(9, 0, 0));
    EXPECT_EQ(context.m_strServer, L"@");
    EXPECT_EQ(context.m_strNick, L"unknown user");
    EXPECT_EQ(context.m_strUser, L"unknown user");
    EXPECT_EQ(context.m_strFolder, L"Scenes");
    EXPECT_EQ(context.m_strPath, L"data_Production_Scenes");
}

TEST_F(ArchiveTemplateTest, TokenTextsComeFromTheStringTable)
{
    struct Case
    {
        UINT id;
        const wchar_t* text;
    };
    // 33799 and 33829 lie just outside the token ids and give an empty text instead of failing.
    for (const Case& c : {Case{33800, L"<NICK>"}, Case{33806, L"<HOSTIP>"}, Case{33812, L"<MM>"}, Case{33820, L"<TT>"},
                          Case{33828, L"<dddd>"}, Case{33829, L""}, Case{33799, L""}})
        EXPECT_EQ(Uti().GetTokenText(c.id), c.text) << c.id;
    std::wstring value;
    std::wstring spelling;
    // Lookup ignores the odd letter case and reports the spelling from the string table, here
    // <yyyy>.
    ASSERT_TRUE(Uti().ExpandToken(L"<yYyY>", Context(March5(9, 0, 0)), value, &spelling));
    EXPECT_EQ(spelling, L"<yyyy>");
    // <HOSTIP> has a text but no value in this context. That is why Evaluate leaves it in the name
    // as written.
    EXPECT_FALSE(Uti().GetTokenValue(33806, Context(March5(9, 0, 0)), value));
    EXPECT_FALSE(Uti().GetTokenValue(33829, Context(March5(9, 0, 0)), value));
}

TEST_F(ArchiveTemplateTest, DefaultTemplateFollowsTheClock)
{
    struct Case
    {
        const wchar_t* picture;
        const wchar_t* expected;
    };
    const auto table = [](UINT id) { return kez::ui::FindString(id); };
    // Of these pictures only the one with HH leads to the 24-hour template. The others, the single
    // H and the empty picture included, lead to the 12-hour form, which needs <TT> to tell morning
    // from afternoon.
    for (const Case& c : {Case{L"HH:mm:ss", L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<HH><mm><ss>"},
                          Case{L"h:mm:ss tt", L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<hh><mm><ss><TT>"},
                          Case{L"H:mm", L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<hh><mm><ss><TT>"},
                          Case{L"", L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<hh><mm><ss><TT>"}})
        EXPECT_EQ(CVArchiveTemplateUti(table, c.picture).GetDefaultTemplate(), c.expected) << c.picture;
}

TEST_F(ArchiveTemplateTest, MissingStringsBecomeQuestionMarks)
{
    // Only the nick and the day have texts; every other id reads "???", entered once.
    const CVArchiveTemplateUti uti(
        [](UINT id) -> std::optional<std::wstring> {
            if (id == 33800)
                return L"<NICK>";
            if (id == 33814)
                return L"<dd>";
            return std::nullopt;
        },
        L"HH:mm");
    // 33801 is the first id without a text and enters the question marks. 33802 would enter the
    // same text again, so it stays empty.
    EXPECT_EQ(uti.GetTokenText(33801), L"???");
    EXPECT_EQ(uti.GetTokenText(33802), L"") << "a text already entered keeps its first id";
    // Tokens without a text drop out but their dashes remain: the server, year and month leave
    // four dashes in a row before <dd>.
    EXPECT_EQ(uti.GetDefaultTemplate(), L"<NICK>'s-Archive-from----<dd>-");
    std::wstring result;
    // <USER> is unknown to this table and is copied, and question marks in the pattern are copied
    // too, although they were entered as a text.
    EXPECT_TRUE(uti.Evaluate(L"<NICK>-<dd>-<USER>-???", result, Context(March5(9, 0, 0))));
    EXPECT_EQ(result, L"op7-05-<USER>-???");
}

} // namespace
