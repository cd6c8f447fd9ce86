#pragma once

// What the archive benchmarks share: the files' content and running tar beside them.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace kez::bench {

// size bytes for file index: half noise, half repeated text, so about half of it compresses.
inline std::vector<std::uint8_t> ArchiveFileContent(std::size_t index, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ (index * 0xBF58476D1CE4E5B9ull);
    for (std::size_t i = 0; i < size / 2; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<std::uint8_t>(state);
    }
    const std::string text = "scene " + std::to_string(index) + " frame data; ";
    for (std::size_t i = size / 2; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(text[i % text.size()]);
    return bytes;
}

// Runs a program from an argument vector; true when it exits with 0.
inline bool RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace kez::bench
