#pragma once

#include "base/utilities/ErrorReportUi.h"

#include <atomic>

namespace kez::shell {

// The application's side of failed checks: the boxes through the message-box presenter,
// the application's two flags, the abort hook and closing the main window.
class CAppErrorReportUi : public KezDebug::IErrorReportUi
{
public:
    bool HasApplication() override;
    std::wstring GetApplicationName() override;
    bool IsFatalErrorReported() override { return m_fatalReported.load(); }
    void SetFatalErrorReported(bool set) override { m_fatalReported.store(set); }
    bool IsAbortHookCalled() override { return m_abortHookCalled.load(); }
    void SetAbortHookCalled(bool set) override { m_abortHookCalled.store(set); }
    void OnAbort() override;
    void OnReport(const KezDebug::SErrorReport& report) override;
    int MessageBox(const KezDebug::SErrorReport& report, const std::wstring& text, const std::wstring& caption,
                   UINT type) override;
    void MessageBoxNonBlocking(const KezDebug::SErrorReport& report, const std::wstring& text, int type,
                               const std::wstring& caption) override;
    bool CloseMainWindow() override;

private:
    std::atomic<bool> m_fatalReported{false};
    std::atomic<bool> m_abortHookCalled{false};
};

} // namespace kez::shell
