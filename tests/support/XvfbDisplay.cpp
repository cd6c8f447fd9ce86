/*
 * Runs an Xvfb server as a child process and starts clients on it. Start walks the display numbers
 * and passes each free one to TryDisplay, which forks the server and waits on a pipe for its
 * answer; the result decides whether the next number is tried. A positive m_pid means a server is
 * running: TryDisplay sets it only on success, StartClient requires it, and Stop resets it. After
 * a failed start m_why holds the reason.
 */
#include "support/XvfbDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kez::test {

namespace {

// The server's path from PATH, empty when it is not installed.
std::string FindXvfb()
{
    const char* path = std::getenv("PATH");
    // The fallback serves an unset PATH only; one that is set but empty names no folder, so
    // nothing is found.
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Both are made by a server that holds the number, whoever started it.
bool DisplayTaken(int number)
{
    // Takes the error instead of an exception; a path that can't be checked counts as absent, and
    // the server's own start then decides.
    std::error_code ec;
    const std::string n = std::to_string(number);
    return std::filesystem::exists("/tmp/.X" + n + "-lock", ec) || std::filesystem::exists("/tmp/.X11-unix/X" + n, ec);
}

// The last 600 bytes, so the text may begin in the middle of a line; empty when the file can't be
// read.
std::string LastLines(const std::string& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kShown = 600;
    return text.size() > kShown ? text.substr(text.size() - kShown) : text;
}

// Reaps pid within the limit; false when it is still running.
bool ReapWithin(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        // An error other than an interruption means there is no such child left to wait for, which
        // counts as reaped.
        if (rc == pid || (rc < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

bool XvfbDisplay::Installed()
{
    return !FindXvfb().empty();
}

bool XvfbDisplay::Start(int first, int last, std::chrono::milliseconds timeout)
{
    if (m_pid > 0)
        return true;
    const std::string program = FindXvfb();
    if (program.empty()) {
        m_why = "Xvfb is not installed";
        return false;
    }
    // Stands if no number is free; an attempt that fails replaces it with its own reason.
    m_why = "every display from :" + std::to_string(first) + " to :" + std::to_string(last) + " is taken";
    for (int number = first; number <= last; ++number) {
        if (DisplayTaken(number))
            continue;
        // The time-out applies to each attempt, not to the whole search. On 0 the loop goes on to
        // the next number; a negative result ends it.
        const int rc = TryDisplay(program, number, timeout);
        if (rc > 0)
            return true;
        if (rc < 0)
            return false;
    }
    return false;
}

int XvfbDisplay::TryDisplay(const std::string& program, int number, std::chrono::milliseconds timeout)
{
    // The server writes its display number to this pipe once it accepts clients, and the pipe
    // ends without one when it gives up (another server took the number meanwhile).
    int ready[2];
    // Close-on-exec keeps the ends out of other programs this process starts; a write end held
    // there would hide the server's end from the reader.
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        m_why = "no pipe for the display's start";
        return -1;
    }
    // mkstemp fills in the XXXXXX in place, so logPath then names the real file.
    std::string logPath = (std::filesystem::temp_directory_path() / "xvfb-XXXXXX").string();
    const int log = ::mkstemp(logPath.data());
    if (log < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        m_why = "no log file for the display";
        return -1;
    }

    // Everything the child uses is made before the fork: it only calls async-signal-safe
    // functions before exec.
    std::vector<std::string> arguments = {
        program,      ":" + std::to_string(number), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
        "-displayfd", std::to_string(ready[1])};
    // Points into the strings of arguments, which must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before the fork for the child to compare: if the parent died before prctl took effect,
    // no death signal would come, so the child exits by itself.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(126);
        ::setpgid(0, 0);
        // The child now has its own process group, so a Ctrl-C at the terminal doesn't reach it.
        // Its output goes to the log, and the pipe's write end loses close-on-exec because the
        // server needs it under the number given to -displayfd.
        if (devNull >= 0)
            ::dup2(devNull, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::fcntl(ready[1], F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent's copy of the write end has to go as well, or the read below would never see the
    // pipe end when the server exits.
    if (devNull >= 0)
        ::close(devNull);
    ::close(log);
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        std::filesystem::remove(logPath);
        m_why = "cannot start Xvfb";
        return -1;
    }

    std::string answer;
    bool ended = false;
    // A fixed point in time, so interrupted or partial reads don't extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (answer.find('\n') == std::string::npos && !ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd request{ready[0], POLLIN, 0};
        const int polled = ::poll(&request, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char chunk[32];
        const ssize_t n = ::read(ready[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of the pipe or a read error. Output beyond the first 64 bytes or so is read but
        // dropped, which bounds the answer.
        if (n <= 0)
            ended = true;
        else if (answer.size() < 64)
            answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(ready[0]);

    // Only a full line with the requested number counts: "90\n" for display 90. The log can be
    // removed at once, as the server keeps writing through its open descriptors.
    if (answer.find('\n') != std::string::npos && std::atoi(answer.c_str()) == number) {
        std::filesystem::remove(logPath);
        m_pid = pid;
        m_number = number;
        m_why.clear();
        return 1;
    }
    const std::string output = LastLines(logPath);
    std::filesystem::remove(logPath);
    // The pipe is still open, so the server may be running; it is killed and reaped here, since
    // m_pid was not set and Stop would not find it.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ReapWithin(pid, std::chrono::seconds(5));
        m_why = "Xvfb on :" + std::to_string(number) + " did not start in time: " + output;
        return -1;
    }
    // The server closed the pipe without the expected answer; 0 lets Start try the next number.
    ReapWithin(pid, std::chrono::seconds(5));
    m_why = "Xvfb on :" + std::to_string(number) + " ended: " + output;
    return 0;
}

// Useful only while a server runs; without one DISPLAY would be ":-1".
std::vector<std::string> XvfbDisplay::ClientEnvironment() const
{
    return {"DISPLAY=" + Name(), "QT_QPA_PLATFORM=xcb"};
}

bool XvfbDisplay::StartClient(PeerProcess& client, const std::vector<std::string>& argv,
                              const std::vector<std::string>& extraEnvironment) const
{
    if (m_pid <= 0)
        return false;
    std::vector<std::string> environment = extraEnvironment;
    for (const std::string& entry : ClientEnvironment()) {
        // Keeps the "=", so that "DISPLAY=" doesn't match a longer name. An entry of the caller's
        // wins: with QT_QPA_PLATFORM=offscreen given, only DISPLAY is added.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool given = false;
        for (const std::string& extra : extraEnvironment)
            given = given || extra.rfind(name, 0) == 0;
        if (!given)
            environment.push_back(entry);
    }
    return client.Start(argv, environment);
}

// SIGTERM leaves the server five seconds to end on its own before SIGKILL. Resetting m_pid makes a
// second call, such as the destructor's, do nothing, so no signal goes to a process that got the
// number later.
void XvfbDisplay::Stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!ReapWithin(m_pid, std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        ReapWithin(m_pid, std::chrono::seconds(5));
    }
    m_pid = -1;
    m_number = -1;
}

} // namespace kez::test
