#pragma once

#include <filesystem>
#include <string>

namespace kez::test {

// Every test program runs with its own HOME and XDG folders below one temporary
// root, so no test touches the real user's files.
class TestEnvironment
{
public:
    // Creates the folders and sets the environment; called once by the test main.
    static void Install();

    // The temporary root of this process (removed at exit).
    static const std::filesystem::path& Root();

    // A fresh empty folder below the root, for one test.
    static std::filesystem::path MakeTempDir(const std::string& prefix = "case");
};

} // namespace kez::test
