#pragma once

// A load balancer and engine threads as objects only (no thread of theirs runs): the test
// plays the engines by setting their events, and the dialog window records what the
// balancer posts to it.

#include "base/platform/win/Messages.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/Wnd.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kez::import::test {

// The handlers of the balancer's thread messages, for calling them directly.
class CBalancerUnderTest : public CLoadBalanceImportThread
{
public:
    using CLoadBalanceImportThread::CheckForExit;
    using CLoadBalanceImportThread::DoIncreaseOfImportThreads;
    using CLoadBalanceImportThread::DoInvokeNewImport;
    using CLoadBalanceImportThread::OnDisplayEndOfImportOfOneFileDone;
    using CLoadBalanceImportThread::OnRealImportOfOneFileDone;
};

// A window whose posts the test reads.
class CRecordingDialog : public CWnd
{
public:
    CRecordingDialog() : m_target(std::make_shared<kez::test::RecordingWindowTarget>())
    {
        m_hWnd = kez::win::CreateWindowHandle(m_target);
    }
    ~CRecordingDialog() override
    {
        kez::win::DestroyWindowHandle(m_hWnd);
        m_hWnd = nullptr;
    }
    // The posts of one id, oldest first.
    std::vector<MSG> Posted(UINT message) const
    {
        std::vector<MSG> posts;
        for (const MSG& msg : m_target->Pending())
            if (msg.message == message)
                posts.push_back(msg);
        return posts;
    }

private:
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
};

class BalancerFixture : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kBasePort = 7000;

    void SetUp() override
    {
        m_folder = kez::test::TestEnvironment::MakeTempDir("balancer");
        m_listPath = m_folder / "FilesToImport.bak";
        m_balancer.m_strLogFolder = m_folder.wstring();
        m_balancer.m_pDlgImport = &m_dialog;
        m_balancer.m_usBasePort = kBasePort;
        m_balancer.m_iFileFilesToImport = ::open(m_listPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_balancer.m_pEventEngineStartup = new CEvent(TRUE, FALSE);
        ASSERT_GE(m_balancer.m_iFileFilesToImport, 0);
        // The import phase after the analysis, at level 0.
        m_balancer.m_bImporting = true;
        m_balancer.m_uiCurrentLevel = 0;
    }
    void TearDown() override
    {
        m_balancer.m_setImportThreads.clear();
        ::close(m_balancer.m_iFileFilesToImport);
        delete m_balancer.m_pEventEngineStartup;
        m_balancer.m_pEventEngineStartup = nullptr;
        for (CImportThread* thread : m_threads) {
            delete thread->m_pFileToImport;
            thread->m_pFileToImport = nullptr;
        }
    }

    // Free import engines on the ports above the base port, or on the offsets given.
    void AddThreads(unsigned count, std::vector<unsigned> offsets = {})
    {
        for (unsigned i = 0; i < count; ++i) {
            m_owned.push_back(std::make_unique<CImportThread>());
            CImportThread* thread = m_owned.back().get();
            thread->m_pLoadBalancer = &m_balancer;
            const unsigned offset = i < offsets.size() ? offsets[i] : static_cast<unsigned>(1 + m_threads.size());
            thread->m_Socket.SetPort(static_cast<std::uint16_t>(kBasePort + offset));
            thread->m_pEventAvailableAfterStartup->SetEvent();
            thread->m_pEventAvailable->SetEvent();
            m_threads.push_back(thread);
            m_balancer.m_setImportThreads.insert(thread);
        }
        m_balancer.m_uiNumberOfImportThreads = static_cast<std::uint32_t>(m_balancer.m_setImportThreads.size());
    }
    // The threads in the balancer's order.
    std::vector<CImportThread*> InSetOrder() const
    {
        return {m_balancer.m_setImportThreads.begin(), m_balancer.m_setImportThreads.end()};
    }

    bool Queue(const std::wstring& path, std::uint32_t size, EImportFileType type, std::uint8_t level,
               bool alreadyImported = false)
    {
        SFileToImport file;
        file.strFile = path;
        file.uiSize = size;
        file.eType = type;
        file.ucLevel = level;
        return m_balancer.AddToListOfFilesToImport(file, alreadyImported);
    }

    // One step of the dispatch loop: the thread that got a file, or null.
    CImportThread* DispatchOne()
    {
        bool waitForAll = false;
        if (!m_balancer.IsImportPossible(waitForAll))
            return nullptr;
        CLoadBalanceImportThread::LevelSet::iterator position;
        CImportThread* thread = m_balancer.GetFreeImporterThread(waitForAll, &position);
        if (thread)
            m_balancer.StartImportOfOneFile(thread, position);
        return thread;
    }

    // The engine answered the thread's file with the result, and the dialog showed both ends.
    void Finish(CImportThread* thread, std::int32_t result = 0)
    {
        ASSERT_NE(thread->m_pFileToImport, nullptr);
        thread->m_pFileToImport->iResult = result;
        m_balancer.OnRealImportOfOneFileDone(reinterpret_cast<WPARAM>(thread), 0);
        m_balancer.OnDisplayEndOfImportOfOneFileDone(reinterpret_cast<WPARAM>(thread), 0);
    }

    static std::wstring FileOf(const CImportThread* thread)
    {
        return thread && thread->m_pFileToImport ? thread->m_pFileToImport->strFile : std::wstring();
    }

    std::string ListFile() const
    {
        std::ifstream in(m_listPath, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> DebugLines() const
    {
        std::ifstream in(m_folder / "Debug.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool DebugLogHas(const std::string& text) const
    {
        for (const std::string& line : DebugLines())
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_listPath;
    CRecordingDialog m_dialog;
    CBalancerUnderTest m_balancer;
    std::vector<std::unique_ptr<CImportThread>> m_owned;
    std::vector<CImportThread*> m_threads;
};

} // namespace kez::import::test
