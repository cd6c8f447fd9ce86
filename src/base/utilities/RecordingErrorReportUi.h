#pragma once

#include "base/utilities/ErrorReportUi.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace KezDebug {

struct SRecordedBox
{
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    bool nonBlocking = false;
    int answer = 0; // 0 for a non-blocking box
};

struct SRecordedReport
{
    SErrorReport report;
    std::vector<SRecordedBox> boxes;
};

// The report UI in force until the application installs its own: it keeps the last
// kMaxKeptReports reports with their boxes, answers each box with its default button
// (or the answer set), and plays an application with a main window whose close returns
// at once. Each box is also written to standard error unless echo is switched off.
// Thread-safe.
class CRecordingErrorReportUi : public IErrorReportUi
{
public:
    // Older reports are forgotten beyond this many, so a long run (a fuzzer) stays small.
    static constexpr std::size_t kMaxKeptReports = 256;

    CRecordingErrorReportUi();

    // Forgets records, flags, counters, answers and callbacks; application and main
    // window present again.
    void Reset();

    void SetHasApplication(bool has) { m_bHasApplication = has; }
    void SetHasMainWindow(bool has) { m_bHasMainWindow = has; }
    void SetApplicationName(const std::wstring& name);
    // Answer of every later blocking box; 0 takes the box's default button.
    void SetAnswer(int answer) { m_iAnswer = answer; }
    void SetEcho(bool echo) { m_bEcho = echo; }
    // Run while a blocking box is up / while the main window handles its close.
    void SetOnMessageBox(std::function<void(const SErrorReport&)> callback);
    void SetOnCloseMainWindow(std::function<void()> callback);
    void SetOnAbort(std::function<void()> callback);

    // The kept reports, oldest first, and their number.
    std::vector<SRecordedReport> GetReports() const;
    std::size_t GetReportCount() const;
    // The last report; an empty record when there is none.
    SRecordedReport GetLastReport() const;
    int GetAbortHookCalls() const { return m_iAbortHookCalls; }
    int GetCloseMainWindowCalls() const { return m_iCloseCalls; }

    // The button a box of this type answers by default (MB_DEFBUTTONn of its buttons).
    static int DefaultAnswer(UINT type);

    bool HasApplication() override { return m_bHasApplication; }
    std::wstring GetApplicationName() override;
    bool IsFatalErrorReported() override { return m_bFatalErrorReported; }
    void SetFatalErrorReported(bool set) override { m_bFatalErrorReported = set; }
    bool IsAbortHookCalled() override { return m_bAbortHookCalled; }
    void SetAbortHookCalled(bool set) override { m_bAbortHookCalled = set; }
    void OnAbort() override;
    void OnReport(const SErrorReport& report) override;
    int MessageBox(const SErrorReport& report, const std::wstring& text, const std::wstring& caption,
                   UINT type) override;
    void MessageBoxNonBlocking(const SErrorReport& report, const std::wstring& text, int type,
                               const std::wstring& caption) override;
    bool CloseMainWindow() override;

private:
    void AddBox(const SRecordedBox& box);
    // Appends a record, forgetting the oldest beyond the cap; m_lock held.
    SRecordedReport& AddRecord(SRecordedReport record);

    mutable std::mutex m_lock;
    std::deque<SRecordedReport> m_reports;
    std::wstring m_strApplicationName;
    std::function<void(const SErrorReport&)> m_onMessageBox;
    std::function<void()> m_onCloseMainWindow;
    std::function<void()> m_onAbort;
    std::atomic<bool> m_bHasApplication{true};
    std::atomic<bool> m_bHasMainWindow{true};
    std::atomic<bool> m_bFatalErrorReported{false};
    std::atomic<bool> m_bAbortHookCalled{false};
    std::atomic<bool> m_bEcho{true};
    std::atomic<int> m_iAnswer{0};
    std::atomic<int> m_iAbortHookCalls{0};
    std::atomic<int> m_iCloseCalls{0};
};

// The recording UI that is installed by default (never destroyed).
CRecordingErrorReportUi& GetRecordingErrorReportUi();

} // namespace KezDebug
