#pragma once

// Running archive jobs without a job thread: an archive built in memory, a handle over it,
// an owner that answers the jobs' questions and a receiver that keeps what they post.

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// The UUID of test object n.
inline CUUID Id(std::uint32_t n)
{
    return CUUID(n);
}

// Builds an archive's tables in memory.
struct SArchiveModelBuilder
{
    kez::kza::ArchiveModel model;

    SArchiveModelBuilder& Folder(std::uint32_t id, const std::string& name, std::uint32_t parent = 0,
                                 std::uint16_t type = 1)
    {
        kez::kza::PathNameRecord folder;
        folder.uuid = Id(id);
        folder.type = type;
        folder.name = name;
        if (parent)
            folder.parent = Id(parent);
        model.paths.push_back(folder);
        return *this;
    }
    // A file listed in each folder of folders (0: the archive's top).
    kez::kza::FileHeaderRecord& File(std::uint32_t id, const std::string& name, std::uint16_t type,
                                     const std::vector<std::uint32_t>& folders)
    {
        kez::kza::FileHeaderRecord file;
        file.uuid = Id(id);
        file.type = type;
        file.fileName = name;
        file.size = 100 + id;
        file.usageCounter = 1;
        for (std::uint32_t folder : folders)
            file.names.push_back({name, folder ? Id(folder) : CUUID(), 0});
        model.files.push_back(file);
        return model.files.back();
    }
    SArchiveModelBuilder& Keyword(std::uint32_t id, const std::string& name)
    {
        model.keywords.push_back({id, name, 0});
        return *this;
    }
    SArchiveModelBuilder& User(std::uint32_t id, const std::string& name)
    {
        model.users.push_back({id, name, 0});
        return *this;
    }
    SArchiveModelBuilder& EntryPoint(std::uint32_t id)
    {
        model.entryPoints.push_back(Id(id));
        return *this;
    }
};

// A handle over an archive the test loaded; LoadToLevel answers as told.
class CTestArchiveHandle : public IArchiveJobHandle
{
public:
    explicit CTestArchiveHandle(kez::kza::ArchiveModel model) { m_archive.LoadModel(std::move(model)); }

    bool LoadToLevel(int level, bool) override
    {
        m_vecRequested.push_back(level);
        if (level > m_iMaxLevel)
            return false;
        m_iLevel = std::max(m_iLevel, level);
        return true;
    }
    bool ReOpenArchive(std::uint32_t) override { return false; }
    bool Unload() override
    {
        m_iLevel = 0;
        return true;
    }
    int GetLoadLevel() const override { return m_iLevel; }
    CVDBArchive& GetArchive() override { return m_archive; }

    int m_iMaxLevel = 3;
    int m_iLevel = 0;
    std::vector<int> m_vecRequested;

private:
    CVDBArchive m_archive;
};

// The job thread's side without a thread: ShouldStopJob answers true from its check
// number m_iStopAfter on (counting from 1; 0 never).
class CTestJobOwner : public CVThreadJobsBase
{
public:
    explicit CTestJobOwner(IArchiveJobHandle* handle) : m_pHandle(handle) {}

    UINT GetMessageId() const override { return KezAD::GetArchiveJobMessage(); }
    bool ShouldStopJob() override
    {
        ++m_iChecks;
        return m_iStopAfter != 0 && m_iChecks >= m_iStopAfter;
    }
    CVJobArchive* GetCurrentJob() const override { return m_pCurrent; }
    IArchiveJobHandle* GetArchiveHandle() const override { return m_pHandle; }

    // Runs the job as the thread does, then deletes it.
    void Run(CVJobArchive* job)
    {
        m_pCurrent = job;
        RunJob(job);
        m_pCurrent = nullptr;
        DeleteJobWithUserData(job);
    }

    int m_iChecks = 0;
    int m_iStopAfter = 0;

private:
    IArchiveJobHandle* m_pHandle;
    CVJobArchive* m_pCurrent = nullptr;
};

// A receiver window that takes over every job message posted to it.
class CJobMessageReceiver
{
public:
    CJobMessageReceiver()
    {
        m_pTarget = std::make_shared<RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == KezAD::GetArchiveJobMessage())
                m_vecMessages.emplace_back(reinterpret_cast<CVJobMessage*>(msg.wParam));
            return 0;
        });
        m_hWnd = kez::win::CreateWindowHandle(m_pTarget);
    }
    ~CJobMessageReceiver()
    {
        Deliver();
        Clear();
        kez::win::DestroyWindowHandle(m_hWnd);
    }
    CJobMessageReceiver(const CJobMessageReceiver&) = delete;
    CJobMessageReceiver& operator=(const CJobMessageReceiver&) = delete;

    HWND Window() const { return m_hWnd; }
    void Deliver() { m_pTarget->DeliverAll(); }
    // The messages of that class, in posting order.
    template <class T> std::vector<T*> Of() const
    {
        std::vector<T*> found;
        for (const auto& message : m_vecMessages)
            if (auto* typed = dynamic_cast<T*>(message.get()))
                found.push_back(typed);
        return found;
    }
    std::vector<std::uint32_t> Types() const
    {
        std::vector<std::uint32_t> types;
        for (const auto& message : m_vecMessages)
            types.push_back(message->m_uiMessageType);
        return types;
    }
    // Deletes what was received; rows of row messages with them.
    void Clear()
    {
        for (auto& message : m_vecMessages)
            if (auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get()))
                rows->ClearRows();
        m_vecMessages.clear();
    }

    std::vector<std::unique_ptr<CVJobMessage>> m_vecMessages;

private:
    std::shared_ptr<RecordingWindowTarget> m_pTarget;
    HWND m_hWnd = nullptr;
};

} // namespace kez::test
