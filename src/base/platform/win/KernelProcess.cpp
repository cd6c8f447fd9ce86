/*
 * Starts, opens, watches and ends processes behind handles. CreateProcessW and
 * CreateProcessFromArguments each fill a SpawnRequest, which Spawn turns into a child process, a
 * KernelProcess and a detached thread that runs Reap. OpenProcess instead binds a running process
 * of this user to a process descriptor, which a thread from WatchOpened polls. Either thread
 * records the end under KernelLock and wakes the waiters. Terminate and SetPriorityClass work
 * under the same lock, so a child cannot be reaped, and its id given to another process, while
 * they use that id.
 */
#include "base/platform/win/KernelProcess.h"
#include "base/platform/win/Text.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/ThreadNames.h"
#include "base/platform/win/ToolHelp.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kez::win {

KernelProcess::KernelProcess(pid_t pid) : KernelObject(ObjectKind::Process), m_pid(pid) {}

// Takes over the descriptor; the destructor closes it, so the caller must not.
KernelProcess::KernelProcess(pid_t pid, int processDescriptor)
    : KernelObject(ObjectKind::Process), m_pid(pid), m_processDescriptor(processDescriptor)
{
}

KernelProcess::~KernelProcess()
{
    if (m_processDescriptor >= 0)
        ::close(m_processDescriptor);
}

// The thread has only a weak pointer between polls, so once the last other reference is dropped it
// lets the object go after the running poll, about 200 ms later at most. Returns false when no
// thread could be started.
bool KernelProcess::WatchOpened(const std::shared_ptr<KernelProcess>& process)
{
    const int descriptor = process->m_processDescriptor;
    std::weak_ptr<KernelProcess> watched = process;
    try {
        // The descriptor stays open while the object lives, and the object is checked
        // between the polls, so the thread never polls a closed descriptor.
        std::thread([watched, descriptor] {
            SetCurrentThreadName("ProcessWatch");
            for (;;) {
                std::shared_ptr<KernelProcess> held = watched.lock();
                if (held == nullptr)
                    return;
                pollfd item{descriptor, POLLIN, 0};
                const int result = ::poll(&item, 1, 200);
                // A process descriptor becomes readable when its process ends. A result of 0 is
                // just the timeout, and EINTR is retried; another poll error counts as the end, so
                // that waiters are not left blocked.
                if (result > 0 || (result < 0 && errno != EINTR)) {
                    held->MarkEnded();
                    return;
                }
            }
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// A signal through the descriptor can reach only the process it was opened for. The plain id is
// good only until the child is reaped, which is why Terminate checks m_ended first, under the
// lock.
int KernelProcess::SendKill() const
{
    if (m_processDescriptor >= 0)
        return static_cast<int>(::syscall(SYS_pidfd_send_signal, m_processDescriptor, SIGKILL, nullptr, 0));
    return ::kill(m_pid, SIGKILL);
}

void KernelProcess::MarkEnded()
{
    std::lock_guard lock(KernelLock());
    // The exit code of a process that is no child cannot be read; one that was
    // terminated reports the code it was given.
    m_exitCode = m_terminated ? m_terminateCode : 0;
    m_ended = true;
    WakeWaiters();
}

// The thread's shared pointer keeps the object alive until the child has ended, even when all
// handles are closed, so the child is still reaped. Returns false when no thread could be started.
bool KernelProcess::Watch(const std::shared_ptr<KernelProcess>& process)
{
    try {
        std::thread([process] {
            SetCurrentThreadName("ProcessReaper");
            process->Reap();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void KernelProcess::Reap()
{
    siginfo_t info{};
    int result;
    do {
        // WNOWAIT reports the end but leaves the child a zombie, which keeps its id reserved.
        // Collecting it here, outside the lock, would let Terminate signal an id that already
        // belongs to another process.
        result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    } while (result == -1 && errno == EINTR);

    std::lock_guard lock(KernelLock());
    if (result == 0) {
        // A child that calls exit(3) reports 3, even if Terminate came too late to stop it. One
        // killed through Terminate with code 7 reports 7. Other signals give 128 plus their
        // number: SIGSEGV (11) gives 139, and a SIGKILL from elsewhere (9) gives 137.
        if (info.si_code == CLD_EXITED)
            m_exitCode = static_cast<DWORD>(info.si_status);
        else if (m_terminated && info.si_status == SIGKILL)
            m_exitCode = m_terminateCode;
        else
            m_exitCode = 128 + static_cast<DWORD>(info.si_status);
        // A zombie by now: reaped at once, and only while the lock keeps Terminate away.
        ::waitpid(m_pid, nullptr, 0);
    } else {
        // Reaped elsewhere (SIGCHLD ignored, or another waiter): the code is lost.
        m_exitCode = m_terminated ? m_terminateCode : 0;
    }
    m_ended = true;
    WakeWaiters();
}

// Call with KernelLock held. It only sends the signal and notes the code; the watching thread sets
// m_ended later, so the process may still count as running when this returns. One that has already
// ended fails with ERROR_ACCESS_DENIED.
bool KernelProcess::Terminate(UINT exitCode, DWORD& error)
{
    if (m_ended || SendKill() != 0) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // Set only once the signal was sent. Reap and MarkEnded still see it, because they read it
    // under the lock the caller holds.
    m_terminated = true;
    m_terminateCode = exitCode;
    return true;
}

namespace {

std::string ToUtf8(std::wstring_view text)
{
    return kez::win::WideToUtf8(text);
}

// Takes an error number as the posix_spawn functions return it. EAGAIN, which a process limit can
// cause, is reported as a lack of memory.
DWORD ProcessErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

// The nice value of exactly one priority class; none for another value.
std::optional<int> NiceOfPriorityClass(DWORD priorityClass)
{
    // Compares the whole value, so a combination such as 0x60 gives none, whereas
    // ApplyPriorityClass tests single bits.
    switch (priorityClass) {
    case 0x40:
        return 19;
    case 0x4000:
        return 5;
    case 0x20:
        return 0;
    case 0x8000:
        return -2;
    case 0x80:
        return -5;
    case 0x100:
        return -10;
    default:
        return std::nullopt;
    }
}

// Priority classes as the platform numbers them, and the nice value each becomes.
void ApplyPriorityClass(pid_t pid, DWORD flags)
{
    int nice = 0;
    // Creation flags carry other bits too, so each class is tested by its bit and the first match
    // wins: 0x40 together with 0x80 gives 19. Normal priority has no branch and leaves the child
    // with the nice value it inherited.
    if (flags & 0x40)
        nice = 19; // idle
    else if (flags & 0x4000)
        nice = 5; // below normal
    else if (flags & 0x100)
        nice = -10; // realtime
    else if (flags & 0x80)
        nice = -5; // high
    else if (flags & 0x8000)
        nice = -2; // above normal
    else
        return;
    // Refused without the privilege to raise priorities; the child then runs as normal.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice);
}

// Frees what posix_spawn needs, whichever way the start ends.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        // The two results are kept apart so that the destructor destroys only what was
        // initialised.
        m_actionsOk = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_attributesOk = ::posix_spawnattr_init(&m_attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (m_actionsOk)
            ::posix_spawn_file_actions_destroy(&m_actions);
        if (m_attributesOk)
            ::posix_spawnattr_destroy(&m_attributes);
    }
    // A copy would destroy the same spawn structures a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Ok() const { return m_actionsOk && m_attributesOk; }
    posix_spawn_file_actions_t* Actions() { return &m_actions; }
    posix_spawnattr_t* Attributes() { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_actionsOk;
    bool m_attributesOk;
};

struct SpawnRequest
{
    std::string program;
    // Whether program is looked up along PATH; set only for a name without a slash.
    bool searchPath = false;
    std::vector<std::string> arguments;
    std::string folder;
    bool useEnvironment = false;
    std::vector<std::string> environment;
    // Descriptors that become the child's streams 1 and 2; with a negative value the child keeps
    // this process's stream.
    int standardOutput = -1;
    int standardError = -1;
    bool inheritHandles = false;
    DWORD flags = 0;
};

// Takes the request by value because argv and envp point into its strings, which have to stay
// unchanged until the spawn call returns. On success info receives two handles that the caller has
// to close.
BOOL Spawn(SpawnRequest request, PROCESS_INFORMATION* info)
{
    if (info == nullptr || request.program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!request.folder.empty()) {
        struct stat status
        {
        };
        // Checked here to give a bad folder its own error. Left to the child's change of folder, a
        // missing one would come back as ENOENT, just like a missing program.
        if (::stat(request.folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        // The child changes folder before it runs the program, so a relative path is made
        // absolute against the console's folder first.
        if (!request.searchPath && request.program.front() != '/') {
            // With "/srv" as the current folder, "bin/tool" becomes "/srv/bin/tool".
            char here[PATH_MAX];
            if (::getcwd(here, sizeof here) == nullptr) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return FALSE;
            }
            request.program = std::string(here) + "/" + request.program;
        }
    }

    SpawnSetup setup;
    if (!setup.Ok()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    posix_spawn_file_actions_t* actions = setup.Actions();
    // The child carries out these actions in the order they are added. The duplications have to
    // come before the closing of descriptors from 3 up, since their sources may be among those.
    // Standard input is /dev/null, so the child reads end of file at once. Each call returns its
    // error number directly, and the first failure skips the rest.
    int error = ::posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    if (error == 0 && request.standardOutput >= 0)
        error = ::posix_spawn_file_actions_adddup2(actions, request.standardOutput, 1);
    if (error == 0 && request.standardError >= 0)
        error = ::posix_spawn_file_actions_adddup2(actions, request.standardError, 2);
    if (error == 0 && !request.folder.empty())
        error = ::posix_spawn_file_actions_addchdir_np(actions, request.folder.c_str());
    if (error == 0 && !request.inheritHandles)
        error = ::posix_spawn_file_actions_addclosefrom_np(actions, 3);

    // The console's threads block signals and ignore SIGPIPE; the child starts clean.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_t* attributes = setup.Attributes();
    if (error == 0)
        error = ::posix_spawnattr_setsigmask(attributes, &none);
    if (error == 0)
        error = ::posix_spawnattr_setsigdefault(attributes, &all);
    // Without these flags posix_spawn would ignore the mask and the default set stored above.
    if (error == 0)
        error = ::posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error != 0) {
        SetLastError(ProcessErrorFromErrno(error));
        return FALSE;
    }

    std::vector<char*> argv;
    for (std::string& argument : request.arguments)
        argv.push_back(argument.data());
    // Both argv and envp must end with a null pointer.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (request.useEnvironment) {
        for (std::string& entry : request.environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    // Without an environment of its own the child gets this process's. A requested but empty one
    // really is empty.
    char** const environment = request.useEnvironment ? envp.data() : environ;

    pid_t pid = 0;
    error = request.searchPath
                ? ::posix_spawnp(&pid, request.program.c_str(), actions, attributes, argv.data(), environment)
                : ::posix_spawn(&pid, request.program.c_str(), actions, attributes, argv.data(), environment);
    if (error != 0) {
        SetLastError(ProcessErrorFromErrno(error));
        return FALSE;
    }
    ApplyPriorityClass(pid, request.flags);

    auto process = std::make_shared<KernelProcess>(pid);
    // Without the thread nobody would reap the child or report its end, so it is killed and
    // collected here and the start fails.
    if (!KernelProcess::Watch(process)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    HANDLE handle = CreateKernelObject(nullptr, ObjectKind::Process, [&] { return process; });
    info->hProcess = handle;
    // There is no separate thread object: hThread is a second handle to the process, so a caller
    // can close both as usual. The first thread of a Linux process has the process id as its own
    // id, hence the equal ids below.
    info->hThread = DuplicateObjectHandle(handle);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::vector<std::string> ToUtf8(const std::vector<std::wstring>& texts)
{
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::wstring& text : texts)
        out.push_back(ToUtf8(text));
    return out;
}

// The block is a run of zero-terminated strings closed by an empty one. For "A=1", "B=2" and the
// empty string, each entry moves the pointer on by 4, three characters and the zero, and two
// entries result. Narrow entries are passed on byte for byte, wide ones become UTF-8.
template <class Char> std::vector<std::string> ParseEnvironmentBlock(const Char* block)
{
    std::vector<std::string> entries;
    while (*block != 0) {
        std::basic_string<Char> entry(block);
        block += entry.size() + 1;
        if constexpr (sizeof(Char) == 1)
            entries.push_back(entry);
        else
            entries.push_back(ToUtf8(entry));
    }
    return entries;
}

} // namespace

} // namespace kez::win

using kez::win::KernelLock;
using kez::win::KernelProcess;
using kez::win::ObjectKind;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                    SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation)
{
    // A child of posix_spawn starts running at once, so a suspended start is refused rather than
    // ignored.
    if ((creationFlags & CREATE_SUSPENDED) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<std::wstring> arguments;
    if (commandLine != nullptr)
        arguments = kez::win::SplitCommandLine(commandLine);
    kez::win::SpawnRequest request;
    // An application name is used as the path it is, without a PATH search, and the command line
    // then supplies only the arguments. Otherwise the first argument is the program: "tool" is
    // searched for, "./tool" is not. With neither, program stays empty and Spawn answers
    // ERROR_INVALID_PARAMETER.
    if (applicationName != nullptr && *applicationName != L'\0') {
        if (arguments.empty())
            arguments.emplace_back(applicationName);
        request.program = kez::win::ToUtf8(std::wstring_view(applicationName));
    } else if (!arguments.empty()) {
        request.program = kez::win::ToUtf8(arguments.front());
        request.searchPath = request.program.find('/') == std::string::npos;
    }
    request.arguments = kez::win::ToUtf8(arguments);
    if (currentDirectory != nullptr)
        request.folder = kez::win::ToUtf8(std::wstring_view(currentDirectory));
    if (environment != nullptr) {
        request.useEnvironment = true;
        request.environment = (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0
                                  ? kez::win::ParseEnvironmentBlock(static_cast<const wchar_t*>(environment))
                                  : kez::win::ParseEnvironmentBlock(static_cast<const char*>(environment));
    }
    request.inheritHandles = inheritHandles != FALSE;
    request.flags = creationFlags;
    return kez::win::Spawn(std::move(request), processInformation);
}

// Takes the arguments as a list, so no command line has to be quoted and split again.
// inheritHandles stays false, so the child is left with streams 0 to 2 only. An empty list is
// refused by Spawn.
BOOL kez::win::CreateProcessFromArguments(const ProcessStart& start, PROCESS_INFORMATION* processInformation)
{
    SpawnRequest request;
    if (!start.arguments.empty()) {
        request.program = ToUtf8(start.arguments.front());
        request.searchPath = request.program.find('/') == std::string::npos;
    }
    request.arguments = ToUtf8(start.arguments);
    request.folder = ToUtf8(start.workingFolder);
    request.useEnvironment = start.useEnvironment;
    request.environment = ToUtf8(start.environment);
    request.standardOutput = start.standardOutput;
    request.standardError = start.standardError;
    request.flags = start.creationFlags;
    return Spawn(std::move(request), processInformation);
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Declared before the lock, so the lock is released first and dropping the last reference does
    // not destroy the object under KernelLock. The calls below keep the same order.
    auto object = kez::win::ReferenceObjectOf<KernelProcess>(process, ObjectKind::Process);
    if (object == nullptr)
        return FALSE;
    std::lock_guard lock(KernelLock());
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    auto object = kez::win::ReferenceObjectOf<KernelProcess>(process, ObjectKind::Process);
    if (object == nullptr)
        return FALSE;
    DWORD error = ERROR_SUCCESS;
    // Terminate relies on this lock to keep the child from being reaped between its check and the
    // signal.
    std::lock_guard lock(KernelLock());
    if (!object->Terminate(exitCode, error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    const std::optional<int> nice = kez::win::NiceOfPriorityClass(priorityClass);
    if (!nice) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = kez::win::ReferenceObjectOf<KernelProcess>(process, ObjectKind::Process);
    if (object == nullptr)
        return FALSE;
    // Under the lock the process cannot be reaped, so its id still names it.
    std::lock_guard lock(KernelLock());
    if (object->ExitCode() != STILL_ACTIVE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Refused without the privilege to raise priorities; the process then keeps its own.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(object->ProcessId()), *nice);
    return TRUE;
}

// Returns 0 on failure, with the last error set by the handle lookup.
DWORD GetProcessId(HANDLE process)
{
    auto object = kez::win::ReferenceObjectOf<KernelProcess>(process, ObjectKind::Process);
    if (object == nullptr)
        return 0;
    std::lock_guard lock(KernelLock());
    return static_cast<DWORD>(object->ProcessId());
}

// The access and inheritance arguments have no effect. Each call makes its own object and watching
// thread, even for a process that already has a handle here.
HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    if (processId == 0 || descriptor < 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // From here the object owns the descriptor, so the failing returns below close it through the
    // destructor.
    auto process = std::make_shared<KernelProcess>(static_cast<pid_t>(processId), descriptor);
    // Checked after the descriptor is bound, and the process still running after the
    // check, so the id cannot have passed to another process in between.
    pollfd item{descriptor, POLLIN, 0};
    // With a timeout of 0 poll only asks for the present state: 0 means still running, and
    // anything else refuses the open.
    if (!kez::win::IsProcessOfThisUser(processId) || ::poll(&item, 1, 0) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!KernelProcess::WatchOpened(process)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE handle = CreateKernelObject(nullptr, ObjectKind::Process, [&] { return process; });
    if (handle != nullptr)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}
