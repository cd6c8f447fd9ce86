#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "support/PeerProcess.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace kez::actionlog::test {
namespace {

using namespace std::chrono_literals;

// What the run process reported: its lines that start with "= ", by key, and everything
// else it printed, for the failure message.
struct SRunReport
{
    std::string root;
    std::vector<CUUID> files;
    std::string log;
    std::uint64_t processed = 0;
    std::string output;
};

// Reads report lines until one with the key comes; its value, or false when the process
// stopped reporting first.
bool ReadUntil(kez::test::PeerProcess& child, SRunReport& report, const std::string& key, std::string& value)
{
    std::string line;
    while (child.ReadLine(line, 30s)) {
        if (line.rfind("= ", 0) != 0) {
            report.output += line + "\n";
            continue;
        }
        const std::size_t space = line.find(' ', 2);
        const std::string found = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
        value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (found == "file")
            report.files.emplace_back(value.c_str());
        if (found == key)
            return true;
    }
    return false;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size())
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The naming root of another process's servers while it lives.
class ScopedNamingRoot
{
public:
    explicit ScopedNamingRoot(const std::string& root)
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previous = previous ? previous : "";
        ::setenv("KEZ_NAMING_ROOT", root.c_str(), 1);
    }
    ~ScopedNamingRoot() { ::setenv("KEZ_NAMING_ROOT", m_previous.c_str(), 1); }
    ScopedNamingRoot(const ScopedNamingRoot&) = delete;
    ScopedNamingRoot& operator=(const ScopedNamingRoot&) = delete;

private:
    std::string m_previous;
};

// Starts the run process, lets it report that reportAfter entries are finished and kills it.
void RunAndKill(const std::string& request, SRunReport& report)
{
    kez::test::PeerProcess child;
    ASSERT_TRUE(child.Start({KEZ_ACTIONLOG_RUN_CHILD}));
    ASSERT_TRUE(child.WriteLine(request));
    std::string value;
    ASSERT_TRUE(ReadUntil(child, report, "root", report.root)) << report.output;
    ASSERT_TRUE(ReadUntil(child, report, "log", report.log)) << report.output;
    ASSERT_TRUE(ReadUntil(child, report, "processed", value)) << report.output;
    const int status = child.Kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    report.processed = std::stoull(value);
}

// The file is private and every line whole, with a field for every column; the items of the
// entry lines, each named once.
void ReadLogFile(const std::string& path, const std::string& success, std::set<CUUID>& logged)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines = Split(text, "\r\n");
    lines.pop_back();
    const std::vector<std::string> header = Split(lines[0], "\t");
    EXPECT_EQ(header.front(), "Date");
    EXPECT_EQ(header.back(), "");
    const auto column = [&](const std::string& title) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), title) - header.begin());
    };
    const std::size_t uuidColumn = column("UUID");
    const std::size_t infoColumn = column("Info");
    ASSERT_LT(std::max(uuidColumn, infoColumn), header.size()) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> fields = Split(lines[i], "\t");
        ASSERT_EQ(fields.size(), header.size());
        EXPECT_EQ(fields.back(), "");
        EXPECT_EQ(fields[infoColumn], success);
        EXPECT_TRUE(logged.insert(CUUID(fields[uuidColumn].c_str())).second);
    }
}

TEST(ActionLogKilledRun, TheLogNamesOnlyItemsTheServerHasDoneInWholeLines)
{
    struct Case
    {
        const char* worker;
        std::size_t files;
        std::uint64_t reportAfter;
        const char* success;
        // Whether the server shows the item done, from its object when it has one.
        bool (*done)(const kez::engine::ObjectRecord* object);
    };
    const Case cases[] = {
        {"check-out", 200, 100, "Checked out successfully!",
         [](const kez::engine::ObjectRecord* object) { return object && object->checkedOutBy != 0; }},
        {"delete", 200, 30, "File deleted successfully",
         [](const kez::engine::ObjectRecord* object) { return object == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worker);
        SRunReport report;
        ASSERT_NO_FATAL_FAILURE(RunAndKill(
            std::string(c.worker) + " " + std::to_string(c.files) + " " + std::to_string(c.reportAfter), report));
        ASSERT_EQ(report.files.size(), c.files) << report.output;
        EXPECT_GE(report.processed, c.reportAfter);
        std::set<CUUID> logged;
        ASSERT_NO_FATAL_FAILURE(ReadLogFile(report.log, c.success, logged));
        // Everything counted as finished before the kill has its line.
        EXPECT_GE(logged.size(), report.processed);

        // The server is sound and has done every logged item; only the item in progress at
        // the kill may be done without its line.
        ScopedNamingRoot root(report.root);
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error))
            << error.GetText();
        kez::engine::SessionId session = 0;
        kez::engine::SessionOpenRequest request;
        request.appName = "kill check";
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->OpenSession(request, session, error) &&
                    engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error))
            << error.GetText();
        std::vector<std::string> faults;
        EXPECT_TRUE(engine->CheckIntegrity(session, faults, error)) << error.GetText();
        EXPECT_EQ(faults, std::vector<std::string>{});
        std::set<CUUID> done;
        for (const CUUID& file : report.files) {
            kez::engine::ObjectRecord object;
            if (c.done(engine->GetObject(session, file, CUUID(), object, error) ? &object : nullptr))
                done.insert(file);
        }
        for (const CUUID& file : logged)
            EXPECT_EQ(done.count(file), 1u) << file.ToString() << " is logged but not done";
        EXPECT_LE(done.size(), logged.size() + 1) << logged.size() << " logged";
        EXPECT_LT(done.size(), report.files.size());
        engine->CloseSession(session, true);
    }
}

} // namespace
} // namespace kez::actionlog::test
