/*
 * Turns an "open" request into an argument vector for the desktop's opener and starts that as a
 * child process. ShellExecuteW refuses what it does not serve, makes the path absolute and checks
 * that it exists, then passes the vector to the hook or, without one, to SpawnDetached. Both
 * answer with an errno value, which ResultOfErrno maps to the platform's codes. The hook is shared
 * by all threads and guarded by g_hookMutex.
 */
#include "base/platform/win/ShellExecute.h"

#include "base/platform/win/Text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kOpener[] = "xdg-open";
// Any value above 32 means success.
constexpr INT_PTR kStarted = 42;

std::mutex g_hookMutex;
kez::win::ShellExecuteHook g_hook;

HINSTANCE AsResult(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

INT_PTR ResultOfErrno(int error)
{
    switch (error) {
    case 0:
        return kStarted;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN:
        return SE_ERR_OOM;
    default:
        return 0;
    }
}

// Starts the opener with the argument vector; an errno value, 0 when it runs.
int SpawnDetached(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return ENOMEM;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    int error = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child keeps descriptors 0 to 2 only: input reads /dev/null, output and error stay the
    // caller's.
    if (error == 0)
        error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The console's threads block signals; the opener starts with none blocked and the
    // default actions.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0)
        error = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = ::posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set above take effect only with these two flags.
    if (error == 0)
        error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (error == 0) {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // The vector borrows the strings' storage, so arguments must stay alive until the spawn
        // returns; the null pointer marks its end.
        argv.push_back(nullptr);
        error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    }
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return error;
    // Waiting reaps the child, which would otherwise stay a zombie. Its exit status is dropped, so
    // a failure of the opener after its start is not reported.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

} // namespace

HINSTANCE ShellExecuteW(HWND /*hwnd*/, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT /*showCmd*/)
{
    if (operation != nullptr && std::wstring(operation) != L"open")
        return AsResult(SE_ERR_NOASSOC);
    if (parameters != nullptr && *parameters != L'\0')
        return AsResult(SE_ERR_NOASSOC);
    if (file == nullptr || *file == L'\0')
        return AsResult(ERROR_FILE_NOT_FOUND);

    std::string path = kez::win::WideToUtf8(file);
    if (path.front() != '/') {
        std::string base;
        if (directory != nullptr && *directory != L'\0') {
            base = kez::win::WideToUtf8(directory);
        } else {
            char here[PATH_MAX];
            if (::getcwd(here, sizeof here) == nullptr)
                return AsResult(ERROR_PATH_NOT_FOUND);
            base = here;
        }
        if (base.front() != '/')
            return AsResult(ERROR_PATH_NOT_FOUND);
        // Folder "/home/u" and file "a.txt" give "/home/u/a.txt"; the folder "/" gets no second
        // slash.
        path = base + (base.back() == '/' ? "" : "/") + path;
    }
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return AsResult(ResultOfErrno(errno));

    // An absolute path begins with '/': the opener never reads it as an option or an address.
    const std::vector<std::string> arguments = {kOpener, path};
    // Copied under the lock but called outside it, so a hook can call SetShellExecuteHook without
    // a deadlock.
    kez::win::ShellExecuteHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    const int error = hook ? hook(arguments) : SpawnDetached(arguments);
    // The document passed stat above, so ENOENT here is read as a missing opener; ResultOfErrno
    // would report a missing file.
    if (error == ENOENT)
        return AsResult(SE_ERR_NOASSOC);
    return AsResult(ResultOfErrno(error));
}

namespace kez::win {

void SetShellExecuteHook(ShellExecuteHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace kez::win
