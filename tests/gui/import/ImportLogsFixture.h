#pragma once

// The import dialog with its logs written below a folder of the test's own: the log root
// option points there, the pauses between attempts to open a run's file are skipped, the
// shell's opener is recorded instead of started, and engine threads without an engine stand
// for the load balancer's.

#include "DlgImportFixture.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/ShellExecute.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kez::import::test {

// An engine thread that never starts an engine.
class CIdleImportThread : public CImportThread
{
public:
    explicit CIdleImportThread(std::uint16_t port = 7001)
    {
        m_bAutoDelete = FALSE;
        m_Socket.SetPort(port);
    }
    BOOL InitInstance() override { return TRUE; }
};

class ImportLogsFixture : public DlgImportTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DlgImportTest::SetUp());
        m_root = kez::test::TestEnvironment::MakeTempDir("importlogs");
        SetLogRoot(m_root.wstring());
        SetImportRunFileRetryPause([this](unsigned ms) { m_pauses.push_back(ms); });
        kez::win::SetShellExecuteHook([this](const std::vector<std::string>& arguments) {
            m_opened.push_back(arguments.back());
            return m_openerAnswer;
        });
    }

    void TearDown() override
    {
        if (m_pDialog != nullptr) {
            m_pDialog->m_pLoadBalancer = nullptr;
            m_pDialog->CloseLogAndBackupFiles();
        }
        kez::win::SetShellExecuteHook(nullptr);
        SetImportRunFileRetryPause(nullptr);
        DlgImportTest::TearDown();
    }

    static void SetLogRoot(const std::wstring& root)
    {
        CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
        ASSERT_NE(options, nullptr);
        COptionsImportGeneral edited(*options->GetOptionsImportGeneral());
        edited.SetOptionValue<std::wstring>(COptionsImportGeneral::idLogBaseDir, root);
        options->SetOptionsImportGeneral(edited);
    }
    static std::wstring LogRoot()
    {
        return CKezDbManagerOptions::GetInstance()->GetOptionsImportGeneral()->CopyValue<std::wstring>(
            COptionsImportGeneral::idLogBaseDir);
    }

    // The dialog of a folder run from dataFolder whose logs are open.
    CDlgImport& OpenRun(std::uint32_t kind = eImportSourceDataFolder, const std::wstring& dataFolder = L"/data 2x")
    {
        CDlgImport& dialog = Open();
        m_pDialog = &dialog;
        dialog.m_uiSourceKind = kind;
        dialog.m_strDataFolder = dataFolder;
        dialog.m_strSelectedBackupFile = L"/old/run/Backup/Backup.bak";
        EXPECT_TRUE(dialog.OpenLogFiles());
        return dialog;
    }

    static std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The file's lines without their CR LF; the last one when it has no end too.
    static std::vector<std::string> Lines(const std::filesystem::path& path)
    {
        const std::string bytes = ReadBytes(path);
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        if (start < bytes.size())
            lines.push_back(bytes.substr(start));
        return lines;
    }
    std::filesystem::path RunFile(const char* name) const
    {
        return std::filesystem::path(m_pDialog->GetLogFolder()) / name;
    }

    std::filesystem::path m_root;
    CDlgImport* m_pDialog = nullptr;
    std::vector<unsigned> m_pauses;
    std::vector<std::string> m_opened;
    int m_openerAnswer = 0;
};

} // namespace kez::import::test
