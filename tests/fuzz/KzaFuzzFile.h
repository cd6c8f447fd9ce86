#pragma once

// The path of a file that holds one fuzz input, in a folder of this process's own (removed at
// exit): the archive reader works on files, not on memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kez::fuzz {

inline const std::string& InputFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kza-fuzz-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(InputFolder(), ignored);
        });
        return name;
    }();
    return folder;
}

// Writes the input to the file and answers its path.
inline std::string WriteInput(const uint8_t* data, size_t size)
{
    const std::string path = InputFolder() + "/input.kza";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        std::abort();
    return path;
}

} // namespace kez::fuzz
