#pragma once

// The online sessions window over an embedded server "Studio" with the Administrator and a
// plain user "paul", the console logged in as one of them.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/RowKezDbSession.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kez::sessions::test {

inline constexpr std::uint32_t kLoginMask = 0x43F;
inline constexpr const char* kPaulPassword = "Paul-Passw0rd!";
// The id of the shutdown task the cases store and show.
inline constexpr char kTaskId[] = "1764F3A5-D25A-45AF-A4FF0C90E3BA9218";

inline std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// An embedded server "Studio" with the Administrator and a plain user "paul"; the console logs
// in as consoleUser. Engine sessions opened on the engine appear as other programs' sessions.
class OnlineUsersTest : public kez::test::StudioServerTest
{
protected:
    OnlineUsersTest() : StudioServerTest("sessions test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
    }

    void TearDown() override
    {
        if (CDlgOnlineUsers* open = CDlgOnlineUsers::GetOpen())
            open->DestroyWindow();
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    // Runs the modal dialog of type T that action opens: inside, look sees it and ends it.
    // False when none opened.
    template <typename T>
    static bool WithModal(const std::function<void()>& action, const std::function<void(T&)>& look)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog =
                modal ? dynamic_cast<T*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(modal))) : nullptr;
            if (!dialog || seen)
                return;
            seen = true;
            poll.stop();
            look(*dialog);
        });
        poll.start();
        action();
        return seen;
    }

    CDlgOnlineUsers* Open(UINT command = CDlgOnlineUsers::kCommandActiveSessions)
    {
        CDlgOnlineUsers::Display(nullptr, command);
        return CDlgOnlineUsers::GetOpen();
    }

    static std::wstring Caption(CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }

    static std::vector<std::wstring> InfoRows(CDlgOnlineUsers& window)
    {
        std::vector<std::wstring> rows;
        for (std::size_t i = 0; i < window.GetList().GetRowCount(); ++i)
            rows.push_back(window.GetList().GetRowAt(i)->GetColumn<std::wstring>(0));
        return rows;
    }
};

class OnlineUsersAsPaulTest : public OnlineUsersTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        OnlineUsersTest::SetUp();
    }
};

} // namespace kez::sessions::test
