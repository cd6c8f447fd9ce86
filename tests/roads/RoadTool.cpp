/*
 * Starts a program directly, waits for it under a time limit and returns its exit code and both
 * outputs. Input and outputs go through files in a temporary folder, so a child that writes a lot
 * cannot block on a full pipe while this process is only waiting for its end. A failed start or a
 * timeout leaves the exit code at -1 and adds a text to err. The remaining functions write the
 * owner-only input file and shape lists of lines for messages.
 */
#include "roads/RoadTool.h"

#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kez::roads {

namespace {

std::string ReadAll(const std::filesystem::path& file)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    // Keyed by name, so an extra entry replaces the inherited one: "A=1" from this process and
    // "A=2" from the caller leave just "A=2". Text without "=" is its own key.
    std::map<std::string, std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        entries[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& text : extra)
        entries[text.substr(0, text.find('='))] = text;
    std::vector<std::string> list;
    for (auto& [name, text] : entries)
        list.push_back(std::move(text));
    return list;
}

} // namespace

SToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input,
                 const std::vector<std::string>& environment, std::chrono::seconds timeout)
{
    SToolRun run;
    // With no program named, the default result comes back: exit code -1 and both texts empty.
    if (arguments.empty())
        return run;
    const std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("tool-run");
    const std::filesystem::path in = dir / "stdin";
    const std::filesystem::path out = dir / "stdout";
    const std::filesystem::path err = dir / "stderr";
    WritePrivateFile(in, input);

    // posix_spawn takes pointers to writable characters, hence the copy. argv and envp point into
    // words and entries, so these must not change or go away before the spawn.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = Environment(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // argv[0] is taken as a path and PATH is not searched. The error comes back as the return
    // value, not in errno.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + arguments.front();
        return run;
    }
    bool killed = false;
    // A pidfd becomes readable when its process ends, which lets poll wait for the end with a time
    // limit; waitpid has none.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process >= 0) {
        pollfd ended{process, POLLIN, 0};
        const int timeoutMs = static_cast<int>(std::chrono::milliseconds(timeout).count());
        int ready = 0;
        do {
            ready = ::poll(&ended, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        // Zero from poll means that the time ran out with the process still there.
        if (ready == 0) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        ::close(process);
    }
    // Needed after a kill as well: it reaps the child, and once the child has ended its output
    // files can be read.
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // An end by a signal or after the timeout keeps -1, so Ok() is false for both.
    if (reaped == pid && WIFEXITED(status) && !killed)
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    if (killed)
        run.err += "\n(killed: it did not end within " + std::to_string(timeout.count()) + " s)";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return run;
}

std::string Lines(const std::vector<std::string>& lines, std::size_t most)
{
    std::string text;
    // Three lines with most at 2 give the first two and then "... and 1 more".
    for (std::size_t i = 0; i < lines.size() && i < most; ++i)
        text += lines[i] + "\n";
    if (lines.size() > most)
        text += "... and " + std::to_string(lines.size() - most) + " more\n";
    return text;
}

std::string Lines(const std::vector<std::wstring>& lines, std::size_t most)
{
    std::vector<std::string> narrow;
    // Only the lines to be shown are converted. The call below thus gets no more than most lines
    // and adds no count of its own, so the count of the rest is added here from the full list.
    for (std::size_t i = 0; i < lines.size() && i < most; ++i)
        narrow.push_back(kez::utils::ToUtf8(lines[i]));
    std::string text = Lines(narrow, most);
    if (lines.size() > most)
        text += "... and " + std::to_string(lines.size() - most) + " more\n";
    return text;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
    return lines;
}

void WritePrivateFile(const std::filesystem::path& file, const std::string& text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // write may take fewer bytes than offered, so each round goes on where the last one stopped.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace kez::roads
