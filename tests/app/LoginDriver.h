#pragma once

#include "base/utilities/TextConversion.h"
#include "gui/login/DlgLogin.h"
#include "gui/platform/ui/Edit.h"
#include "support/Wait.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace kez::test {

// Logs in through the login dialog made at start-up, as a person would: the dialog shown
// for the server, the password typed, Login pressed; returns once the login has ended.
inline void LogInThroughTheDialog(const wchar_t* server, const wchar_t* user, const std::string& password, int port,
                                  const wchar_t* namingService = L"LOCALHOST")
{
    CDlgLogin* dialog = CDlgLogin::GetLoginDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->ShowDialogFor(namingService, server, user, port);
    auto* edit = dynamic_cast<CEdit*>(dialog->GetDlgItem(CDlgLogin::IDC_EDT_PASSWORD));
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(kez::utils::FromUtf8(password).c_str());
    QWidget* widget = dialog->GetWidget();
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_PB_LOGIN, 0), 0);
    // The login runs on its job while the event loop turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsLoginRunning(); }, static_cast<int>(kWaitLimit.count())));
}

} // namespace kez::test
