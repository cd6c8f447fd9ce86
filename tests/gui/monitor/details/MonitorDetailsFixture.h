/*
 * Sets up what each dialog test starts from: a server holding one folder with three files, an
 * attached console, and a main window that counts close notifications. SetUp() adds the server's
 * contents before it attaches the console, and makes the counting window the application's main
 * window last. TearDown() undoes this from the dialog outwards. The small helpers at the end open
 * the dialog and read windows and combo boxes.
 */
#pragma once

// The monitor details dialog over an embedded server "Studio" with files of two types, the
// console logged in as the Administrator or as the plain user "paul".

#include "gui/monitor/details/MonitorDetailsDialog.h"

#include "base/platform/engineapi/ServerEngine.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::monitor::test {

// A main window that counts the close notifications it receives.
class CCloseRecorder : public CWnd
{
public:
    int closes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts only messages with both parameters 0, the form the dialog's notification has.
        // Every message still goes on to the base class, so the window behaves as usual.
        if (message == CMonitorDetailsDialog::m_msgClose && wParam == 0 && lParam == 0)
            ++closes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MonitorDetailsTest : public kez::test::StudioServerTest
{
protected:
    static constexpr std::uint16_t kTypeScene = 48;
    static constexpr std::uint16_t kTypeImage = 49;

    MonitorDetailsTest() : StudioServerTest("monitor test") {}

    void SetUp() override
    {
        // A failed ASSERT inside a helper leaves only that helper. The wrapper makes SetUp() stop
        // too, instead of going on with half a server.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        CVDBConstants::DBERROR error;
        // Fills in `folder`, the container that AddFile() puts its files into, so it has to come
        // before them.
        ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "work", 1, folder, error)) << error.GetText();
        AddFile("a.kzs", kTypeScene, 10);
        AddFile("b.kzs", kTypeScene, 2000);
        AddFile("c.png", kTypeImage, 3000);
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        ASSERT_TRUE(main.CreateEx(0, L"Frame", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
        // The former main window is kept so that TearDown() can put it back.
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = &main;
    }

    void TearDown() override
    {
        // The dialog goes first, while its parent window still exists. Closing is harmless when a
        // test has already closed it.
        CMonitorDetailsDialog::Close(serverId);
        // There may be no application if SetUp() ended early. The pointer is restored before
        // `main` is destroyed, so it does not point to a dead window.
        if (app)
            app->m_pMainWnd = previousMain;
        main.DestroyWindow();
        // Any error report recorded during a test makes it fail, even when its own checks passed.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    void AddFile(const std::string& name, std::uint16_t type, std::uint64_t size)
    {
        // Only a record with name, type and size is added, without contents, so a test can ask for
        // a file of 300 MiB at no cost.
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
    }

    // Session 0 stands for all sessions and leaves the functions hidden.
    CMonitorDetailsDialog* Open(std::uint32_t session = 0)
    {
        return CMonitorDetailsDialog::Display(serverId, true, session);
    }

    static CRect WindowRect(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }

    static std::vector<std::wstring> ComboTexts(CComboBox& combo)
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }

    CCloseRecorder main;
    CWnd* previousMain = nullptr;
    CUUID folder;
};

class MonitorDetailsAsPaulTest : public MonitorDetailsTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp(), which attaches the console with this user.
        consoleUser = "paul";
        MonitorDetailsTest::SetUp();
    }
};

} // namespace kez::monitor::test
