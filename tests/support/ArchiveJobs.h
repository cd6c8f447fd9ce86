#pragma once

// Running archive jobs without a job thread: an owner that answers with a handle over an
// archive file written in the test, and a receiver window that keeps what the jobs post.

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/KzaModel.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The archive of one file, loaded on demand as the job thread's handle does.
class TestArchiveHandle : public IArchiveJobHandle
{
public:
    explicit TestArchiveHandle(std::string path, std::string password = {}) : m_password(std::move(password))
    {
        m_archive.SetFileName(std::move(path));
    }

    bool LoadToLevel(int level, bool force) override
    {
        ++m_loads;
        if (!force && m_level >= level)
            return true;
        if (!m_archive.Load(nullptr, CVDBArchive::eModeContent))
            return false;
        if (m_archive.NeedPassword() && !m_archive.Approve(m_password.c_str()))
            return false;
        m_level = level;
        return true;
    }
    // Loads the archive when it is not loaded; a protected one then waits for Approve.
    bool ReOpenArchive(std::uint32_t mode) override
    {
        ++m_reopens;
        return m_archive.ReOpen(mode);
    }
    bool Unload() override
    {
        m_archive.Close(true);
        m_level = 0;
        return true;
    }
    int GetLoadLevel() const override { return m_level; }
    CVDBArchive& GetArchive() override { return m_archive; }

    int m_loads = 0;
    int m_reopens = 0;

private:
    CVDBArchive m_archive;
    std::string m_password;
    int m_level = 0;
};

// The job thread's side for one job: stops once ShouldStopJob has been asked stopAfter times
// (never with a negative count).
class TestJobOwner : public CVThreadJobsBase
{
public:
    explicit TestJobOwner(IArchiveJobHandle* handle) : m_handle(handle) {}

    UINT GetMessageId() const override { return KezAD::GetArchiveJobMessage(); }
    bool ShouldStopJob() override { return m_stopAfter >= 0 && m_asked++ >= m_stopAfter; }
    IArchiveJobHandle* GetArchiveHandle() const override { return m_handle; }
    CVJobArchive* GetCurrentJob() const override { return m_pCurrent; }

    // Runs the job as the current one.
    void Run(CVJobArchive* job)
    {
        m_pCurrent = job;
        RunJob(job);
        m_pCurrent = nullptr;
    }

    CVJobArchive* m_pCurrent = nullptr;
    int m_stopAfter = -1;
    int m_asked = 0;

private:
    IArchiveJobHandle* m_handle;
};

// A receiver window whose posted messages the test takes over.
class JobReceiver
{
public:
    JobReceiver() : m_target(std::make_shared<RecordingWindowTarget>()), m_hwnd(win::CreateWindowHandle(m_target)) {}
    ~JobReceiver() { win::DestroyWindowHandle(m_hwnd); }
    JobReceiver(const JobReceiver&) = delete;
    JobReceiver& operator=(const JobReceiver&) = delete;

    HWND Hwnd() const { return m_hwnd; }

    // Every message posted so far, oldest first; the finished message has type 0.
    std::vector<std::unique_ptr<CVJobMessage>> Take()
    {
        std::vector<std::unique_ptr<CVJobMessage>> messages;
        m_target->SetHandler([&messages](const MSG& msg) -> LRESULT {
            EXPECT_EQ(msg.message, KezAD::GetArchiveJobMessage());
            messages.emplace_back(reinterpret_cast<CVJobMessage*>(msg.wParam));
            return 0;
        });
        m_target->DeliverAll();
        m_target->SetHandler({});
        return messages;
    }

    static std::vector<std::uint32_t> Types(const std::vector<std::unique_ptr<CVJobMessage>>& messages)
    {
        std::vector<std::uint32_t> types;
        for (const auto& message : messages)
            types.push_back(message->m_uiMessageType);
        return types;
    }

private:
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_hwnd;
};

// An archive model with unit bytes, written to a file by the library.
struct ArchiveContent
{
    kez::kza::ArchiveModel model;
    std::map<std::pair<CUUID, std::size_t>, std::vector<std::uint8_t>> units;

    bool Write(const std::string& path, const char* password = nullptr) const
    {
        CVDBArchive archive;
        if (!archive.LoadModel(model))
            return false;
        for (const auto& [key, bytes] : units)
            if (!archive.SetUnitData(key.first, key.second, bytes))
                return false;
        if (password != nullptr && !archive.SetCrypted(password))
            return false;
        return archive.Save(path.c_str());
    }
};

inline kez::kza::PathNameRecord FolderRecord(const CUUID& uuid, std::uint16_t type, const char* name,
                                             const CUUID& parent, std::uint16_t rights = 0x1FF)
{
    kez::kza::PathNameRecord path;
    path.uuid = uuid;
    path.type = type;
    path.name = name;
    path.parent = parent;
    path.rights = rights;
    path.owner = 2;
    path.created = 1700000000;
    path.modified = 1700000100;
    return path;
}

inline kez::kza::FileHeaderRecord FileRecord(const CUUID& uuid, std::uint16_t type, const char* name,
                                             std::uint64_t size, const CUUID& folder)
{
    kez::kza::FileHeaderRecord file;
    file.uuid = uuid;
    file.type = type;
    file.typeName = type == 49 ? "Image" : "Text";
    file.fileName = name;
    file.size = size;
    file.rights = 0x3F;
    file.owner = 2;
    file.created = 1700000200;
    file.modified = 1700000300;
    file.names = {{name, folder, 0}};
    return file;
}

inline kez::kza::UnitRecord UnitRecord(std::uint32_t id, const char* name, bool tokens)
{
    kez::kza::UnitRecord unit;
    unit.id = id;
    unit.name = name;
    unit.tokens = tokens;
    return unit;
}

} // namespace kez::test
