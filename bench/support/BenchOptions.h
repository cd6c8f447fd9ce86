#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace kez::bench {

// A positive whole-number setting of a benchmark program: read from the environment
// variable first, then from "--name=N" arguments, which win.
struct SSizeOption
{
    const char* argument;    // "--rows="
    const char* environment; // "KEZ_BENCH_ROWS", or null
    std::function<void(std::size_t)> set;
};

// A decimal number above 0 and nothing else.
inline bool ReadSize(const char* text, std::size_t& value)
{
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || n == 0)
        return false;
    value = static_cast<std::size_t>(n);
    return true;
}

// Takes every "flag" argument out of argv, keeping the others in order; true when there was
// one.
inline bool TakeFlag(int& argc, char** argv, const char* flag)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

// Takes the options out of argv, keeping every other argument (for Google Benchmark) in
// order; a value that does not read leaves its setting alone.
inline void ReadSizeOptions(int& argc, char** argv, std::initializer_list<SSizeOption> options)
{
    std::size_t value = 0;
    for (const SSizeOption& option : options) {
        if (option.environment)
            if (const char* env = std::getenv(option.environment); env && ReadSize(env, value))
                option.set(value);
    }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const SSizeOption& option : options) {
            const std::size_t length = std::strlen(option.argument);
            if (std::strncmp(argv[i], option.argument, length) == 0) {
                taken = true;
                if (ReadSize(argv[i] + length, value))
                    option.set(value);
                break;
            }
        }
        if (!taken)
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace kez::bench
