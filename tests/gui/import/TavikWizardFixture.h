#pragma once

// The Tavik import wizard over the embedded server "Studio": the console logged in as the
// Administrator, the importer's session source installed as the program does, a SQLite Tavik
// source written into the test's own folder, the logs below that folder, and the wizard
// opened offscreen through the application. Message boxes are answered by `boxes` (queue the
// answers before the box comes); Done waits for the thread's last message.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportTavik.h"
#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/servers/TavikSessionSource.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kez::import::test {

class TavikWizardTest : public kez::test::StudioServerTest
{
protected:
    TavikWizardTest() : StudioServerTest("tavik wizard test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        RegisterTavikImportMessages();
        KezServers::CTavikSessionSource::Install();
        m_previousSeam = kez::shell::SetTavikImportSheet(&GetTavikImportSheetSeam());
        folder = kez::test::TestEnvironment::MakeTempDir("tavik");
        ASSERT_NO_FATAL_FAILURE(WriteSource());
        SetTavikOption(COptionsImportTavik::idLogBaseDir, folder.wstring() + L"/");
        SetTavikOption(COptionsImportTavik::idUseConnString, std::wstring(L"0"));
    }

    void TearDown() override
    {
        if (CTavikImportSheet* wizard = Wizard(); wizard != nullptr && wizard->GetSafeHwnd() != nullptr) {
            wizard->WaitForImportThread(CTavikImportSheet::kWaitSeconds);
            wizard->DestroyWindow();
        }
        QCoreApplication::processEvents();
        KezServers::CTavikSessionSource::Remove();
        kez::shell::SetTavikImportSheet(m_previousSeam);
        if (!m_bErrorReportsExpected) {
            EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
                << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        }
        StudioServerTest::TearDown();
    }

    template <class T> static void SetTavikOption(unsigned id, const T& value)
    {
        CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
        ASSERT_NE(options, nullptr);
        COptionsImportTavik edited(*options->GetOptionsImportTavik());
        edited.SetOptionValue<T>(id, value);
        options->SetOptionsImportTavik(edited);
    }

    // Writes the source file anew with this content.
    void WriteSource(const kez::tavik::SSourceContent& content = {})
    {
        std::wstring error;
        ASSERT_TRUE(kez::tavik::WriteSqliteSource(SourceFile(), content, error)) << kez::utils::WideToUtf8(error);
    }
    std::filesystem::path SourceFile() const { return folder / "source.db"; }
    std::wstring SourceConnection() const { return kez::tavik::SqliteOdbcConnection(SourceFile()); }

    static CKezDbManagerApp& App() { return *dynamic_cast<CKezDbManagerApp*>(AfxGetApp()); }
    static CTavikImportSheet* Wizard() { return App().GetTavikImportWizard(); }

    // Opens the application's wizard; null when it did not open.
    CTavikImportSheet* Open()
    {
        App().OpenTavikImportWizard();
        QCoreApplication::processEvents();
        return Wizard();
    }

    static void Command(CWnd& window, UINT id)
    {
        window.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        QCoreApplication::processEvents();
    }

    // Chooses the destination server in the connect page's box.
    static void ChooseDestination(CTavikImportSheet& sheet, std::uint16_t id)
    {
        CCbServer& combo = sheet.m_pgConnect.GetServerCombo();
        for (int i = 0; i < combo.GetCount(); ++i) {
            if (combo.GetServerOfItem(i) == id) {
                combo.SetCurSel(i);
                sheet.m_pgConnect.OnSelChangeServer();
            }
        }
        QCoreApplication::processEvents();
    }

    // Switches the connect page to its "connection string" mode and types the text.
    static void TypeConnectionString(CTavikImportSheet& sheet, const std::wstring& text)
    {
        CTavikImportPgConnect& page = sheet.m_pgConnect;
        if (auto* box = static_cast<CCheckButton*>(page.GetDlgItem(CTavikImportPgConnect::IDC_CK_CONNECTION_STRING));
            box != nullptr && box->GetCheck() != BST_CHECKED) {
            box->SetCheck(BST_CHECKED);
            Command(page, CTavikImportPgConnect::IDC_CK_CONNECTION_STRING);
        }
        if (CWnd* edit = page.GetDlgItem(CTavikImportPgConnect::IDC_ED_CONNECT)) {
            edit->SetWindowText(text.c_str());
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CTavikImportPgConnect::IDC_ED_CONNECT, EN_CHANGE), 0);
        }
        QCoreApplication::processEvents();
    }

    static void PressVerify(CTavikImportSheet& sheet)
    {
        Command(sheet.m_pgConnect, CTavikImportPgConnect::IDC_PB_VERIFY);
    }
    static void PressNext(CTavikImportSheet& sheet) { Press(sheet, ID_WIZNEXT); }
    static void PressBack(CTavikImportSheet& sheet) { Press(sheet, ID_WIZBACK); }
    static void PressFinish(CTavikImportSheet& sheet) { Press(sheet, ID_WIZFINISH); }
    static void PressCancel(CTavikImportSheet& sheet) { Press(sheet, IDCANCEL); }
    static void Press(CTavikImportSheet& sheet, UINT id)
    {
        sheet.UpdateButtons();
        Command(sheet, id);
    }

    // Waits for the thread's "Done" to be handled; false on a time-out.
    static bool WaitForDone(CTavikImportSheet& sheet, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return !sheet.m_bRunning; }, timeoutMs);
    }

    // The connection check of the source text on the Studio: a complete round trip.
    bool Verify(CTavikImportSheet& sheet, const std::wstring& source)
    {
        ChooseDestination(sheet, serverId);
        TypeConnectionString(sheet, source);
        PressVerify(sheet);
        return WaitForDone(sheet);
    }

    static std::wstring ButtonText(CTavikImportSheet& sheet, int id)
    {
        std::wstring text;
        if (CWnd* button = sheet.GetDlgItem(id))
            button->GetWindowText(text);
        return text;
    }
    static bool ButtonEnabled(CTavikImportSheet& sheet, int id)
    {
        CWnd* button = sheet.GetDlgItem(id);
        return button != nullptr && button->IsWindowEnabled() != FALSE;
    }

    kez::test::MessageBoxResponder boxes{IDOK};
    std::filesystem::path folder;
    bool m_bErrorReportsExpected = false;

private:
    kez::shell::ITavikImportSheet* m_previousSeam = nullptr;
};

} // namespace kez::import::test
