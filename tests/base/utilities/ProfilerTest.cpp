/*
 * Drives the static CProfiler with a fake clock, so elapsed ticks are exact and can be compared
 * for equality. Measurements go from Start to Stop into a list of finished records, and
 * WriteResults moves them from there into a text file. Running and finished records are shared by
 * the whole process, which is why the fixture resets them around each of its tests. Expected ticks
 * and seconds are computed with TicksOf and SecondsText from the same time spans that the clock is
 * advanced by.
 */
#include "base/utilities/Profiler.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/ProcessorFrequency.h"
#include "base/utilities/TextConversion.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Reads in binary so the "\r\n" line ends can be compared byte for byte. A file that cannot be
// opened gives an empty text.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The counter runs at CProcessorFrequency ticks per second of the fake clock.
std::int64_t TicksOf(std::chrono::nanoseconds span)
{
    // Multiplies before dividing, since integer division first would turn any span under a second
    // into 0. At 10,000,000 ticks per second, 1500us is 1,500,000 ns and gives 15,000 ticks.
    return span.count() * CProcessorFrequency::GetFrequency() / 1'000'000'000;
}

std::string SecondsText(std::int64_t ticks)
{
    return kez::utils::ToUtf8(KezUtilities::FormatNumberEx(CProfiler::TicksToSeconds(ticks), false, 8, 8, true, true));
}

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override { CProfiler::Reset(); }
    void TearDown() override { CProfiler::Reset(); }

    kez::test::FakeClock m_clock;
    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("profiler");
};

TEST_F(ProfilerTest, NestedMeasurementsAreWrittenInnerFirstWithTheirDepths)
{
    CProfiler::Start("outer", "A");
    m_clock.Advance(10ms);
    CProfiler::Start("inner", "A");
    m_clock.Advance(1500us);
    EXPECT_EQ(CProfiler::Stop("inner", "first pass", "A"), TicksOf(1500us));
    m_clock.Advance(2ms);
    // The outer time includes the inner one: 10 + 1.5 + 2 = 13.5 ms.
    EXPECT_EQ(CProfiler::Stop("outer", "A"), TicksOf(13500us));

    const std::wstring path = CProfiler::WriteResults((m_dir / "nested").wstring(), "", false, L"xls");
    EXPECT_EQ(path, (m_dir / "nested.xls").wstring());
    // Lines follow the order of stopping, so inner with depth 2 comes before outer with depth 1.
    // Outer was stopped without a comment, so its last column is empty.
    const std::string expected = "2\tinner\t" + std::to_string(TicksOf(1500us)) + "\tticks\t" +
                                 SecondsText(TicksOf(1500us)) + "\tsecs\tfirst pass\r\n" + "1\touter\t" +
                                 std::to_string(TicksOf(13500us)) + "\tticks\t" + SecondsText(TicksOf(13500us)) +
                                 "\tsecs\t\r\n";
    EXPECT_EQ(ReadText(m_dir / "nested.xls"), expected);
    // Writing with an empty group takes every finished record out of the list.
    EXPECT_TRUE(CProfiler::GetFinished().empty());
}

TEST_F(ProfilerTest, SecondsHaveEightDecimals)
{
    EXPECT_EQ(CProfiler::TicksToSeconds(TicksOf(1500us)), 0.0015);
    EXPECT_EQ(SecondsText(TicksOf(1500us)), "0.00150000");
}

TEST_F(ProfilerTest, ASecondStartKeepsTheFirstStartTime)
{
    CProfiler::Start("t", "g");
    m_clock.Advance(5ms);
    CProfiler::Start("t", "g");
    m_clock.Advance(5ms);
    // Counted from the first Start: 10 ms, not the 5 ms since the second. One Stop is enough to
    // end the measurement, so nothing is left running.
    EXPECT_EQ(CProfiler::Stop("t", "g"), TicksOf(10ms));
    EXPECT_EQ(CProfiler::GetRunningCount(), 0u);
}

TEST_F(ProfilerTest, MeasurementsOfOtherThreadsAndGroupsDoNotMatch)
{
    const DWORD self = GetCurrentThreadId();
    // Used as a label only; no such thread needs to exist for a measurement to be started and
    // stopped on its behalf.
    const DWORD other = self + 1;
    CProfiler::Start(other, "t", "g");
    CProfiler::Start("t", "h");
    m_clock.Advance(3ms);
    EXPECT_EQ(CProfiler::GetRunningCount(), 2u);
    EXPECT_EQ(CProfiler::Stop(other, "t", "stopped for it", "g"), TicksOf(3ms));
    EXPECT_EQ(CProfiler::Stop(self, "t", "h"), TicksOf(3ms));
    const auto finished = CProfiler::GetFinished();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].threadId, other);
    // Depth counts what is running at the moment of stopping, across threads and groups. This
    // measurement was started first, yet gets 2 because the other one was still running.
    EXPECT_EQ(finished[0].depth, 2u);
    EXPECT_EQ(finished[0].comment, "stopped for it");
    EXPECT_EQ(finished[1].threadId, self);
    EXPECT_EQ(finished[1].group, "h");
}

TEST_F(ProfilerTest, WritingAGroupRemovesOnlyItsRecords)
{
    for (const char* group : {"A", "B", "A"}) {
        CProfiler::Start(std::string("tag") + group, group);
        CProfiler::Stop(std::string("tag") + group, group);
    }
    const fs::path base = m_dir / "groups";
    const std::wstring path = CProfiler::WriteResults(base.wstring(), "A", false, L"txt");
    std::string text = ReadText(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.find("tagB"), std::string::npos);
    const auto kept = CProfiler::GetFinished();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].group, "B");

    // No record of group A is left by now, and the file must keep the two lines from the first
    // call.
    CProfiler::WriteResults(base.wstring(), "A", false, L"txt");
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(ProfilerTest, AnUnwritableFileStillDropsTheRecords)
{
    CProfiler::Start("t", "g");
    CProfiler::Stop("t", "g");
    // The folder "missing" is never created, so the file cannot be opened; the records must be
    // gone all the same.
    CProfiler::WriteResults((m_dir / "missing" / "p").wstring(), "", false, L"xls");
    EXPECT_TRUE(CProfiler::GetFinished().empty());
}

TEST_F(ProfilerTest, WithTimeTheNameCarriesTheLocalTime)
{
    const std::time_t base = 1709820309;
    // The extra 7 ms must show up as "_007" at the end of the stamp. The rest is formatted in
    // local time, so the expectation holds in any time zone.
    m_clock.SetSystemTime(std::chrono::system_clock::from_time_t(base) + 7ms);
    std::tm local = {};
    ::localtime_r(&base, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "_%Y%m%d_%H%M%S_007", &local);
    const std::wstring path = CProfiler::WriteResults((m_dir / "Profile").wstring(), "", true, L"xls");
    EXPECT_EQ(path, (m_dir / ("Profile" + std::string(stamp) + ".xls")).wstring());
    EXPECT_TRUE(fs::exists(path));
}

TEST(ProfilerUsageTest, StopWithoutStartIsRecordedInTheCurrentFolder)
{
    // Runs in a child process, so the change of folder does not reach the other tests. The checks
    // are chained in ok and reported through the exit code, because expectations failing in the
    // child would not be counted here.
    EXPECT_EXIT(
        {
            const fs::path dir = kez::test::TestEnvironment::MakeTempDir("usage");
            bool ok = ::chdir(dir.c_str()) == 0;
            ok = ok && CProfiler::Stop("never", "g") == 0;
            ok = ok && CProfiler::WriteResults(L"", "", false, L"xls") == L"Profile.xls";
            const std::string text = ReadText(dir / "ProfilerUsageError.xls");
            ok = ok &&
                 std::regex_match(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\t"
                                                   "CProfiler::Stop: could not find start tag for 'never'!\\r\\n"));
            ok = ok && fs::exists(dir / "Profile.xls");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
