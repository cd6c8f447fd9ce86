#pragma once

// The log file of a peer program started by the tests, read line by line.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kez::test {

inline std::vector<std::string> FileLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool HasLine(const std::filesystem::path& path, const std::string& line)
{
    for (const std::string& logged : FileLines(path))
        if (logged == line)
            return true;
    return false;
}

// Waits up to timeout for the line, which the program writes on its own threads.
inline bool WaitForLine(const std::filesystem::path& path, const std::string& line,
                        std::chrono::steady_clock::duration timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!HasLine(path, line)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace kez::test
