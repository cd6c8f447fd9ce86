/*
 * Checks the static helpers of the monitor details dialog, which need neither a window nor a
 * server: building a function's row, the rights check, the size conversion, and reading function
 * names. The names go through two steps: LoadFunctionNames() reads a file and reports failures,
 * while ParseFunctionNames() turns text into a table from id to name. The table tests go through
 * lists of cases, and the file tests work in a folder of their own and count the recorded error
 * reports.
 */
#include "gui/monitor/details/MonitorDetailsDialog.h"

#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using FunctionNames = CMonitorDetailsDialog::FunctionNames;

struct FunctionRowCase
{
    const char* what;
    CVDBAdmin::FUNCTION_COUNTER entry; // id, tCalls, cCalls, tReturns, cReturns
    // The exceptions of all functions together, by which the relative percentage is divided.
    int exceptionsTotal;
    std::uint32_t currentExceptions;
    std::uint32_t totalExceptions;
    double totalPercent;
    double relativePercent;
};

// Exceptions are calls minus returns, in unsigned 32-bit arithmetic. In the second case 10 - 9 = 1
// exception is 10% of the 10 calls and 25% of the 4 exceptions overall. A divisor of 0 gives 0%.
// With more returns than calls, 10 - 12 wraps to 0xFFFFFFFE in the count column, while the
// percentages use the signed difference: -2 of 10 is -20%, and -2 of 4 is -50%.
TEST(MonitorDetailsFunctionRowTest, ValuesOfOneEntry)
{
    const FunctionRowCase cases[] = {
        {"no total calls", {7, 0, 0, 0, 0}, 5, 0, 0, 0.0, 0.0},
        {"one of ten calls without return", {9, 10, 4, 9, 4}, 4, 0, 1, 10.0, 25.0},
        {"no exceptions on the server", {12, 10, 4, 9, 4}, 0, 0, 1, 10.0, 0.0},
        {"more returns than calls", {13, 10, 1, 12, 2}, 4, 0xFFFFFFFFu, 0xFFFFFFFEu, -20.0, -50.0},
        {"counters past the signed range", {14, 0x80000000u, 0, 0, 0}, 0, 0, 0x80000000u, 100.0, 0.0},
    };
    for (const FunctionRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, because the lookup adds entries to it.
        FunctionNames names{{9, L"OpenFile"}};
        // The caller owns the new row, so it is held in a smart pointer here, where no list takes
        // it over.
        std::unique_ptr<CRowKezDbFunction> row(
            CMonitorDetailsDialog::CreateFunctionRow(c.entry, c.exceptionsTotal, names));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetFunctionId(), c.entry.id);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColCurrentCalls), c.entry.cCalls);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColCurrentReturns), c.entry.cReturns);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColCurrentExceptions), c.currentExceptions);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalCalls), c.entry.tCalls);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalReturns), c.entry.tReturns);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalExceptions), c.totalExceptions);
        EXPECT_DOUBLE_EQ(row->GetTotalExceptionPercentage(), c.totalPercent);
        EXPECT_DOUBLE_EQ(row->GetColumn<double>(CRowKezDbFunction::eColRelativeExceptionsPercent), c.relativePercent);
        // An id without a name gives an empty text, not an error.
        EXPECT_EQ(row->GetName(), c.entry.id == 9 ? L"OpenFile" : L"");
        EXPECT_TRUE(names.count(static_cast<int>(c.entry.id))) << "a looked-up id gets an entry";
    }
}

// On a standard server the group alone decides. On a replication server, type 3, the priority must
// also reach 0x800: 0x7FF is refused. A high priority does not help a plain user on either type.
TEST(MonitorDetailsRightsTest, AdministratorsSeeFunctionsAndOnReplicationServersOnlySystemAdministrators)
{
    const struct
    {
        const char* what;
        int group;
        std::uint32_t serverType;
        std::uint32_t priority;
        bool allowed;
    } cases[] = {
        {"administrator on a standard server", 1, 1, 0, true},
        {"plain user", 2, 1, 0x800, false},
        {"administrator on a replication server", 1, 3, 0x7FF, false},
        {"system administrator on a replication server", 1, 3, 0x800, true},
        {"plain user on a replication server", 2, 3, 0x800, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMonitorDetailsDialog::MaySeeFunctions(c.group, c.serverType, c.priority), c.allowed) << c.what;
    // The refusal text depends on the server type, so that it names the role that is needed there.
    EXPECT_EQ(CMonitorDetailsDialog::GetFunctionsRefusedText(1),
              L"You must be logged in as Administrator to see functions summary!");
    EXPECT_EQ(CMonitorDetailsDialog::GetFunctionsRefusedText(3),
              L"You must be logged in as System-Administrator to see functions summary!");
}

// The product needs 64 bits: 0xFFFFFFFE * 1024 does not fit into 32. That value is still an
// ordinary size; only the marker of a failed call gives 0.
TEST(MonitorDetailsTotalSizeTest, KilobytesBecomeBytesAndAFailedCallCountsNothing)
{
    const std::pair<std::uint32_t, std::uint64_t> cases[] = {
        {0, 0}, {3, 3072}, {0xFFFFFFFEu, 0xFFFFFFFEull * 1024}, {CVDBAdmin::kTotalFileSizeFailed, 0}};
    for (const auto& [kilobytes, bytes] : cases)
        EXPECT_EQ(CMonitorDetailsDialog::TotalSizeInBytes(kilobytes), bytes) << kilobytes;
}

struct NamesCase
{
    const char* what;
    std::string text;
    FunctionNames expected;
};

// Each line is an id, a hash and a name. At a line feed the character before it is dropped as the
// carriage return, whatever it is, while a last line without an end keeps all its characters. In
// the case with id 0, the first line gives "Zero", and the second, without a hash, replaces it
// with an empty name.
TEST(MonitorDetailsFunctionNamesTest, LinesOfTheFile)
{
    const NamesCase cases[] = {
        {"CR LF, then a last line without end", "12#OpenFile\r\n13#CloseFile", {{12, L"OpenFile"}, {13, L"CloseFile"}}},
        {"a bare LF loses the name's last character", "12#OpenFile\n", {{12, L"OpenFil"}}},
        {"leading blanks, digits up to the first other character", "  7x#Read\r\n", {{7, L"Read"}}},
        {"no digits and no hash both give id 0", "#Zero\r\nplain line\r\n", {{0, L""}}},
        {"the first hash splits; later ones belong to the name", "5#a#b\r\n", {{5, L"a#b"}}},
        {"a later line replaces an earlier one", "5#First\r\n5#Second\r\n", {{5, L"Second"}}},
        {"an empty text", "", {}},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        FunctionNames names;
        CMonitorDetailsDialog::ParseFunctionNames(c.text, names);
        EXPECT_EQ(names, c.expected);
    }
}

class MonitorDetailsFunctionFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is shared by the whole process, so reports of earlier tests must be cleared
        // before this one counts its own.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        folder = std::filesystem::path(std::getenv("HOME")) / "function-names";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// A missing names file is a normal state and leaves the table empty without a report. A file that
// is there but cannot be read is reported once.
TEST_F(MonitorDetailsFunctionFileTest, MissingFileGivesNoNamesSilentlyAndOtherFailuresAreReported)
{
    FunctionNames names;
    CMonitorDetailsDialog::LoadFunctionNames((folder / "Functions.txt").string(), names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);

    // A folder of that name opens but cannot be read.
    std::filesystem::create_directory(folder / "Functions.txt");
    CMonitorDetailsDialog::LoadFunctionNames((folder / "Functions.txt").string(), names);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);
}

// Binary mode keeps the CR LF pairs as they are, which the parser relies on when it drops the
// character before each line feed.
TEST_F(MonitorDetailsFunctionFileTest, FileIsReadInBinaryModeAndOversizedOnesAreRefused)
{
    const std::filesystem::path path = folder / "Functions.txt";
    std::ofstream(path, std::ios::binary) << "12#OpenFile\r\n13#CloseFile";
    FunctionNames names;
    CMonitorDetailsDialog::LoadFunctionNames(path.string(), names);
    EXPECT_EQ(names, (FunctionNames{{12, L"OpenFile"}, {13, L"CloseFile"}}));

    // Growing the file to one byte over the limit keeps its valid lines at the start, so an empty
    // result shows that the size alone led to the refusal.
    std::filesystem::resize_file(path, CMonitorDetailsDialog::kMaxFunctionNamesFileSize + 1);
    FunctionNames refused;
    CMonitorDetailsDialog::LoadFunctionNames(path.string(), refused);
    EXPECT_TRUE(refused.empty());
    // The one report comes from the refused file, so the successful load before it made none.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

} // namespace
