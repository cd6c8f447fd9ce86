#pragma once

// Function trace and error reporting.
//
// Every traced function opens a CVFunctionTrace (KEZ_FUNCTION_TRACE) that pushes its
// source location on the calling thread's call stack; every failed check calls
// KezDebug::ReportError (KEZ_REPORT_ERROR), which shows the kind, the location, the
// message and that call stack. What a report does with windows goes through
// KezDebug::IErrorReportUi, which the application installs; until then a recording
// implementation keeps each report.

#include <filesystem>
#include <string>

#define KEZ_WIDEN2(x) L##x
#define KEZ_WIDEN(x) KEZ_WIDEN2(x)
#define KEZ_WFILE KEZ_WIDEN(__FILE__)

class CVSourceLoc
{
public:
    CVSourceLoc() = default;
    CVSourceLoc(const wchar_t* file, int line) : m_pszFile(file ? file : L""), m_iLine(line) {}
    CVSourceLoc(const wchar_t* function, const wchar_t* file, int line)
        : m_pszFunction(function), m_pszFile(file ? file : L""), m_iLine(line)
    {
    }
    CVSourceLoc(const CVSourceLoc&) = default;
    CVSourceLoc& operator=(const CVSourceLoc&) = default;
    virtual ~CVSourceLoc() = default;

    const wchar_t* m_pszFunction = nullptr; // Class::Method, may be null
    const wchar_t* m_pszFile = L"";         // as the call site wrote it
    int m_iLine = 0;
};

class CVFunctionTrace
{
public:
    CVFunctionTrace(const wchar_t* function, const wchar_t* file, int line);
    ~CVFunctionTrace();
    CVFunctionTrace(const CVFunctionTrace&) = delete;
    CVFunctionTrace& operator=(const CVFunctionTrace&) = delete;
};

namespace KezDebug {

enum EErrorKind
{
    eGeneralError = 100,
    eFailedAssertion = 200,
    eFailedPrecondition = 210,
    eFailedPostcondition = 220,
    eFailedInvariant = 230,
    eInvalidCaseValue = 240,
    eInvalidResult = 250,
    eOutOfMemory = 300,
    eFunctionNotAvailable = 400,
    eDatabaseError = 900,
};

class IErrorReportUi;

// showEachTime nonzero shows this report; zero asks once per process (Retry or Cancel)
// and applies that answer to every later report made with zero. A continuable report
// is a warning; any other is fatal: the crash report is written (WriteCrashDump), the
// abort hook runs and the calling thread's main window is closed (no main window: the
// process ends with exit code 3). A report while
// another one runs is dropped; a report after a fatal one ends the process (code 1).
void ReportError(const CVSourceLoc& location, int showEachTime, int kind, const wchar_t* message, bool continuable);

const wchar_t* GetErrorKindText(int kind);
// "Class::Method in File(Line)", or "File(Line)" without a function; the file part is
// the text after the last '/' or '\'. At most 1,023 characters.
std::wstring FormatSourceLoc(const CVSourceLoc& location);
// The calling thread's traced calls, innermost first, "%5d - location\n" each;
// maxLevels of 0 or less gives all.
std::wstring GetCallStackText(int maxLevels);
// Writes the crash report (text, never a memory image) into the private crash-report
// folder; a report that cannot be written is skipped.
void WriteCrashDump();
// The same, giving the path written or an empty text.
std::string WriteCrashReport();

struct SCrashReportFile
{
    std::string path;     // the file written, else the one that was to be written
    bool created = false; // a file could be made in the folder
    bool saved = false;   // and the whole report is in it, under path
    int error = 0;        // errno of the first failure
};
// Writes the crash report into folder as stem + ".txt", never replacing a file: a name
// already taken gets "_1", "_2", ... before the extension. cause, when not empty, is one
// line on what ended the process.
SCrashReportFile WriteCrashReportFile(const std::filesystem::path& folder, const std::string& stem,
                                      const std::string& cause);
// Releases the report lock, the call-stack table and the trace lock; a later trace
// creates them afresh.
void Shutdown();

// The full text of the last report that was not dropped.
std::wstring GetLastReportText();

// Installs the application's report UI (not owned; it must outlive every report) and
// returns the previous one. Null installs the recording UI again.
IErrorReportUi* SetErrorReportUi(IErrorReportUi* ui);
IErrorReportUi* GetErrorReportUi();

// Forgets the remembered ask-once answer, so one test process can try both answers.
void ResetReportStateForTests();

} // namespace KezDebug

// Head of a traced function: KEZ_FUNCTION_TRACE(L"CRowFiles::GetName");
#define KEZ_FUNCTION_TRACE(function) CVFunctionTrace kezFunctionTrace_(function, KEZ_WFILE, __LINE__)

// A failed check at this source line: KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
#define KEZ_REPORT_ERROR(kind, message, continuable)                                                                   \
    KezDebug::ReportError(CVSourceLoc(KEZ_WFILE, __LINE__), 1, (kind), (message), (continuable))
