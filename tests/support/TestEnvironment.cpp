#include "support/TestEnvironment.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace kez::test {

namespace {

std::filesystem::path g_root;

void SetVar(const char* name, const std::filesystem::path& value)
{
    std::filesystem::create_directories(value);
    std::filesystem::permissions(value, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    ::setenv(name, value.c_str(), 1);
}

struct RootRemover
{
    ~RootRemover()
    {
        if (!g_root.empty() && std::getenv("KEZ_TEST_KEEP") == nullptr) {
            std::error_code ec;
            std::filesystem::remove_all(g_root, ec);
        }
    }
} g_remover;

} // namespace

void TestEnvironment::Install()
{
    if (!g_root.empty())
        return;
    // KEZ_TEST_TMPDIR, when it names a folder, holds the roots instead of the system's temporary
    // folder: the suites' presets point it at memory, where their many small syncs cost nothing.
    // A test program that a test starts again (a death test's child, a spawned helper) makes its
    // root inside its parent's, which removes it: a child that dies leaves nothing behind.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::error_code ec;
    if (const char* chosen = std::getenv("KEZ_TEST_TMPDIR");
        chosen && *chosen && std::filesystem::is_directory(chosen, ec))
        base = chosen;
    if (const char* parent = std::getenv("KEZ_TEST_PARENT_ROOT");
        parent && *parent && std::filesystem::is_directory(parent, ec)) {
        base = std::filesystem::path(parent) / "children";
        std::filesystem::create_directories(base, ec);
    }
    std::string tmpl = (base / "kez-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("cannot create the test root folder");
    g_root = tmpl;
    ::setenv("KEZ_TEST_PARENT_ROOT", g_root.c_str(), 1);
    SetVar("HOME", g_root / "home");
    SetVar("XDG_CONFIG_HOME", g_root / "config");
    SetVar("XDG_DATA_HOME", g_root / "data");
    SetVar("XDG_CACHE_HOME", g_root / "cache");
    SetVar("XDG_RUNTIME_DIR", g_root / "runtime");
    SetVar("TMPDIR", g_root / "tmp");
    SetVar("KEZ_LOCAL_MACHINE_DIR", g_root / "machine");
    SetVar("KEZ_NAMING_ROOT", g_root / "data" / "kez-qz-manager" / "naming");
    // Stored-password keys come from the key file: no test waits on a desktop keyring.
    ::setenv("KEZ_KEY_STORE", "file", 1);
    // Dates and times in tests are formatted in one known zone unless a test sets another.
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
}

const std::filesystem::path& TestEnvironment::Root()
{
    return g_root;
}

std::filesystem::path TestEnvironment::MakeTempDir(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    auto dir = g_root / "cases" / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace kez::test
