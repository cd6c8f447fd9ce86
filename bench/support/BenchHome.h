#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace kez::bench {

// A private home below /tmp ("kez-bench-<label>-XXXXXX") for what a run writes, with the XDG
// folders, the local machine's keys and the key file set to it; the servers live in the
// build tree's cache folder's "naming". Answers the home, empty when it could not be made.
inline std::filesystem::path MakeBenchHome(const std::string& label, const std::filesystem::path& cache)
{
    std::string pattern = "/tmp/kez-bench-" + label + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    const std::filesystem::path home = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"},      {"XDG_CONFIG_HOME", "config"},        {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"}, {"KEZ_LOCAL_MACHINE_DIR", "machine"},
    };
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(home / folder);
        ::setenv(name, (home / folder).c_str(), 1);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    ::setenv("KEZ_KEY_STORE", "file", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path naming = cache / "naming";
    std::filesystem::create_directories(naming);
    ::setenv("KEZ_NAMING_ROOT", naming.c_str(), 1);
    return home;
}

// The administrator's password of the cached servers: made at random with the cache, kept
// beside it readable by this user alone, never printed.
inline std::string BenchCachePassword(const std::filesystem::path& cache)
{
    const std::filesystem::path file = cache / "admin.secret";
    std::string password;
    if (std::ifstream in(file); in && std::getline(in, password) && password.size() >= 16)
        return password;
    std::random_device device;
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    password.clear();
    for (int i = 0; i < 24; ++i)
        password += digits[device() % (sizeof digits - 1)];
    const mode_t old = ::umask(077);
    std::ofstream(file, std::ios::trunc) << password << "\n";
    ::umask(old);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return password;
}

} // namespace kez::bench
