#pragma once

// The pipe between a kill test and its child process: the child says a line on its standard
// output and waits for the parent's "go" on its standard input.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kez::tavik::test {

// A line to the parent; a closed pipe ends the child.
inline void Say(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::_Exit(3);
}

// Waits for the parent's "go"; a closed input (the parent is gone) ends the child.
inline void AwaitGo()
{
    std::string line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            if (line == "go")
                return;
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    std::_Exit(2);
}

} // namespace kez::tavik::test
