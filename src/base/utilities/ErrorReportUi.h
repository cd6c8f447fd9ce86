#pragma once

// What an error report does with the application and its windows. The application
// installs its implementation at start-up (KezDebug::SetErrorReportUi); until then,
// and in every test, a recording implementation keeps each report.

#include "base/platform/win/WinTypes.h"
#include "base/utilities/KezDebug.h"

#include <string>

namespace KezDebug {

// One report as KezDebug::ReportError built it.
struct SErrorReport
{
    int kind = 0;
    CVSourceLoc location;
    std::wstring locationText; // File(Line)
    bool hasMessage = false;   // false for a null message: no line under the header
    std::wstring message;
    std::wstring callStack; // all levels of the reporting thread, innermost first
    std::wstring header;    // Kind at File(Line)
    std::wstring fullText;  // header, message line, empty line, call stack
    std::wstring caption;   // application name, " - ", kind text
    bool continuable = false;
    int showEachTime = 1;
};

class IErrorReportUi
{
public:
    virtual ~IErrorReportUi() = default;

    // The application object. Without one (false) flags and hook are not touched.
    // HasApplication and IsFatalErrorReported run at every trace push: they must
    // neither trace nor block.
    virtual bool HasApplication() = 0;
    // The name the application object keeps (captions, crash report file names).
    virtual std::wstring GetApplicationName() = 0;
    virtual bool IsFatalErrorReported() = 0;
    virtual void SetFatalErrorReported(bool set) = 0;
    virtual bool IsAbortHookCalled() = 0;
    virtual void SetAbortHookCalled(bool set) = 0;
    // The application's abort hook; called at most once per process.
    virtual void OnAbort() = 0;

    // Called once for every report that is not dropped, before any box.
    virtual void OnReport(const SErrorReport& report) = 0;
    // A task-modal, topmost box without owner; waits and returns the button (IDOK, ...).
    virtual int MessageBox(const SErrorReport& report, const std::wstring& text, const std::wstring& caption,
                           UINT type) = 0;
    // A box shown by a thread of its own; returns at once. type: 16, 48 or 64; an empty
    // caption becomes "Error", "Warning" or "Info".
    virtual void MessageBoxNonBlocking(const SErrorReport& report, const std::wstring& text, int type,
                                       const std::wstring& caption) = 0;
    // Sends WM_CLOSE to the calling thread's main window and returns once it was handled;
    // false when the thread has no main window (the report then ends the process).
    virtual bool CloseMainWindow() = 0;
};

// The caption AfxMessageBoxNonBlocking shows: caption, or the default of the type.
std::wstring NonBlockingCaption(int type, const std::wstring& caption);

} // namespace KezDebug
