#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace kez::test {

// A forked child that runs one step each time the parent asks and answers with the step's
// character. The two processes meet only through two pipes, so a test decides exactly when
// the other process acts (never after a sleep). Fork before the test opens the files the
// child uses, so the child starts with connections of its own.
class SteppedChild
{
public:
    // step(round) runs in the child for the round-th Ask, from 0; the child exits 0 after
    // `rounds` answers, 2 when the parent stops asking first and 3 when an answer cannot be
    // written.
    SteppedChild(int rounds, const std::function<char(int round)>& step)
    {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0)
            return;
        if (::pipe(toParent) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            for (int round = 0; round < rounds; ++round) {
                char go = 0;
                if (::read(toChild[0], &go, 1) != 1)
                    ::_exit(2);
                const char answer = step(round);
                if (::write(toParent[1], &answer, 1) != 1)
                    ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_toChild = toChild[1];
        m_fromChild = toParent[0];
    }
    ~SteppedChild() { Finish(); }
    SteppedChild(const SteppedChild&) = delete;
    SteppedChild& operator=(const SteppedChild&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Lets the child run its next step; its answer, or '\0' when it gave none.
    char Ask()
    {
        const char go = 'g';
        char answer = 0;
        if (m_pid <= 0 || ::write(m_toChild, &go, 1) != 1 || ::read(m_fromChild, &answer, 1) != 1)
            return 0;
        return answer;
    }

    // Waits for the child to end; true when it answered every round and exited 0.
    bool Finish()
    {
        if (m_pid <= 0)
            return false;
        ::close(m_toChild);
        int status = -1;
        const bool waited = ::waitpid(m_pid, &status, 0) == m_pid;
        ::close(m_fromChild);
        m_pid = -1;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
};

} // namespace kez::test
