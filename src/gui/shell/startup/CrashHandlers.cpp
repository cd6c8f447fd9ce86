#include "gui/shell/startup/CrashHandlers.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/TextConversion.h"

#include <ace/Log_Msg.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kez::shell {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the report writer and the box on a thread whose own stack overflowed.
constexpr std::size_t kAlternateStackBytes = 1024 * 1024;
// The box waits for the user; should the report or the box hang on a lock the crashed
// thread held, the process still ends then.
constexpr unsigned kWatchdogSeconds = 120;

// The thread (kernel id) that reports a crash; 0 while none does.
std::atomic<long> g_reportingThread{0};
static_assert(std::atomic<long>::is_always_lock_free, "the handler needs a lock-free guard");

long CurrentKernelThreadId()
{
    return ::syscall(SYS_gettid);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Async-signal-safe output: write(2) of fixed buffers, numbers formatted by hand.
void RawWrite(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void RawWriteNumber(unsigned long long value, unsigned base)
{
    char digits[32];
    char* end = digits + sizeof digits - 1;
    *end = '\0';
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && p > digits);
    RawWrite(p);
}

// Claims the report for the calling thread. false: another thread reports already, or
// this one faulted while reporting; *nested tells which.
bool ClaimReport(bool* nested)
{
    const long self = CurrentKernelThreadId();
    long expected = 0;
    if (g_reportingThread.compare_exchange_strong(expected, self)) {
        *nested = false;
        return true;
    }
    *nested = expected == self;
    return false;
}

[[noreturn]] void EndAfterReport(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

// Ends the process after kWatchdogSeconds with SIGALRM's default action, whatever the
// program had made of that signal. Async-signal-safe.
void ArmWatchdog()
{
    struct sigaction alarmAction = {};
    alarmAction.sa_handler = SIG_DFL;
    ::sigaction(SIGALRM, &alarmAction, nullptr);
    sigset_t alarmOnly;
    ::sigemptyset(&alarmOnly);
    ::sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(kWatchdogSeconds);
}

// Inside a signal handler only async-signal-safe calls are sound, yet the report writer,
// the log and the box allocate and take locks that the crashed thread may hold. So the
// handler first leaves a record that needs nothing else (a line and a backtrace on
// standard error, written with write(2); backtrace() was called once at installation, so
// it no longer loads its unwinder), then arms an alarm whose default action ends the
// process and only then runs the full report. A fault inside the handler ends the process
// at once (the guard is lock-free), a fault of another thread meanwhile waits for this
// one, and a hang ends when the alarm fires. No fork or exec is involved.
void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    bool nested = false;
    if (!ClaimReport(&nested)) {
        if (nested)
            ::_exit(kFatalSignalExitBase + signal);
        for (;;)
            ::pause();
    }

    RawWrite(kCrashReportProgramName);
    RawWrite(": fatal signal ");
    RawWriteNumber(static_cast<unsigned>(signal), 10);
    RawWrite(" (");
    RawWrite(SignalName(signal));
    RawWrite(") at address 0x");
    RawWriteNumber(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
    RawWrite(", thread ");
    RawWriteNumber(static_cast<unsigned long long>(CurrentKernelThreadId()), 10);
    RawWrite("\n");
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);

    ArmWatchdog();

    const SCrashCause cause{signal, info ? info->si_addr : nullptr};
    WriteCrashDumpAndReport(&cause);

    if (IsDebuggerAttached()) {
        // The debugger takes the signal again, with the default action behind it.
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(signal, &defaultAction, nullptr);
        sigset_t only;
        ::sigemptyset(&only);
        ::sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    EndAfterReport(kFatalSignalExitBase + signal);
}

void TerminateHandler()
{
    OnPureCall();
}

} // namespace

std::string BuildCrashReportStem(const std::tm* utc, long long rawTime)
{
    char stamp[64];
    if (utc)
        std::strftime(stamp, sizeof stamp, "_%d_%m_%Y_%H_%M_%S", utc);
    else
        std::snprintf(stamp, sizeof stamp, "_%lld", rawTime);
    return std::string(kCrashReportProgramName) + stamp;
}

std::wstring BuildCrashReportText(const KezDebug::SCrashReportFile& file)
{
    const std::wstring path = kez::utils::Utf8ToWide(file.path);
    const std::wstring error = std::to_wstring(file.error);
    if (!file.created)
        return L"Failed to create dump file '" + path + L"' (error=" + error + L").";
    if (!file.saved)
        return L"Failed to save dump file to '" + path + L"' (error=" + error + L").";
    return L"Saved dump file to '" + path + L"'.";
}

std::string DescribeCrashCause(const SCrashCause* cause)
{
    if (!cause || cause->signal == 0)
        return "pure virtual call or std::terminate";
    char text[96];
    std::snprintf(text, sizeof text, "signal %d (%s) at address %p", cause->signal, SignalName(cause->signal),
                  cause->address);
    return text;
}

std::wstring WriteCrashDumpAndReportTo(const std::filesystem::path& folder, std::time_t now, const SCrashCause* cause)
{
    std::tm utc{};
    const bool haveUtc = now != static_cast<std::time_t>(-1) && ::gmtime_r(&now, &utc) != nullptr;
    const std::string stem = BuildCrashReportStem(haveUtc ? &utc : nullptr, static_cast<long long>(now));

    KezDebug::SCrashReportFile file;
    if (folder.empty()) {
        // The folder could not be made: the name alone says which report is missing.
        file.error = errno != 0 ? errno : ENOENT;
        file.path = stem + ".txt";
    } else {
        file = KezDebug::WriteCrashReportFile(folder, stem, DescribeCrashCause(cause));
    }
    const std::wstring text = BuildCrashReportText(file);

    ACE_ERROR((LM_ERROR, ACE_TEXT("%T (%t):Manager has terminated unexpectedly: %C\n"),
               kez::utils::WideToUtf8(text).c_str()));
    const std::wstring boxText = L"Manager has terminated unexpectedly:\n" + text;
    ::MessageBoxW(nullptr, boxText.c_str(), kCrashBoxCaption, MB_OK | MB_ICONERROR | MB_TOPMOST);
    return text;
}

std::wstring WriteCrashDumpAndReport(const SCrashCause* cause)
{
    errno = 0;
    const std::filesystem::path folder = KezSingles::GetCrashReportFolder();
    return WriteCrashDumpAndReportTo(folder, std::time(nullptr), cause);
}

void InstallCrashStackForThisThread()
{
    // Ours even where one exists already: a sanitizer's is too small for the report.
    thread_local bool installed = false;
    stack_t current = {};
    if (installed || ::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK))
        return;
    void* memory = ::mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    // Never unmapped: a handler may run on it until the process ends.
    if (::sigaltstack(&stack, nullptr) != 0)
        ::munmap(memory, kAlternateStackBytes);
    else
        installed = true;
}

void InstallCrashHandlers()
{
    InstallCrashStackForThisThread();
    static std::once_flag once;
    std::call_once(once, [] {
        // The first backtrace() loads the unwinder, which allocates: done here, not in a handler.
        void* frames[4];
        ::backtrace(frames, 4);

        struct sigaction action = {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        for (int signal : kFatalSignals)
            ::sigaddset(&action.sa_mask, signal);
        for (int signal : kFatalSignals)
            ::sigaction(signal, &action, nullptr);
        std::set_terminate(TerminateHandler);
    });
}

void OnPureCall()
{
    bool nested = false;
    if (!ClaimReport(&nested)) {
        if (nested)
            ::_exit(kPureCallExitCode);
        for (;;)
            ::pause();
    }
    // std::terminate may come from a thread that holds a lock the report needs.
    ArmWatchdog();
    WriteCrashDumpAndReport(nullptr);
    EndAfterReport(kPureCallExitCode);
}

bool IsDebuggerAttached()
{
    // open/read only: this runs inside the signal handler too.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    std::size_t size = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer + size, sizeof buffer - 1 - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
        if (size == sizeof buffer - 1)
            break;
    }
    ::close(fd);
    buffer[size] = '\0';
    const char* line = std::strstr(buffer, "TracerPid:");
    if (!line)
        return false;
    line += std::strlen("TracerPid:");
    while (*line == ' ' || *line == '\t')
        ++line;
    return *line >= '1' && *line <= '9';
}

} // namespace kez::shell
