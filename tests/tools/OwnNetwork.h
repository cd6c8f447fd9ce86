#pragma once

// Runs a case's body in a network namespace of its own whose only interface is loopback, so
// that its broadcasts reach no other host or program.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace kez::test {

inline constexpr int kOwnNetworkSkipped = 77;

// Moves this process into a network namespace of its own (with a user namespace when it may
// not make one otherwise) and brings its loopback interface up.
inline bool EnterOwnNetwork(std::string& problem)
{
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        problem = std::string("no network namespace can be made here: ") + std::strerror(errno);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (!up)
        problem = std::string("the namespace's loopback cannot be brought up: ") + std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return up;
}

// Runs body in a child process in a network namespace of its own; body answers what failed,
// empty when all passed. The case is skipped where no namespace can be made.
inline void RunInOwnNetwork(const std::function<std::string()>& body)
{
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::alarm(120);
        std::string text;
        int code = kOwnNetworkSkipped;
        if (EnterOwnNetwork(text)) {
            text = body();
            code = text.empty() ? 0 : 1;
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(report[1], text.data() + done, text.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        ::_exit(code);
    }
    ::close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kOwnNetworkSkipped)
        GTEST_SKIP() << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

} // namespace kez::test
