/*
 * Drives KezDebug through a recording user interface and checks what a report says, shows and sets
 * off. A report joins its message with the call stack that KEZ_FUNCTION_TRACE has built up on the
 * thread and goes to the recorder, which plays the user's answer and counts the calls meant to end
 * the application. Recorder, fatal mark and remembered answers are shared by the process, so
 * KezDebugTest clears them around each test. Once the mark is set, traces are no longer pushed and
 * the next report can end the process, which the death tests check in a child process.
 */
#include "base/utilities/KezDebug.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using KezDebug::CRecordingErrorReportUi;
using KezDebug::SRecordedReport;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

// Both are compared as whole values with the type the recorder received, so a change to a single
// flag of either box fails a test.
constexpr UINT kFatalBox = 0x52010;
constexpr UINT kAskOnceBox = 0x52115;

CRecordingErrorReportUi& Recorder()
{
    return KezDebug::GetRecordingErrorReportUi();
}

// The matchers and the output of failed checks work on narrow strings here, while KezDebug
// delivers wide ones.
std::string U8(const std::wstring& text)
{
    return kez::utils::WideToUtf8(text);
}

// Reports from a made-up place, so the expected text is Check.cpp(77) wherever the call stands.
// The macros name this file and the real line instead, which is why their texts are matched by
// patterns. showEachTime 0 selects the box that asks once and remembers the answer; continuable
// false makes the report fatal.
void Check(const wchar_t* message, bool continuable, int showEachTime = 1, int kind = KezDebug::eFailedAssertion)
{
    KezDebug::ReportError(CVSourceLoc(L"/src/module/Check.cpp", 77), showEachTime, kind, message, continuable);
}

// Builds a stack three deep together with Middle and Outer. Each trace lasts until its function
// returns, so all three are active during Check, and this one, pushed last, gets number 0.
void Inner(const wchar_t* message, bool continuable)
{
    KEZ_FUNCTION_TRACE(L"CTraced::Inner");
    Check(message, continuable);
}

void Middle(const wchar_t* message, bool continuable)
{
    KEZ_FUNCTION_TRACE(L"CTraced::Middle");
    Inner(message, continuable);
}

void Outer(const wchar_t* message, bool continuable)
{
    KEZ_FUNCTION_TRACE(L"CTraced::Outer");
    Middle(message, continuable);
}

class KezDebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null must leave the recorder receiving the reports, since the tests read their results
        // from it.
        KezDebug::SetErrorReportUi(nullptr);
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    // Hooks set by a test can refer to its local variables, as the one that counts nested does, so
    // they must not be called once the test is over.
    void TearDown() override
    {
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }
};

} // namespace

// Numbers without an entry, here 0, 1000 and -1, get a text of their own and not a null pointer;
// EXPECT_STREQ tells the two apart.
TEST(KezDebugTextTest, KindTexts)
{
    struct Case
    {
        int kind;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {100, L"General Error"},        {200, L"Failed Assertion"}, {210, L"Failed Precondition"},
        {220, L"Failed Postcondition"}, {230, L"Failed Invariant"}, {240, L"Invalid case value"},
        {250, L"Invalid result"},       {300, L"Out of memory"},    {400, L"Function not available"},
        {900, L"Database Error"},       {0, L"Unknown Error"},      {1000, L"Unknown Error"},
        {-1, L"Unknown Error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(KezDebug::GetErrorKindText(c.kind), c.text) << c.kind;
}

// Only the part after the last separator is kept, and slash and backslash both count, even mixed
// in one path. A function name is put in front when there is one. The line is printed as given, so
// -3 stays -3, and without a file name just the brackets remain.
TEST(KezDebugTextTest, SourceLocationTexts)
{
    struct Case
    {
        CVSourceLoc location;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {CVSourceLoc(L"C::M", L"..\\Shared\\Dir\\File.cpp", 12), L"C::M in File.cpp(12)"},
        {CVSourceLoc(L"/work/src/a/RowFiles.cpp", 7), L"RowFiles.cpp(7)"},
        {CVSourceLoc(L"mixed/dir\\Name.h", -3), L"Name.h(-3)"},
        {CVSourceLoc(L"Plain.cpp", 0), L"Plain.cpp(0)"},
        {CVSourceLoc(nullptr, 5), L"(5)"},
        {CVSourceLoc(), L"(0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KezDebug::FormatSourceLoc(c.location), c.expected) << U8(c.expected);

    // The name alone is longer than the limit, so the result is its first 1023 characters, and the
    // file and line after it are cut off altogether.
    const std::wstring longName(2000, L'x');
    const std::wstring cut = KezDebug::FormatSourceLoc(CVSourceLoc(longName.c_str(), L"F.cpp", 1));
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut, longName.substr(0, 1023));
}

// The argument limits the depth, counted from the innermost call: 0 gives both levels, 1 only the
// inner one. Leaving a scope takes its entry off again.
TEST_F(KezDebugTest, CallStackOfTheCallingThreadOnly)
{
    EXPECT_EQ(KezDebug::GetCallStackText(0), L"");
    std::wstring inside, twoLevels, otherThread;
    {
        KEZ_FUNCTION_TRACE(L"CTest::Outer");
        {
            KEZ_FUNCTION_TRACE(L"CTest::Inner");
            inside = KezDebug::GetCallStackText(0);
            twoLevels = KezDebug::GetCallStackText(1);
            // Runs while both outer traces are still active, so their absence from otherThread
            // shows that each thread has its own stack. The join comes before otherThread is read,
            // so two threads do not touch it at once.
            std::thread([&] {
                KEZ_FUNCTION_TRACE(L"CWorker::Run");
                otherThread = KezDebug::GetCallStackText(-1);
            }).join();
        }
    }
    // Line numbers are matched by a pattern because they shift when this file is edited.
    EXPECT_THAT(U8(inside), MatchesRegex("    0 - CTest::Inner in KezDebugTest\\.cpp\\([0-9]+\\)\n"
                                         "    1 - CTest::Outer in KezDebugTest\\.cpp\\([0-9]+\\)\n"));
    EXPECT_THAT(U8(twoLevels), MatchesRegex("    0 - CTest::Inner in KezDebugTest\\.cpp\\([0-9]+\\)\n"));
    EXPECT_THAT(U8(otherThread), MatchesRegex("    0 - CWorker::Run in KezDebugTest\\.cpp\\([0-9]+\\)\n"));
    EXPECT_EQ(KezDebug::GetCallStackText(0), L"");
}

// Shows that traces pushed and popped by several threads at once neither get lost nor land on
// another thread's stack.
TEST_F(KezDebugTest, ManyThreadsTraceAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::atomic<int> wrongStacks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                KEZ_FUNCTION_TRACE(L"CWorker::Outer");
                {
                    KEZ_FUNCTION_TRACE(L"CWorker::Inner");
                    // Reads the text only in every 500th round, 10 times in each thread, so most
                    // of the time goes into pushing and popping. At this point Outer must be entry
                    // 1, directly below Inner.
                    if (i % 500 == 0 &&
                        KezDebug::GetCallStackText(0).find(L"    1 - CWorker::Outer") == std::wstring::npos)
                        ++wrongStacks;
                }
            }
            // After the last round the stack must be empty, so a pop missed on the way shows here.
            if (!KezDebug::GetCallStackText(0).empty())
                ++wrongStacks;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrongStacks, 0);
}

// Follows one fatal report to the end. The recorder only notes the request to close the main
// window, so the call returns and the test can look at the results.
TEST_F(KezDebugTest, FatalReportThreeCallsDeep)
{
    Outer(L"", false);

    ASSERT_EQ(Recorder().GetReportCount(), 1u);
    const SRecordedReport record = Recorder().GetLastReport();
    EXPECT_EQ(record.report.header, L"Failed Assertion at Check.cpp(77)");
    // The message is empty but not null, which gives the blank line between the header and the
    // stack.
    EXPECT_THAT(U8(record.report.fullText), MatchesRegex("Failed Assertion at Check\\.cpp\\(77\\)\n"
                                                         "\n"
                                                         "    0 - CTraced::Inner in KezDebugTest\\.cpp\\([0-9]+\\)\n"
                                                         "    1 - CTraced::Middle in KezDebugTest\\.cpp\\([0-9]+\\)\n"
                                                         "    2 - CTraced::Outer in KezDebugTest\\.cpp\\([0-9]+\\)\n"));
    EXPECT_EQ(record.report.caption, L"Kez QZ Manager - Failed Assertion");
    EXPECT_FALSE(record.report.continuable);
    // A fatal report waits for the user, unlike the warning in
    // ContinuableReportWarnsWithoutWaiting. The box shows the full text, the same that
    // GetLastReportText keeps.
    ASSERT_EQ(record.boxes.size(), 1u);
    EXPECT_EQ(record.boxes[0].text, record.report.fullText);
    EXPECT_EQ(record.boxes[0].caption, record.report.caption);
    EXPECT_EQ(record.boxes[0].type, kFatalBox);
    EXPECT_FALSE(record.boxes[0].nonBlocking);

    EXPECT_TRUE(Recorder().IsFatalErrorReported());
    EXPECT_TRUE(Recorder().IsAbortHookCalled());
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 1);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 1);
    EXPECT_EQ(KezDebug::GetLastReportText(), record.report.fullText);

    // Once a fatal error was reported nothing more is pushed.
    {
        KEZ_FUNCTION_TRACE(L"CTest::AfterFatal");
        EXPECT_EQ(KezDebug::GetCallStackText(0), L"");
    }
}

// Null means no message and adds no line, while an empty message adds an empty one; hasMessage
// keeps the two apart. No trace is active here, so no stack follows.
TEST_F(KezDebugTest, MessageLines)
{
    struct Case
    {
        const wchar_t* message;
        std::wstring fullText;
    };
    const std::vector<Case> cases = {
        {nullptr, L"Invalid result at Check.cpp(77)\n"},
        {L"", L"Invalid result at Check.cpp(77)\n\n"},
        {L"row 4 has no id", L"Invalid result at Check.cpp(77)\nrow 4 has no id\n"},
    };
    // The reports are continuable, so they can follow one another without marking the application
    // as fatal.
    for (const Case& c : cases) {
        Check(c.message, true, 1, KezDebug::eInvalidResult);
        const SRecordedReport record = Recorder().GetLastReport();
        EXPECT_EQ(record.report.fullText, c.fullText);
        EXPECT_EQ(record.report.hasMessage, c.message != nullptr);
    }
}

// Both reports are recorded, and the latest still has a box, as nothing is asked once and
// remembered. Neither the hook nor the closing of the window is reached, so the program goes on.
TEST_F(KezDebugTest, ContinuableReportWarnsWithoutWaiting)
{
    KEZ_FUNCTION_TRACE(L"CTest::Continuable");
    KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
    KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);

    ASSERT_EQ(Recorder().GetReportCount(), 2u);
    const SRecordedReport record = Recorder().GetLastReport();
    EXPECT_THAT(U8(record.report.locationText), MatchesRegex("KezDebugTest\\.cpp\\([0-9]+\\)"));
    ASSERT_EQ(record.boxes.size(), 1u);
    EXPECT_TRUE(record.boxes[0].nonBlocking);
    EXPECT_EQ(record.boxes[0].type, 48u);
    EXPECT_EQ(record.boxes[0].caption, L"Kez QZ Manager - Out of memory");

    EXPECT_FALSE(Recorder().IsFatalErrorReported());
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 0);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 0);
    // Tracing goes on.
    EXPECT_THAT(U8(KezDebug::GetCallStackText(0)), HasSubstr("CTest::Continuable"));
}

// Sends 50 reports more than the recorder keeps, numbered from 0. The first 50 must drop out, so
// the oldest one left is 50 and the newest is the cap plus 49.
TEST_F(KezDebugTest, TheRecorderKeepsOnlyTheLatestReports)
{
    constexpr std::size_t kCap = CRecordingErrorReportUi::kMaxKeptReports;
    // The message is a temporary that is gone after each call, so the recorder needs a copy of its
    // own for the comparisons below to hold.
    for (std::size_t i = 0; i < kCap + 50; ++i)
        Check(std::to_wstring(i).c_str(), true);

    // Counts the reports kept, not those ever made.
    ASSERT_EQ(Recorder().GetReportCount(), kCap);
    const std::vector<SRecordedReport> kept = Recorder().GetReports();
    ASSERT_EQ(kept.size(), kCap);
    EXPECT_EQ(kept.front().report.message, L"50");
    EXPECT_EQ(kept.back().report.message, std::to_wstring(kCap + 49));
    EXPECT_EQ(kept.back().boxes.size(), 1u);
    EXPECT_EQ(Recorder().GetLastReport().report.message, std::to_wstring(kCap + 49));
}

// While one report is handled, further ones are dropped, whether they come from the box, from
// another thread or from the closing of the window.
TEST_F(KezDebugTest, ReportsDuringAReportAreDropped)
{
    std::atomic<int> nested{0};
    Recorder().SetOnMessageBox([&](const KezDebug::SErrorReport&) {
        // If nested reports were not dropped, each could open a box and come back here. This
        // return ends that recursion, and the check on nested then fails instead of the test
        // running on.
        if (nested++ > 0)
            return;
        Check(L"same thread, inside the box", false);
        // The join holds the box until the other thread is done. A report that waited for the
        // first one to finish, instead of being dropped, would hang here.
        std::thread([] { Check(L"other thread", false); }).join();
    });
    Recorder().SetOnCloseMainWindow([] { Check(L"inside the close", false); });

    Check(L"first", false);

    ASSERT_EQ(Recorder().GetReportCount(), 1u);
    EXPECT_EQ(Recorder().GetLastReport().report.message, L"first");
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 1);
}

// Without an application there is nothing to mark and no hook to run, but the main window is still
// asked to close, once for each report.
TEST_F(KezDebugTest, WithoutApplicationNoFlagsAndNoHook)
{
    Recorder().SetHasApplication(false);
    Check(L"", false);
    Check(L"", false); // no flag, so not the end of the process
    EXPECT_EQ(Recorder().GetReportCount(), 2u);
    EXPECT_FALSE(Recorder().IsFatalErrorReported());
    EXPECT_FALSE(Recorder().IsAbortHookCalled());
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 0);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 2);
}

// Retry lets the program go on, so neither the hook nor the close is called. The second report is
// recorded but opens no box: the remembered Retry counts, and the Cancel set in between has no
// effect.
TEST_F(KezDebugTest, AskOnceRetryGoesOnAndIsRemembered)
{
    Recorder().SetAnswer(IDRETRY);
    Check(L"", true, 0);
    Recorder().SetAnswer(IDCANCEL); // never asked again
    Check(L"", true, 0);

    const auto reports = Recorder().GetReports();
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_EQ(reports[0].boxes.size(), 1u);
    EXPECT_EQ(reports[0].boxes[0].type, kAskOnceBox);
    EXPECT_EQ(reports[0].boxes[0].answer, IDRETRY);
    EXPECT_TRUE(reports[1].boxes.empty());
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 0);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 0);
    EXPECT_FALSE(Recorder().IsFatalErrorReported());
}

// Retry skips the hook and the close, but not the fatal mark. The first death test shows what
// follows: the next report ends the process.
TEST_F(KezDebugTest, AskOnceRetryOfAFatalCheckStillMarksTheApplication)
{
    Recorder().SetAnswer(IDRETRY);
    Check(L"", false, 0);
    EXPECT_TRUE(Recorder().IsFatalErrorReported());
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 0);
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 0);
}

// Cancel overrides continuable: both reports ask the window to close, the second by the remembered
// answer and without a box. The mark stays unset because it depends on continuable and not on the
// answer.
TEST_F(KezDebugTest, AskOnceCancelIsFatalEveryTime)
{
    // Cancel is the default button of the ask-once box.
    Check(L"", true, 0);
    Check(L"", true, 0);
    const auto reports = Recorder().GetReports();
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_EQ(reports[0].boxes.size(), 1u);
    EXPECT_EQ(reports[0].boxes[0].answer, IDCANCEL);
    EXPECT_TRUE(reports[1].boxes.empty());
    EXPECT_EQ(Recorder().GetCloseMainWindowCalls(), 2);
    // The hook runs once, although neither report set the fatal flag.
    EXPECT_EQ(Recorder().GetAbortHookCalls(), 1);
    EXPECT_FALSE(Recorder().IsFatalErrorReported());
}

// Shutdown can come while a trace is still active, so neither the late pop nor later pushes and
// reports may depend on the old tables.
TEST_F(KezDebugTest, ShutdownReleasesTheTables)
{
    // Made with new so that its end can be placed after Shutdown by hand.
    auto* leftOver = new CVFunctionTrace(L"CTest::NeverUnwound", L"T.cpp", 1);
    EXPECT_THAT(U8(KezDebug::GetCallStackText(0)), HasSubstr("CTest::NeverUnwound"));
    KezDebug::Shutdown();
    EXPECT_EQ(KezDebug::GetCallStackText(0), L"");
    delete leftOver; // a pop without table does nothing
    {
        KEZ_FUNCTION_TRACE(L"CTest::Fresh");
        // A new table is started on demand, and the numbering begins at 0 with nothing left of the
        // old entry.
        EXPECT_THAT(U8(KezDebug::GetCallStackText(0)), MatchesRegex("    0 - CTest::Fresh in .*\n"));
    }
    Check(L"after shutdown", true);
    EXPECT_EQ(Recorder().GetReportCount(), 1u);
}

namespace {

// The error_code lets a missing folder count as empty instead of throwing. The order of a
// directory listing is unspecified, so a caller that needs one has to sort.
std::vector<fs::path> CrashReports(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    return files;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST_F(KezDebugTest, CrashReportIsAPrivateTextFile)
{
    const fs::path folder = KezSingles::GetCrashReportFolder();
    ASSERT_FALSE(folder.empty());
    // Earlier reports would spoil the count of two at the end and could already hold the names
    // expected here.
    for (const fs::path& old : CrashReports(folder))
        fs::remove(old);

    std::string first, second;
    // The clock may move to the next second during the test, so the name is compared with each
    // second from before to after.
    const std::time_t before = std::time(nullptr);
    {
        KEZ_FUNCTION_TRACE(L"CTest::Crashing");
        first = KezDebug::WriteCrashReport();
        second = KezDebug::WriteCrashReport();
    }
    const std::time_t after = std::time(nullptr);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second); // a name taken in the same second gets a number
    EXPECT_EQ(fs::path(first).parent_path(), folder);

    // The name carries the UTC time, day first.
    bool matched = false;
    // For 2024-03-05 14:07:09 UTC the name is Kez QZ Manager_05_03_2024_14_07_09.txt.
    for (std::time_t t = before; t <= after && !matched; ++t) {
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        char name[64];
        std::strftime(name, sizeof name, "Kez QZ Manager_%d_%m_%Y_%H_%M_%S.txt", &utc);
        matched = fs::path(first).filename() == name;
    }
    EXPECT_TRUE(matched) << first;

    // The keyword struct is needed, since stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // Only the owner may read the file or enter the folder. The mask takes off the file type bits
    // before the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string text = ReadAll(first);
    EXPECT_THAT(text, HasSubstr("Process id: " + std::to_string(::getpid())));
    EXPECT_THAT(text, HasSubstr("CTest::Crashing in KezDebugTest.cpp"));
    EXPECT_THAT(text, HasSubstr("Backtrace of the reporting thread:"));
    EXPECT_THAT(text, HasSubstr("Memory map:"));
    EXPECT_EQ(CrashReports(folder).size(), 2u);
}

// A report that ends the console leaves the crash report behind; a warning does not.
TEST_F(KezDebugTest, AFatalReportLeavesTheCrashReport)
{
    const fs::path folder = KezSingles::GetCrashReportFolder();
    ASSERT_FALSE(folder.empty());
    const struct
    {
        const char* name;
        bool continuable;
        bool hasApplication;
        std::size_t written;
    } cases[] = {
        {"warning", true, true, 0},
        {"fatal", false, true, 1},
        {"fatal without an application", false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder, so what is found afterwards was written by this
        // case.
        for (const fs::path& old : CrashReports(folder))
            fs::remove(old);
        // The fatal case marks the application. With the mark still set, the next case would push
        // no trace for the stack text and could end the process.
        Recorder().Reset();
        Recorder().SetEcho(false);
        Recorder().SetHasApplication(c.hasApplication);
        {
            KEZ_FUNCTION_TRACE(L"CTest::Importing");
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such file type.", c.continuable);
        }
        const std::vector<fs::path> written = CrashReports(folder);
        ASSERT_EQ(written.size(), c.written);
        if (c.written != 0) {
            // Location, message and stack are all in the file, so it explains the failure without
            // the box.
            const std::string text = ReadAll(written.front());
            EXPECT_THAT(text, HasSubstr("Invalid case value at KezDebugTest.cpp("));
            EXPECT_THAT(text, HasSubstr("No such file type."));
            EXPECT_THAT(text, HasSubstr("CTest::Importing in KezDebugTest.cpp"));
        }
        for (const fs::path& made : written)
            fs::remove(made);
    }
}

TEST_F(KezDebugTest, AnEndedThreadKeepsItsStackUntilShutdown)
{
    // The trace is never destroyed, as on a thread ended without unwinding; it lives in
    // static storage so the leak checker has nothing to report.
    alignas(CVFunctionTrace) static unsigned char storage[sizeof(CVFunctionTrace)];
    // The constructor runs on the worker and the destructor never does, so the entry stays on the
    // stack of a thread that has ended.
    std::thread([] { new (storage) CVFunctionTrace(L"CWorker::Leaked", L"W.cpp", 3); }).join();
    // Called from the main thread, so the report has to cover the stacks of other threads, even of
    // one that has ended.
    const std::string before = KezDebug::WriteCrashReport();
    ASSERT_FALSE(before.empty());
    EXPECT_THAT(ReadAll(before), HasSubstr("    0 - CWorker::Leaked in W.cpp(3)"));

    KezDebug::Shutdown(); // frees the entry with the table
    const std::string after = KezDebug::WriteCrashReport();
    ASSERT_FALSE(after.empty());
    EXPECT_THAT(ReadAll(after), Not(HasSubstr("CWorker::Leaked")));
}

// The names are taken by links before the report is written. WriteCrashReport must treat such a
// name as used, go on to the one ending in _1 and leave the file behind the links unchanged.
TEST_F(KezDebugTest, CrashReportDoesNotFollowAPlantedLink)
{
    const fs::path folder = KezSingles::GetCrashReportFolder();
    const fs::path victim = kez::test::TestEnvironment::MakeTempDir("victim") / "victim.txt";
    std::ofstream(victim) << "keep";
    Recorder().SetHasApplication(false); // base name "CrashDump"
    const std::time_t now = std::time(nullptr);
    // Covers this second and the next two, in case the clock moves on before the report is
    // written.
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        char name[64];
        std::strftime(name, sizeof name, "CrashDump_%d_%m_%Y_%H_%M_%S.txt", &utc);
        fs::create_symlink(victim, folder / name);
    }
    const std::string written = KezDebug::WriteCrashReport();
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(fs::is_symlink(written));
    EXPECT_THAT(fs::path(written).filename().string(), MatchesRegex("CrashDump_.*_1\\.txt"));
    EXPECT_EQ(ReadAll(victim), "keep");
}

using KezDebugDeathTest = KezDebugTest;

// After the Retry the application is marked, so the second report runs the abort hook, prints the
// last message with its own details and exits with 1. EXPECT_EXIT runs the block in a child
// process and matches the pattern against its stderr, which is why the echo is on.
TEST_F(KezDebugDeathTest, ReportAfterAFatalRetryShowsTheLastMessageAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            Recorder().SetEcho(true);
            Recorder().SetOnAbort([] { std::fprintf(stderr, "abort hook ran\n"); });
            Recorder().SetAnswer(IDRETRY);
            Check(L"first", false, 0); // goes on, but the application is marked
            Check(L"second", false);
        },
        ::testing::ExitedWithCode(1),
        "abort hook ran\nLast Message before abortion!: We have to abort now!\nPlease take again a look at "
        "the assert-details:\n\nFailed Assertion at Check.cpp\\(77\\)\nsecond");
}

// The first report runs the hook but leaves the process alive, as the recorder closes nothing. The
// second must only write its crash report and exit with 1. The unwanted steps have exit codes of
// their own, 42 for another box and 43 for another hook call, so a failure tells which one
// happened.
TEST_F(KezDebugDeathTest, ReportAfterTheAbortHookWritesTheCrashReportAndExitsWithOne)
{
    // In the threadsafe style googletest starts the test program anew for the child, and this code
    // runs there a second time. The variable is inherited, so the child writes to the folder that
    // the parent looks into.
    if (!std::getenv("KEZ_TEST_CRASH_CACHE"))
        ::setenv("KEZ_TEST_CRASH_CACHE", kez::test::TestEnvironment::MakeTempDir("crash-cache").c_str(), 1);
    const fs::path cache = std::getenv("KEZ_TEST_CRASH_CACHE");
    EXPECT_EXIT(
        {
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            Check(L"first", false);
            // No further box: the hook has run, so the next report only leaves the crash report.
            Recorder().SetOnMessageBox([](const KezDebug::SErrorReport&) { std::_Exit(42); });
            Recorder().SetOnAbort([] { std::_Exit(43); });
            Check(L"second", false);
        },
        ::testing::ExitedWithCode(1), "");
    // One report of each fatal report.
    const auto reports = CrashReports(cache / "kez-qz-manager" / "crash");
    // The files outlive the child, so the parent can count them.
    ASSERT_EQ(reports.size(), 2u);
    std::vector<std::string> texts = {ReadAll(reports[0]), ReadAll(reports[1])};
    // Moves the text with first to the front, as the listing has no fixed order and both files may
    // be from the same second.
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return a.find("Check.cpp(77)\nfirst") != std::string::npos &&
               b.find("Check.cpp(77)\nfirst") == std::string::npos;
    });
    EXPECT_THAT(texts[0], HasSubstr("Failed Assertion at Check.cpp(77)\nfirst"));
    EXPECT_THAT(texts[1], HasSubstr("Failed Assertion at Check.cpp(77)\nsecond"));
}

// With no main window to close, the report ends the process itself with code 3, even from a worker
// thread. If Check returned, the join would finish and the test would fail because the block did
// not exit.
TEST_F(KezDebugDeathTest, FatalReportWithoutMainWindowExitsWithThree)
{
    EXPECT_EXIT(
        {
            Recorder().SetEcho(true);
            Recorder().SetHasMainWindow(false);
            std::thread([] { Check(L"on a worker", false); }).join();
        },
        ::testing::ExitedWithCode(3), "Kez QZ Manager - Failed Assertion: Failed Assertion at Check.cpp\\(77\\)");
}
