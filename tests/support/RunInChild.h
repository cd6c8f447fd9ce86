#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <source_location>
#include <unistd.h>

namespace kez::test {

// Failed checks of a child process, printed on its standard error for the parent's report.
class ChildChecks
{
public:
    void Check(bool ok, const char* what, int line)
    {
        if (ok)
            return;
        std::fprintf(stderr, "line %d: check failed: %s\n", line, what);
        m_bFailed = true;
    }
    bool Failed() const { return m_bFailed; }

private:
    bool m_bFailed = false;
};

// Runs body in a child process of its own, for cases that change process-wide state (ACE's log,
// reactor, proactor and service configuration). The child ends with _Exit, skipping ACE's
// exit-time teardown, which can deadlock with helper threads that are still starting; an alarm
// ends a child that hangs.
inline void RunInChild(const std::function<void(ChildChecks&)>& body,
                       const std::source_location where = std::source_location::current())
{
    SCOPED_TRACE(::testing::Message() << "child started at " << where.file_name() << ":" << where.line());
    EXPECT_EXIT(
        {
            ::alarm(60);
            ChildChecks checks;
            body(checks);
            std::fflush(stderr);
            std::_Exit(checks.Failed() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace kez::test

#define CHILD_CHECK(checks, condition) (checks).Check((condition), #condition, __LINE__)
