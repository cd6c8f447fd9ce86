#pragma once

// Runs one of the system's programs to its end, as an operator would from a shell: an argument
// vector (never a shell string), a text on its standard input, further environment entries.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::roads {

struct SToolRun
{
    int exitCode = -1; // -1 when it could not start, was killed or did not end in time
    std::string out;
    std::string err;

    bool Ok() const noexcept { return exitCode == 0; }
    // Both outputs, for a failure message.
    std::string Text() const { return "exit " + std::to_string(exitCode) + "\n" + out + err; }
};

// argv[0] is the program's path. environment holds "NAME=value" entries added to (or replacing
// those of) this process's environment.
SToolRun RunTool(const std::vector<std::string>& argv, const std::string& input = {},
                 const std::vector<std::string>& environment = {},
                 std::chrono::seconds timeout = std::chrono::seconds(300));

// The lines one below the other, at most `most` of them and then how many more there are.
std::string Lines(const std::vector<std::string>& lines, std::size_t most = 50);
std::string Lines(const std::vector<std::wstring>& lines, std::size_t most = 50);

// Every line of text that contains part.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part);

// A file of the text, readable by its owner alone.
void WritePrivateFile(const std::filesystem::path& file, const std::string& text);

} // namespace kez::roads
