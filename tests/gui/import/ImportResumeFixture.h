/*
 * Gives the resume tests a server to import into: it creates one, starts the shell application,
 * logs in over a single connection and registers that connection with the application. A test then
 * writes a backup folder, queues the answer to the file dialog, opens the import dialog and lets
 * it load the backup. The helpers share the connection, the dialog and the temporary folder, and
 * the order of teardown matters: the dialog goes first, then the registration and the connection,
 * and the application last.
 */
#pragma once

// The import dialog on an embedded server the console is logged in to, and backup folders
// of the test's own making, for the tests of resuming a run.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgImport.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace kez::import::test {

class ImportResumeFixture : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        std::string problem;
        // A derived fixture that clears the flag must do so before it calls this method; the login
        // below still runs against the server that exists.
        if (m_bCreateServer) {
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, problem)) << problem;
        }
        ASSERT_TRUE(Start());
        m_connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
        ASSERT_TRUE(m_connection->OpenServerAny(kez::utils::FromUtf8(kServer), L"localhost", kez::test::kPort))
            << m_connection->GetLastErrorStr();
        ASSERT_TRUE(m_connection->DoLogin(L"Administrator", kez::utils::FromUtf8(kez::test::kAdminPassword)));
        // The application gets a plain pointer while m_connection stays the owner, so the server
        // has to be unregistered before the connection is destroyed.
        ASSERT_TRUE(app->AddToAvailableServers(m_connection.get(), false));
        m_folder = kez::test::TestEnvironment::MakeTempDir("resume");
    }
    void TearDown() override
    {
        CloseDialog();
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the
        // connection may not exist yet.
        if (m_connection)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_connection.get()));
        m_connection.reset();
        ShellAppTest::TearDown();
    }

    CDlgImport& OpenDialog()
    {
        // Without this the new dialog would be constructed while the old one still lives. A
        // reference returned by an earlier call dangles from here on.
        CloseDialog();
        m_dialog = std::make_unique<CDlgImport>(app->m_pMainWnd, eImportSourceNone);
        return *m_dialog;
    }
    void CloseDialog()
    {
        // qWaitFor keeps the event loop running so that the action can end. After 30 seconds a
        // failure is recorded and the dialog is destroyed all the same.
        if (m_dialog && m_dialog->GetLongActionDialog() != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialog->GetLongActionCode() == eLongActionNone; }, 30000));
        }
        m_dialog.reset();
    }

    template <class T> static void SetImportOption(unsigned int id, const T& value)
    {
        CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
        ASSERT_NE(options, nullptr);
        // Works on a copy and hands it back whole, so the other import options keep their values.
        // A failed assertion leaves just this helper; callers that must stop wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        COptionsImportGeneral edited(*options->GetOptionsImportGeneral());
        edited.SetOptionValue<T>(id, value);
        options->SetOptionsImportGeneral(edited);
    }
    static void SetAutoStartResume(bool on) { SetImportOption<bool>(COptionsImportGeneral::idDoAutoStartResume, on); }

    // Answers the next file dialog with path.
    static void AnswerFileDialog(const std::filesystem::path& path)
    {
        // Must be called before the code that opens the dialog, because that call blocks in the
        // modal loop. The path is captured by value since the handler runs after this method has
        // returned.
        kez::ui::test::WhenModalShown<QFileDialog>([path](QFileDialog& dialog) {
            dialog.setDirectory(QString::fromStdString(path.parent_path().string()));
            kez::ui::test::TypeFileName(dialog, QString::fromStdString(path.filename().string()));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A Backup.bak with the values given (and the three list paths of its folder unless
    // given), the result entry of the test's server when result is not negative.
    std::filesystem::path WriteBackup(const std::filesystem::path& folder, std::map<std::wstring, std::wstring> values,
                                      int result)
    {
        std::filesystem::create_directories(folder);
        const std::filesystem::path backup = folder / "Backup.bak";
        // A path given by the caller wins: with FilesToImport set to /nonexistent/x.bak, just the
        // other two lists point into the folder.
        for (const char* list : {"FilesToAnalyze", "FilesToImport", "ArchivesToAnalyze"})
            values.try_emplace(kez::utils::FromUtf8(list), (folder / (std::string(list) + ".bak")).wstring());
        // An empty value leaves its key out of the file, which is how a test writes a backup that
        // lacks a setting.
        for (const auto& [key, value] : values)
            if (!value.empty())
                app->WriteStringToIniFile(backup.wstring(), L"BackupInfos", key, value, L"");
        // A negative result writes no entry, so the application is not told of this backup.
        if (result >= 0) {
            const std::wstring file = backup.wstring();
            app->SetLastImportResult(m_connection->GetHost(), m_connection->GetServerName(),
                                     static_cast<unsigned>(result), &file);
        }
        return backup;
    }

    std::wstring StatusText() const
    {
        return m_dialog && m_dialog->m_pStatusBar ? m_dialog->m_pStatusBar->GetText(0) : std::wstring();
    }

    static constexpr const char* kServer = "ImportTarget";
    // Off: the server exists already (made by another process).
    bool m_bCreateServer = true;
    // Declared before the connection and the dialog, so it is destroyed after them.
    kez::test::TestServerRoot m_root{"resume"};
    std::unique_ptr<CKezDbServer> m_connection;
    std::unique_ptr<CDlgImport> m_dialog;
    std::filesystem::path m_folder;
};

} // namespace kez::import::test
