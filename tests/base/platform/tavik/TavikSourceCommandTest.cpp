/*
 * Runs the server binary's tavik-source command as a child process and checks it from outside:
 * exit status, standard output and the file left on disk. The file is then opened through
 * CTavikSource with the same connection text the command printed, so writer and reader are tested
 * together.
 */
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/tavik/TavikSourceWriter.h"

#include "base/platform/win/Text.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace kez::tavik {
namespace {

struct SRun
{
    int status = -1;
    std::string out;
};

// Arguments go into the shell command as they are, so callers quote paths themselves. Standard
// error is dropped and never reaches out.
SRun RunQzserver(const std::string& arguments)
{
    SRun run;
    const std::string command = std::string("'") + KEZ_QZSERVER_BINARY + "' tavik-source " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, got);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code; a child ended by a signal yields -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(TavikSourceCommand, WritesASourceAndPrintsItsConnectionText)
{
    const auto folder = test::TestEnvironment::MakeTempDir("tavik");
    const auto file = folder / "demo.db";
    // The second round writes the same file with fewer elements, so a count of 3 shows
    // replacement, not addition.
    for (const int elements : {7, 3}) {
        SCOPED_TRACE(elements);
        const SRun run = RunQzserver("'" + file.string() + "' --elements " + std::to_string(elements));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out, win::WideToUtf8(SqliteOdbcConnection(file)) + "\n");
        CTavikSource source;
        std::wstring error;
        ASSERT_EQ(source.Open(SqliteOdbcConnection(file), error), TalmoQZImporterWrapper::eImportReady)
            << win::WideToUtf8(error);
        TalmoQZImporterWrapper::TableList tables;
        ASSERT_TRUE(source.CountTables(false, tables, error));
        EXPECT_EQ(tables[1].second, elements);
    }

    // An existing file that is no source must be refused with status 1 and keep its text.
    const auto other = folder / "notes.txt";
    std::ofstream(other) << "keep me";
    EXPECT_EQ(RunQzserver("'" + other.string() + "'").status, 1);
    std::ifstream in(other);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");

    // Unusable arguments give status 2, apart from the 1 of a refused file.
    EXPECT_EQ(RunQzserver("'" + file.string() + "' --elements -1").status, 2);
    EXPECT_EQ(RunQzserver("").status, 2);
}

} // namespace
} // namespace kez::tavik
