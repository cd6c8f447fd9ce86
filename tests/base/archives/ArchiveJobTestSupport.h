#pragma once

// What the archive job tests share: a window that records the archive messages it receives,
// user data that counts its objects, archives written to disk, and a job that the test holds
// at its start until it lets it go.

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/abstractdata/VJobUserData.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/WinTypes.h"
#include "support/RecordingWindowTarget.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kez::test {

// One archive message as its window received it.
struct SReceived
{
    std::uint32_t jobType = 0;
    std::uint32_t messageType = 0;
    std::uint32_t status = 0; // type 0
    std::uint32_t result = 0; // type 6
    std::wstring error;       // type 6
    std::uint32_t flags = 0;  // type 5
    std::string entryName;    // type 5
    std::size_t rows = 0;     // type 9
    std::wstring archiveName; // archive messages
    CVJobUserData* pUserData = nullptr;
};

// A window without a toolkit. Posted messages wait until Deliver, which records and deletes
// them as a receiving window does (the rows of a content batch with them).
class CArchiveMessageWindow
{
public:
    CArchiveMessageWindow();
    ~CArchiveMessageWindow();
    CArchiveMessageWindow(const CArchiveMessageWindow&) = delete;
    CArchiveMessageWindow& operator=(const CArchiveMessageWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    RecordingWindowTarget& Target() { return *m_target; }
    // Delivers every pending message; answers what this window has received so far.
    const std::vector<SReceived>& Deliver();
    std::vector<std::uint32_t> DeliveredTypes();
    // Forgets what was received.
    void Forget() { m_received.clear(); }
    void Destroy();

private:
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_hWnd = nullptr;
    std::vector<SReceived> m_received;
};

// User data owned by the framework that counts the objects alive, to show each is deleted
// exactly once.
class CCountedUserData : public CVJobUserData
{
public:
    CCountedUserData() : CVJobUserData(true) { ++s_alive; }
    ~CCountedUserData() override { --s_alive; }
    CCountedUserData(const CCountedUserData&) = delete;
    CCountedUserData& operator=(const CCountedUserData&) = delete;

    static inline std::atomic<int> s_alive{0};
};

// Writes a small archive; false when the library refuses.
bool WriteTestArchive(const std::filesystem::path& path);

SFilePathParts PartsOf(const std::filesystem::path& path);

// The shared control of a held job and its clones: the test waits until the job runs, lets it
// go, and reads what it saw.
struct SJobControl
{
    SJobControl();
    ~SJobControl();
    SJobControl(const SJobControl&) = delete;
    SJobControl& operator=(const SJobControl&) = delete;

    // Waits until the job has begun to run (true) or the wait limit passed.
    bool WaitStarted() const;
    bool WaitEnded() const;
    void Release() { SetEvent(hRelease); }

    HANDLE hStarted;
    HANDLE hRelease;
    HANDLE hEnded;
    // Filled by the running job.
    std::atomic<bool> bStopped{false};
    std::atomic<DWORD> dwThreadId{0};
    std::atomic<IArchiveJobHandle*> pHandle{nullptr};
    std::atomic<int> iLevelBefore{-1};
    std::atomic<int> iLevelAfter{-1};
    std::atomic<bool> bLoaded{false};
};

// A control whose job runs through without being held.
inline std::shared_ptr<SJobControl> Released()
{
    auto control = std::make_shared<SJobControl>();
    control->Release();
    return control;
}

// The order in which jobs ran, by their names.
class CRunLog
{
public:
    void Add(const std::string& name);
    std::vector<std::string> Names() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
};

// A job that loads its archive to a level (0: not at all), then, unless it is free, stands
// until its control lets it go, asking between its waits whether it is to stop.
class CVJobArchiveHeld : public CVJobArchiveClonable<CVJobArchiveHeld>
{
public:
    CVJobArchiveHeld(const SFilePathParts& archive, std::uint32_t jobType, HWND hWnd, CVJobUserData* pUserData,
                     bool abortable, std::string name, std::shared_ptr<SJobControl> control,
                     std::shared_ptr<CRunLog> log, int loadLevel = 0)
        : CVJobArchiveClonable<CVJobArchiveHeld>(archive, jobType, hWnd, pUserData, abortable),
          m_strName(std::move(name)), m_control(std::move(control)), m_log(std::move(log)), m_iLoadLevel(loadLevel)
    {
    }
    CVJobArchiveHeld(const CVJobArchiveHeld&) = default;

    void Run() override;

    std::string m_strName;
    std::shared_ptr<SJobControl> m_control; // null: runs through at once
    std::shared_ptr<CRunLog> m_log;
    int m_iLoadLevel;
};

// A job whose clone fails.
class CVJobArchiveUnclonable : public CVJobArchiveClonable<CVJobArchiveUnclonable>
{
public:
    using CVJobArchiveClonable<CVJobArchiveUnclonable>::CVJobArchiveClonable;
    CVJob* Clone() const override { return nullptr; }
    void Run() override {}
};

} // namespace kez::test
