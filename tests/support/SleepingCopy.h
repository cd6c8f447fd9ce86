#pragma once

#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kez::test {

// A copy of the sleep program under a name of its own, run as a child until the end of
// the test; with an environment, exactly that one ("name=value" entries), else the test's.
class SleepingCopy
{
public:
    SleepingCopy(const std::filesystem::path& folder, const std::string& name,
                 const std::vector<std::wstring>* environment = nullptr)
        : m_path(folder / name)
    {
        std::filesystem::copy_file("/bin/sleep", m_path);
        kez::win::ProcessStart start;
        start.arguments = {m_path.wstring(), L"60"};
        if (environment != nullptr) {
            start.useEnvironment = true;
            start.environment = *environment;
        }
        EXPECT_TRUE(kez::win::CreateProcessFromArguments(start, &m_info));
        // Until exec has happened the child still runs the test program.
        for (int i = 0; i < 500 && Link() != m_path; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SleepingCopy()
    {
        TerminateProcess(m_info.hProcess, 9);
        WaitForSingleObject(m_info.hProcess, 10000);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path Link() const
    {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(m_info.dwProcessId) + "/exe", error);
    }

    std::filesystem::path m_path;
    PROCESS_INFORMATION m_info{};
};

} // namespace kez::test
