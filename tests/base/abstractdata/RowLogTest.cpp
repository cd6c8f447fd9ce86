#include "base/abstractdata/RowLog.h"

#include "base/abstractdata/RowLogTexters.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/EventsLog.h"
#include "base/utilities/EventsLogSettings.h"
#include "support/TestEnvironment.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr __int64 kNov14 = 1700000000;     // 2023-11-14 22:13:20 UTC
constexpr __int64 kBeforeDst = 1679792399; // 2023-03-26 00:59:59 UTC, the last second of CET
constexpr __int64 kDec20 = 1797724687;     // 2026-12-19 23:58:07 UTC, 2026-12-20 00:58:07 in CET

std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string LineOf(const CRowLog& row)
{
    std::string line = "stale";
    return row.GetLogLine(line, '\t');
}

std::wstring EventTime(__int64 t)
{
    std::wstring text;
    return ADTexterEventTime().GetText(text, CTimeVQZA(t));
}

class FakeServerDirectory : public KezAD::IServerDirectory
{
public:
    std::wstring GetDisplayName(unsigned short serverIndex) const override
    {
        const auto it = m_names.find(serverIndex);
        return it != m_names.end() ? it->second : std::wstring();
    }
    unsigned short GetServerIdByName(const std::wstring&) const override { return 0; }

    std::map<unsigned short, std::wstring> m_names;
};

class RowLogTest : public kez::test::TimeZoneFixture
{
protected:
    void TearDown() override
    {
        KezAD::SetServerDirectory(nullptr);
        TimeZoneFixture::TearDown();
    }
};

TEST_F(RowLogTest, EventLevelTexts)
{
    struct Case
    {
        unsigned int level;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {0, L"None"},  {1, L"Update"}, {2, L"Info"},  {4, L"Warning"},
        {8, L"Error"}, {3, L"0x3"},    {16, L"0x10"}, {0xABCDEF12, L"0xabcdef12"},
    };
    const ADTexter<unsigned int, ADTexterDataLogEvent> texter;
    for (const Case& c : cases) {
        const AD<unsigned int> value(c.level);
        std::wstring text;
        EXPECT_EQ(texter.GetText(text, &value), c.text) << c.level;
    }
}

TEST_F(RowLogTest, EventTimeUsesItsOwnPatternInLocalTime)
{
    struct Case
    {
        const char* zone;
        __int64 time;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {"UTC0", 0, L"N/A"},
        {"UTC0", -1, L"unavailable!"},
        {"UTC0", kNov14, L"23-11-14 22:13:20"},
        {kCentralEurope, kDec20, L"26-12-20 00:58:07"},
        {kCentralEurope, kBeforeDst, L"23-03-26 01:59:59"},
        {kCentralEurope, kBeforeDst + 1, L"23-03-26 03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.time);
        SetTimeZone(c.zone);
        EXPECT_EQ(EventTime(c.time), c.text);
    }
    // The user's own formats do not change it.
    UseLocale(German());
    SetTimeZone("UTC0");
    EXPECT_EQ(EventTime(kNov14), L"23-11-14 22:13:20");

    // As a column texter: another type prints nothing, a null time the program's start.
    const ADTexter<CTimeVQZA, ADTexterEventTime> texter;
    const AD<int> notATime(5);
    const AD<CTimeVQZA> null{};
    std::wstring text = L"stale";
    EXPECT_EQ(texter.GetText(text, &notATime), L"");
    EXPECT_EQ(texter.GetText(text, &null), EventTime(KezAD::GetProgramStartTime().GetTime()));
}

TEST_F(RowLogTest, SettersSkipValuesThatMeanNothing)
{
    CRowLog row;
    EXPECT_TRUE(row.SetEventLevel(0));
    EXPECT_TRUE(row.SetCause(L""));
    EXPECT_TRUE(row.SetThread(CRowLog::kNoThread));
    EXPECT_TRUE(row.SetServer(std::wstring()));
    EXPECT_TRUE(row.SetServer(L"N/A"));
    EXPECT_TRUE(row.SetSessionID(0));
    EXPECT_TRUE(row.SetSessionID(0xFFFFFFFF));
    EXPECT_TRUE(row.SetApplication(L""));
    EXPECT_TRUE(row.SetClientVersion(DBVERSION()));
    EXPECT_TRUE(row.SetServerVersion(DBVERSION(0, 0, 0, 0, false)));
    EXPECT_TRUE(row.SetDetail(L""));
    EXPECT_TRUE(row.IsEmpty());

    // What a missing column reads as.
    EXPECT_EQ(row.GetTime(), nullptr);
    EXPECT_EQ(row.GetEventLevel(), 0u);
    EXPECT_EQ(row.GetThread(), 0xFFFFFFFFu);
    EXPECT_EQ(row.GetSessionID(), 0u);
    EXPECT_EQ(row.GetServer(), L"");
    EXPECT_TRUE(row.GetClientVersion() == DBVERSION());
    EXPECT_EQ(LineOf(row), "\tNone\t\t\t\t4294967295\t\t0\t\tN/A\tN/A");
}

TEST_F(RowLogTest, SettersStoreAndReplace)
{
    CRowLog row;
    EXPECT_TRUE(row.SetEventLevel(4));
    EXPECT_TRUE(row.SetEventLevel(8));
    EXPECT_TRUE(row.SetCause(L"file added"));
    EXPECT_TRUE(row.SetThread(77));
    EXPECT_TRUE(row.SetSessionID(12));
    EXPECT_TRUE(row.SetApplication(L"Console"));
    EXPECT_TRUE(row.SetClientVersion(DBVERSION(2, 4, 1, 0, false)));
    EXPECT_TRUE(row.SetServerVersion(DBVERSION(2, 3, 0, 7, false)));
    EXPECT_TRUE(row.SetDetail(L"more"));
    EXPECT_EQ(row.GetEventLevel(), 8u);
    EXPECT_EQ(row.GetCause(), L"file added");
    EXPECT_EQ(row.GetThread(), 77u);
    EXPECT_EQ(row.GetSessionID(), 12u);
    EXPECT_EQ(row.GetApplication(), L"Console");
    EXPECT_TRUE(row.GetClientVersion() == DBVERSION(2, 4, 1, 0, false));
    EXPECT_TRUE(row.GetServerVersion() == DBVERSION(2, 3, 0, 7, false));
    EXPECT_EQ(row.GetDetail(), L"more");
    // An empty value leaves a stored one alone.
    EXPECT_TRUE(row.SetCause(L""));
    EXPECT_EQ(row.GetCause(), L"file added");
}

TEST_F(RowLogTest, ServerNotApplicableRemovesTheServer)
{
    struct Case
    {
        std::wstring server;
        bool stored;
    };
    const std::vector<Case> cases = {
        {L"N/A", false},
        {L"n/a", true},
        {L" N/A", true},
        {L"main@host", true},
    };
    for (const Case& c : cases) {
        CRowLog row;
        row.SetServer(L"old@host");
        EXPECT_TRUE(row.SetServer(c.server));
        EXPECT_EQ(row.HasColumn(CRowLog::eColServer), c.stored);
        EXPECT_EQ(row.GetServer(), c.stored ? c.server : L"");
    }
}

TEST_F(RowLogTest, ServerByIdTakesTheDisplayName)
{
    CRowLog none;
    EXPECT_TRUE(none.SetServer(static_cast<unsigned short>(1))); // no directory: no servers
    EXPECT_FALSE(none.HasColumn(CRowLog::eColServer));

    FakeServerDirectory directory;
    directory.m_names = {{1, L"main@host.example"}, {255, L"never@host"}};
    KezAD::SetServerDirectory(&directory);
    for (unsigned short id : {0, 2, 255}) {
        CRowLog row;
        EXPECT_TRUE(row.SetServer(id));
        EXPECT_FALSE(row.HasColumn(CRowLog::eColServer)) << id;
    }
    const CRowLog row(L"file added", CTimeVQZA(kNov14), 5, 1, static_cast<unsigned short>(1));
    EXPECT_EQ(row.GetServer(), L"main@host.example");
    EXPECT_EQ(row.GetCause(), L"file added");
    EXPECT_EQ(row.GetEventLevel(), 1u);
    EXPECT_EQ(row.GetThread(), 5u);
}

TEST_F(RowLogTest, ThreadZeroIsTheCallingThread)
{
    CRowLog here(L"x", CTimeVQZA(0), 0, 2, L"", 0, L"");
    EXPECT_EQ(here.GetThread(), GetCurrentThreadId());

    unsigned int workerId = 0;
    unsigned int recorded = 0;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        recorded = CRowLog(L"x", CTimeVQZA(0), 0, 2, L"", 0, L"").GetThread();
    });
    worker.join();
    EXPECT_EQ(recorded, workerId);
    EXPECT_NE(recorded, here.GetThread());
}

TEST_F(RowLogTest, OnlyTheFirstTimeIsKept)
{
    const __int64 before = _time64(nullptr);
    CRowLog row;
    EXPECT_TRUE(row.SetTime(CTimeVQZA(0)));
    ASSERT_NE(row.GetTime(), nullptr);
    const __int64 stored = row.GetTime()->Get()->GetTime();
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, _time64(nullptr));

    EXPECT_TRUE(row.SetTime(CTimeVQZA(kNov14)));
    EXPECT_EQ(row.GetTime()->Get()->GetTime(), stored);
}

TEST_F(RowLogTest, NullColumnsReadAsSharedDefaults)
{
    CRowLog row;
    row.AddNullColumn<unsigned int>(CRowLog::eColThread);
    row.AddNullColumn<std::wstring>(CRowLog::eColServer);
    row.AddNullColumn<CTimeVQZA>(CRowLog::eColTime);
    EXPECT_EQ(row.GetThread(), 0u); // present but null: the type's default, not "no thread"
    EXPECT_EQ(row.GetServer(), L"");
    ASSERT_NE(row.GetTime(), nullptr);
    EXPECT_TRUE(row.GetTime()->IsNull());

    // The line prints the program's start time for the null time.
    const std::wstring start = EventTime(KezAD::GetProgramStartTime().GetTime());
    EXPECT_EQ(Fields(LineOf(row), '\t')[0], std::string(start.begin(), start.end()));
}

TEST_F(RowLogTest, CopyGoesThroughTheSetters)
{
    CRowLog full(L"cause", CTimeVQZA(kNov14), 9, 4, L"srv@host", 33, L"App");
    full.SetClientVersion(DBVERSION(2, 4, 1, 0, false));
    full.SetServerVersion(DBVERSION(2, 2, 1, 0, false));
    full.SetDetail(L"detail");
    std::unique_ptr<CRow> clone(full.Clone());
    auto* copy = dynamic_cast<CRowLog*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LineOf(*copy), LineOf(full));
    EXPECT_TRUE(copy->IsEqual(full));
    EXPECT_TRUE(full.IsEqual(*copy));

    // Without a time the copy gets the time of copying; a null time gives the start time.
    const __int64 before = _time64(nullptr);
    CRowLog timeless;
    timeless.SetCause(L"x");
    const CRowLog copied(timeless);
    ASSERT_NE(copied.GetTime(), nullptr);
    EXPECT_GE(copied.GetTime()->Get()->GetTime(), before);

    CRowLog nullTime;
    nullTime.AddNullColumn<CTimeVQZA>(CRowLog::eColTime);
    const CRowLog copiedNull(nullTime);
    ASSERT_NE(copiedNull.GetTime(), nullptr);
    ASSERT_NE(copiedNull.GetTime()->Get(), nullptr);
    EXPECT_EQ(copiedNull.GetTime()->Get()->GetTime(), KezAD::GetProgramStartTime().GetTime());

    std::unique_ptr<CRow> created(full.CreateNew());
    ASSERT_NE(dynamic_cast<CRowLog*>(created.get()), nullptr);
    EXPECT_TRUE(created->IsEmpty());
    EXPECT_TRUE(full.GetUniqueKey().GetKeyIds().empty());
}

TEST_F(RowLogTest, LogLineHasElevenFields)
{
    const CRowLog row(L"went wrong", CTimeVQZA(kNov14), 0, 8, L"", 0, L"");
    const std::string line = LineOf(row);
    const std::vector<std::string> fields = Fields(line, '\t');
    ASSERT_EQ(fields.size(), 11u);
    const std::vector<std::string> expected = {"23-11-14 22:13:20",
                                               "Error",
                                               "went wrong",
                                               "",
                                               "",
                                               std::to_string(GetCurrentThreadId()),
                                               "",
                                               "0",
                                               "",
                                               "N/A",
                                               "N/A"};
    EXPECT_EQ(fields, expected);

    CRowLog full(L"cause", CTimeVQZA(kNov14), 9, 1, L"srv@host", 33, L"App");
    full.SetClientVersion(DBVERSION(2, 4, 1, 0, false));
    full.SetServerVersion(DBVERSION(2, 2, 1, 0, false));
    full.SetDetail(L"detail");
    EXPECT_EQ(LineOf(full),
              "23-11-14 22:13:20\tUpdate\tcause\tdetail\tsrv@host\t9\tsrv@host\t33\tApp\t2.4.1.0\t2.2.1.0");
    std::string semicolons;
    EXPECT_EQ(full.GetLogLine(semicolons, ';'), "23-11-14 22:13:20;Update;cause;detail;srv@host;9;srv@host;33;App;"
                                                "2.4.1.0;2.2.1.0");
    std::wstring wide;
    EXPECT_EQ(full.GetLogLine(wide, L'\t'),
              L"23-11-14 22:13:20\tUpdate\tcause\tdetail\tsrv@host\t9\tsrv@host\t33\tApp\t2.4.1.0\t2.2.1.0");

    // Numbers carry no grouping.
    const CRowLog big(L"x", CTimeVQZA(kNov14), 1234567, 2, L"", 7654321, L"");
    EXPECT_EQ(Fields(LineOf(big), '\t')[5], "1234567");
    EXPECT_EQ(Fields(LineOf(big), '\t')[7], "7654321");
}

TEST_F(RowLogTest, LogLineEncodesNonAsciiTextAsUtf8)
{
    const CRowLog ascii(L"plain cause", CTimeVQZA(kNov14), 1, 2, L"", 0, L"");
    EXPECT_EQ(Fields(LineOf(ascii), '\t')[2], "plain cause");

    const CRowLog accented(L"Caf\u00E9 \u65E5\u672C", CTimeVQZA(kNov14), 1, 2, L"S\u00E9rveur@h\u00F4te", 0,
                           L"\u00C9diteur");
    const std::vector<std::string> fields = Fields(LineOf(accented), '\t');
    EXPECT_EQ(fields[2], "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(fields[4], "S\xC3\xA9rveur@h\xC3\xB4te");
    EXPECT_EQ(fields[6], fields[4]);
    EXPECT_EQ(fields[8], "\xC3\x89"
                         "diteur");

    std::wstring wide;
    const std::vector<std::wstring> wideFields = [&] {
        std::vector<std::wstring> out(1);
        for (wchar_t c : accented.GetLogLine(wide, L'\t')) {
            if (c == L'\t')
                out.emplace_back();
            else
                out.back() += c;
        }
        return out;
    }();
    ASSERT_EQ(wideFields.size(), 11u);
    EXPECT_EQ(wideFields[2], L"Caf\u00E9 \u65E5\u672C");
}

TEST_F(RowLogTest, LogLineWithoutTimeStartsWithTheSeparator)
{
    CRowLog row;
    row.SetCause(L"no time");
    const std::string line = LineOf(row);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0], '\t');
    EXPECT_EQ(Fields(line, '\t').size(), 11u);
}

class FolderLogSettings : public IEventsLogSettings
{
public:
    explicit FolderLogSettings(std::wstring folder) : m_folder(std::move(folder)) {}
    bool IsWriteLogOn() const override { return true; }
    std::wstring GetLogDir() const override { return m_folder; }
    std::wstring GetLogFile() const override { return L"rows.log"; }

private:
    std::wstring m_folder;
};

TEST_F(RowLogTest, RowWithLineBreaksAndTabsIsOneEventsLogLine)
{
    CRowLog row(L"bad\tcause", CTimeVQZA(kNov14), 9, 8, L"srv", 0, L"");
    row.SetDetail(L"line one\r\nline two\\end");
    std::vector<std::string> fields;
    ASSERT_EQ(row.GetLogFields(fields).size(), 11u);
    std::string line;
    EXPECT_EQ(Fields(row.GetLogLine(line, '\t'), '\t').size(), 12u) << "the raw line splits at the tab";

    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("rowlog");
    const FolderLogSettings settings(folder.wstring());
    CEventsLog log(settings);
    ASSERT_TRUE(log.WriteFields(fields));
    std::ifstream in(folder / "rows.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "23-11-14 22:13:20\tError\tbad\\tcause\tline one\\r\\nline two\\\\end\tsrv\t9\tsrv\t0\t\tN/A\tN/A\r\n");
}

} // namespace
