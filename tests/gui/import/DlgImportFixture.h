#pragma once

// The import dialog over the embedded server "Studio": the console logged in as the
// Administrator, the application's main window, the dialog's host installed as the program
// does, and the dialog made and shown offscreen. Message boxes are answered by `boxes`
// (queue the answers before the box comes), file and folder dialogs by AnswerFileDialog /
// CancelFileDialog (set before the dialog opens). The computer's processor count and memory
// are fixed (8 processors, 4 GiB) unless a case sets others before Open.

#include "base/platform/win/SystemInfo.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/DlgImport.h"
#include "gui/import/ImportDialogHost.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kez::import::test {

class DlgImportTest : public kez::test::StudioServerTest
{
protected:
    static constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

    DlgImportTest() : StudioServerTest("import dialog test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        m_previousHost = kez::shell::SetImportDialogHost(&CImportDialogHost::Instance());
        m_previousImports = kez::shell::SetServerImports(&CImportDialogHost::Instance());
        SetFigures(8, 4 * kGiB);
    }

    void TearDown() override
    {
        if (CDlgImport::GetOpenDialog() != nullptr)
            CDlgImport::FreeDlg();
        kez::shell::SetImportDialogHost(m_previousHost);
        kez::shell::SetServerImports(m_previousImports);
        kez::win::SetSystemFiguresForTests(std::nullopt);
        if (!m_bErrorReportsExpected) {
            EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
                << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        }
        StudioServerTest::TearDown();
    }

    static void SetFigures(std::uint32_t processors, std::uint64_t memory)
    {
        kez::win::SetSystemFiguresForTests(kez::win::SSystemFigures{processors, memory});
    }

    // Makes and shows the application's dialog with the main window as owner. Kind 0 runs no
    // source command; 1 to 5 run theirs at once (answer their file dialog first).
    CDlgImport& Open(std::uint32_t kind = eImportSourceNone)
    {
        auto* dialog = new CDlgImport(AfxGetMainWnd(), kind);
        EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
        EXPECT_EQ(CDlgImport::GetOpenDialog(), dialog);
        QCoreApplication::processEvents();
        return *dialog;
    }

    // The next file or folder dialog chooses the path (typed into its name box) and is accepted.
    static void AnswerFileDialog(const std::wstring& path)
    {
        kez::ui::test::WhenModalShown<QFileDialog>([path](QFileDialog& shown) {
            kez::ui::test::TypeFileName(shown, QString::fromStdWString(path));
            static_cast<QDialog&>(shown).accept();
        });
    }
    static void CancelFileDialog()
    {
        kez::ui::test::WhenModalShown<QFileDialog>([](QFileDialog& shown) { static_cast<QDialog&>(shown).reject(); });
    }

    static std::wstring Text(const CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }
    static bool Enabled(const CWnd& control) { return control.IsWindowEnabled() != FALSE; }

    // The entries of a combo box, in order.
    static std::vector<std::wstring> Entries(const CComboBox& combo)
    {
        std::vector<std::wstring> entries;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            entries.push_back(text);
        }
        return entries;
    }

    // Cases that provoke an internal error on purpose set this.
    bool m_bErrorReportsExpected = false;

private:
    kez::shell::IImportDialogHost* m_previousHost = nullptr;
    kez::shell::IServerImports* m_previousImports = nullptr;
};

} // namespace kez::import::test
