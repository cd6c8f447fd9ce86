#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kez::test {

// Another program, started from an argument vector (never through a shell), spoken to line by
// line: its standard input and output are ours, its standard error is shared with this process.
// The destructor kills and reaps a process still running, so no test leaves one behind.
class PeerProcess
{
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess()
    {
        CloseInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    // argv[0] is the program's path. extraEnvironment holds "NAME=value" entries that are added
    // to (or replace those of) this process's environment. With errorFile, the peer's standard
    // error goes to that file (made anew) instead of ours.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
               const std::string& errorFile = {})
    {
        if (m_pid > 0 || argv.empty())
            return false;
        // The input is a socket, so that writing to a peer that died fails with EPIPE instead
        // of raising SIGPIPE in this process.
        int input[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
            return false;
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return false;
        }

        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool replaced = false;
            for (const std::string& extra : extraEnvironment)
                replaced = replaced || extra.substr(0, extra.find('=')) == name;
            if (!replaced)
                environment.push_back(text);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = argv;
        std::vector<char*> args;
        for (std::string& text : arguments)
            args.push_back(text.data());
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[1], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[1]);
        ::close(output[1]);
        if (rc != 0) {
            ::close(input[0]);
            ::close(output[0]);
            return false;
        }
        m_pid = pid;
        m_input = input[0];
        m_output = output[0];
        return true;
    }

    pid_t Pid() const noexcept { return m_pid; }
    bool IsRunning() const noexcept { return m_pid > 0; }

    // The line and its '\n'; false when the peer is gone or stopped reading.
    bool WriteLine(const std::string& line)
    {
        if (m_input < 0)
            return false;
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::send(m_input, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The peer then sees the end of its input.
    void CloseInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // The next complete line of the peer's output, without its '\n'. False when none came
    // before the time-out, or the output ended (a last line without '\n' counts as not written).
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            if (m_output < 0)
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd request{m_output, POLLIN, 0};
            const int ready = ::poll(&request, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char chunk[4096];
            const ssize_t n = ::read(m_output, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(m_output);
                m_output = -1;
                continue;
            }
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The peer's answer to one line: the next line it writes within the time-out, "no answer"
    // when none came.
    std::string Ask(const std::string& command, std::chrono::milliseconds timeout)
    {
        std::string answer;
        if (!WriteLine(command) || !ReadLine(answer, timeout))
            return "no answer";
        return answer;
    }

    bool Signal(int signal) const { return m_pid > 0 && ::kill(m_pid, signal) == 0; }

    // Reaps the process: its wait status, or -1 when none runs.
    int Wait()
    {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        pid_t rc = 0;
        do {
            rc = ::waitpid(m_pid, &status, 0);
        } while (rc < 0 && errno == EINTR);
        m_pid = -1;
        return rc < 0 ? -1 : status;
    }

    // Sends SIGKILL and reaps; the process id is free again afterwards.
    int Kill()
    {
        Signal(SIGKILL);
        return Wait();
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffer;
};

// The words of a peer's line, as split by white space.
inline std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace kez::test
