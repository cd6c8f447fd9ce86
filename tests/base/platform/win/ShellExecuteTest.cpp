/*
 * Checks how a request to open a document turns into a start of xdg-open with a single path
 * argument. The fixture installs a hook that takes the place of the start, records the argument
 * list and answers with a chosen error number. The table test uses it to compare result codes and
 * recorded calls. The last test removes the hook and has a small script started through PATH, to
 * show that the argument arrives unchanged in a real process.
 */
#include "base/platform/win/ShellExecute.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The returned handle is really a number: above 32 means success, and anything else is an error
// code.
INT_PTR Code(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result);
}

class ShellExecuteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("shellexecute");
        std::ofstream(m_dir / "Imported.log") << "x";
        // The name starts like an option and holds spaces, quotes and a command substitution.
        // Passed through a shell it would be split or run; passed as one argument it is just a
        // name.
        std::ofstream(m_dir / "-rf; $(touch boom) 'q'.log") << "x";
        // The hook's answer plays the errno of the start: 0 means started, ENOENT that there is no
        // opener, EACCES that it was refused.
        kez::win::SetShellExecuteHook([this](const std::vector<std::string>& arguments) {
            m_calls.push_back(arguments);
            return m_hookAnswer;
        });
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { kez::win::SetShellExecuteHook(nullptr); }

    fs::path m_dir;
    std::vector<std::vector<std::string>> m_calls;
    int m_hookAnswer = 0;
};

TEST_F(ShellExecuteTest, OpensDocumentsWithTheirAbsolutePathAsOneArgument)
{
    const std::string dir = m_dir.string();
    const std::wstring wdir = m_dir.wstring();
    struct Case
    {
        const char* name;
        const wchar_t* operation;
        std::wstring file;
        const wchar_t* parameters;
        const wchar_t* directory;
        int hookAnswer;
        INT_PTR expected; // 42 stands for any success
        // Empty where the request must be turned down before an opener is started; the hook must
        // then see no call.
        std::optional<std::string> argument;
    };
    // Imported.log is a regular file, so a path that goes on below it has a broken folder part.
    // That is reported as a missing path, not as a missing file.
    const std::wstring sub = wdir + L"/Imported.log/x.log";
    // The directory pointers refer into wdir, which therefore has to outlive the table. In the
    // last two cases the hook is called and fails, so an argument is expected along with an error
    // code.
    const std::vector<Case> cases = {
        {"open, absolute", L"open", wdir + L"/Imported.log", nullptr, nullptr, 0, 42, dir + "/Imported.log"},
        {"default verb", nullptr, wdir + L"/Imported.log", L"", nullptr, 0, 42, dir + "/Imported.log"},
        {"relative below the folder", L"open", L"Imported.log", nullptr, wdir.c_str(), 0, 42, dir + "/Imported.log"},
        {"a name a shell would read", L"open", L"-rf; $(touch boom) 'q'.log", nullptr, wdir.c_str(), 0, 42,
         dir + "/-rf; $(touch boom) 'q'.log"},
        {"another verb", L"edit", wdir + L"/Imported.log", nullptr, nullptr, 0, SE_ERR_NOASSOC, std::nullopt},
        {"parameters", L"open", wdir + L"/Imported.log", L"--help", nullptr, 0, SE_ERR_NOASSOC, std::nullopt},
        {"missing file", L"open", wdir + L"/Missing.log", nullptr, nullptr, 0, ERROR_FILE_NOT_FOUND, std::nullopt},
        {"file on the way", L"open", sub, nullptr, nullptr, 0, ERROR_PATH_NOT_FOUND, std::nullopt},
        {"empty name", L"open", L"", nullptr, nullptr, 0, ERROR_FILE_NOT_FOUND, std::nullopt},
        {"no opener installed", L"open", wdir + L"/Imported.log", nullptr, nullptr, ENOENT, SE_ERR_NOASSOC,
         dir + "/Imported.log"},
        {"opener refused", L"open", wdir + L"/Imported.log", nullptr, nullptr, EACCES, SE_ERR_ACCESSDENIED,
         dir + "/Imported.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture; without this, calls of an earlier case would be counted
        // again.
        m_calls.clear();
        m_hookAnswer = c.hookAnswer;
        const INT_PTR code = Code(ShellExecuteW(nullptr, c.operation, c.file.c_str(), c.parameters, c.directory, 1));
        if (c.expected == 42)
            EXPECT_GT(code, 32);
        else
            EXPECT_EQ(c.expected, code);
        if (c.argument) {
            // This must stop the test on a wrong count, since the next line reads the first call.
            ASSERT_EQ(1u, m_calls.size());
            EXPECT_EQ((std::vector<std::string>{"xdg-open", *c.argument}), m_calls[0]);
        } else {
            EXPECT_TRUE(m_calls.empty());
        }
    }
    EXPECT_FALSE(fs::exists(m_dir / "boom"));
}

// The real start: a stand-in opener found on PATH records its arguments.
TEST_F(ShellExecuteTest, StartsTheOpenerFromThePath)
{
    kez::win::SetShellExecuteHook(nullptr);
    const fs::path bin = m_dir / "bin";
    fs::create_directories(bin);
    const fs::path opener = bin / "xdg-open";
    const fs::path record = m_dir / "opened.txt";
    // The script records its argument count and first argument in a .tmp file and then renames it,
    // so the record appears only when it is complete. It calls mv by its full path because PATH
    // will hold nothing but the script's folder.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".tmp'\n/bin/mv '"
                          << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);

    const char* oldPath = std::getenv("PATH");
    // Copied because changing the variable can invalidate the pointer that getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", bin.c_str(), 1);
    const std::wstring file = m_dir.wstring() + L"/-rf; $(touch boom) 'q'.log";
    const INT_PTR started = Code(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, 1));
    ::setenv("PATH", (m_dir / "empty").c_str(), 1);
    // PATH now names a folder that was never created, so no opener can be found and the code is
    // the one for a missing association.
    const INT_PTR missing = Code(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, 1));
    ::setenv("PATH", saved.c_str(), 1);

    EXPECT_GT(started, 32);
    EXPECT_EQ(SE_ERR_NOASSOC, missing);
    // The opener is a process of its own and may still be running when the call returns. The loop
    // looks every 10 ms and gives up after 20 seconds, in which case the text comparison below
    // fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    // The leading 1 is the argument count: the spaces and quotes in the name did not split it.
    EXPECT_EQ("1\n" + m_dir.string() + "/-rf; $(touch boom) 'q'.log\n", text.str());
    EXPECT_FALSE(fs::exists(m_dir / "boom"));
}

} // namespace
