#pragma once

// Function trace and error reporting.
//
// Every traced function opens a CVFunctionTrace (KEZ_FUNCTION_TRACE) that pushes its
// source location on the calling thread's call stack; every failed check calls
// KezDebug::ReportError (KEZ_REPORT_ERROR), which shows the kind, the location, the
// message and that call stack. What a report does with windows goes through
// KezDebug::IErrorReportUi, which the application installs; until then a recording
// implementation keeps each report.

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

void ReportError(const CVSourceLoc& location, int showEachTime, int kind, const wchar_t* message, bool continuable);

const wchar_t* GetErrorKindText(int kind);
std::wstring FormatSourceLoc(const CVSourceLoc& location);
std::wstring GetCallStackText(int maxLevels);
void WriteCrashDump();
void Shutdown();

} // namespace KezDebug

// Head of a traced function: KEZ_FUNCTION_TRACE(L"CRowFiles::GetName");
#define KEZ_FUNCTION_TRACE(function) CVFunctionTrace kezFunctionTrace_(function, KEZ_WFILE, __LINE__)

// A failed check at this source line: KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
#define KEZ_REPORT_ERROR(kind, message, continuable)                                                               \
    KezDebug::ReportError(CVSourceLoc(KEZ_WFILE, __LINE__), 1, (kind), (message), (continuable))
