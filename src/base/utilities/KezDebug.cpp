/*
 * Keeps a stack of traced calls per thread and turns reported errors into message boxes, crash
 * reports and, when fatal, the end of the process. CVFunctionTrace pushes and pops entries in one
 * shared table under its lock. ReportError formats the calling thread's stack, stores the text as
 * the last report and lets the installed UI decide how to go on. A fatal outcome writes a crash
 * report, which takes up that last text and the stacks of all threads. The table and the report
 * lock are made on first use and freed by Shutdown.
 */
#include "base/utilities/KezDebug.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/ErrorReportUi.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <unistd.h>

namespace {

// The texts are the call site's literals; an entry never copies them.
struct SCallStackEntry
{
    CVSourceLoc location;
    SCallStackEntry* below = nullptr;
};

struct SThreadCallStack
{
    // Counts the entries reachable from top. The pop that would make it 0 erases the thread's
    // record instead.
    int depth = 0;
    SCallStackEntry* top = nullptr;
};

// Keyed by thread id. The lock covers the map and the entries, since a crash report walks the
// stacks of other threads too.
struct SCallStackTable
{
    CVLightLock lock;
    std::map<DWORD, SThreadCallStack> stacks;

    // The entries hang on raw pointers, so those of calls still open must be freed here.
    ~SCallStackTable()
    {
        for (auto& [id, stack] : stacks) {
            while (stack.top) {
                SCallStackEntry* entry = stack.top;
                stack.top = entry->below;
                delete entry;
            }
        }
    }
};

// Heap objects that live until Shutdown, so that threads still tracing while the
// process exits never meet a destroyed table.
std::atomic<SCallStackTable*> g_pTable{nullptr};
// Held while a report runs; ReportError reads its count to drop reports that arrive meanwhile.
std::atomic<CVLightLock*> g_pReportLock{nullptr};
std::atomic<bool> g_bReportInProgress{false};
// The button chosen in the ask-once box; 0 means that no answer is remembered and the box must be
// shown.
std::atomic<int> g_iRememberedAnswer{0};
// Not owned; null selects the recording UI.
std::atomic<KezDebug::IErrorReportUi*> g_pUi{nullptr};

std::mutex& CreationMutex()
{
    // Allocated and never freed, so the mutex still works for code that runs during static
    // destruction.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::mutex& LastTextMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::wstring& LastText()
{
    static std::wstring* const text = new std::wstring;
    return *text;
}

CVLightLock* EnsureReportLock()
{
    // Tested without the mutex first and again under it: two threads may both see null here, but
    // the second then finds the lock the first one stored. The release store pairs with this
    // acquire load, so the object is seen fully built.
    CVLightLock* lock = g_pReportLock.load(std::memory_order_acquire);
    if (lock)
        return lock;
    std::lock_guard<std::mutex> guard(CreationMutex());
    lock = g_pReportLock.load(std::memory_order_acquire);
    if (!lock) {
        lock = new CVLightLock;
        g_pReportLock.store(lock, std::memory_order_release);
    }
    return lock;
}

SCallStackTable* EnsureTable()
{
    SCallStackTable* table = g_pTable.load(std::memory_order_acquire);
    if (table)
        return table;
    // Must come before the guard below: EnsureReportLock may take the same mutex, which is not
    // recursive.
    EnsureReportLock();
    std::lock_guard<std::mutex> guard(CreationMutex());
    table = g_pTable.load(std::memory_order_acquire);
    if (!table) {
        table = new SCallStackTable;
        g_pTable.store(table, std::memory_order_release);
    }
    return table;
}

KezDebug::IErrorReportUi& Ui()
{
    KezDebug::IErrorReportUi* ui = g_pUi.load(std::memory_order_acquire);
    return ui ? *ui : KezDebug::GetRecordingErrorReportUi();
}

// Lists the newest call first, as level 0; a maxLevels of 0 or less means no limit. The caller
// holds the table lock.
std::wstring FormatStack(const SThreadCallStack& stack, int maxLevels)
{
    std::wstring text;
    int level = 0;
    for (const SCallStackEntry* entry = stack.top; entry; entry = entry->below, ++level) {
        if (maxLevels > 0 && level >= maxLevels)
            break;
        // Padded to five columns: level 7 becomes four spaces and "7", while a longer number is
        // kept whole.
        std::wstring number = std::to_wstring(level);
        if (number.size() < 5)
            number.insert(0, 5 - number.size(), L' ');
        text += number;
        text += L" - ";
        text += KezDebug::FormatSourceLoc(entry->location);
        text += L'\n';
    }
    return text;
}

// exit still runs atexit handlers and static destructors; EndProcessAtOnce skips both, which is
// why it has to flush the stdio buffers itself.
[[noreturn]] void EndProcessNormally(int code)
{
    std::fflush(nullptr);
    std::exit(code);
}

[[noreturn]] void EndProcessAtOnce(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

// Ends with the heading of the backtrace, because the caller writes the frames straight after this
// text. Without utc the time appears as raw seconds.
std::string CrashReportHead(const std::tm* utc, __time64_t now)
{
    std::ostringstream out;
    char when[64] = "";
    if (utc)
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", utc);
    else
        std::snprintf(when, sizeof when, "%lld", static_cast<long long>(now));
    char exe[4096] = "";
    // readlink adds no terminator, so one byte is kept back for it; a failure gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[length > 0 ? length : 0] = '\0';
    const DWORD thread = GetCurrentThreadId();
    out << "Crash report\n"
        << "Time: " << when << '\n'
        << "Executable: " << exe << '\n'
        << "Process id: " << ::getpid() << '\n'
        << "Thread id: " << thread << '\n'
        << "Thread name: " << kez::utils::GetThreadName(thread) << '\n'
        << "\nLast report:\n"
        << kez::utils::WideToUtf8(KezDebug::GetLastReportText()) << "\n\nTraced calls of every thread:\n";
    // A plain load, so that writing a report does not create a table.
    if (SCallStackTable* table = g_pTable.load(std::memory_order_acquire)) {
        CVLightLockGuard guard(table->lock);
        for (const auto& [id, stack] : table->stacks) {
            out << "Thread " << id << " (" << kez::utils::GetThreadName(id) << "), depth " << stack.depth << ":\n"
                << kez::utils::WideToUtf8(FormatStack(stack, 0));
        }
    }
    out << "\nBacktrace of the reporting thread:\n";
    return out.str();
}

} // namespace

// Pushes the call onto the calling thread's stack. When the entry or its place in the map cannot
// be allocated, the call just goes untraced.
CVFunctionTrace::CVFunctionTrace(const wchar_t* function, const wchar_t* file, int line)
{
    SCallStackTable* table = EnsureTable();
    // Asked before the table lock is taken, so that no UI code runs under it.
    KezDebug::IErrorReportUi& ui = Ui();
    // Once a fatal error has been reported no more entries are pushed.
    const bool stopped = ui.HasApplication() && ui.IsFatalErrorReported();
    CVLightLockGuard guard(table->lock);
    if (stopped)
        return;
    auto* entry = new (std::nothrow) SCallStackEntry{CVSourceLoc(function, file, line), nullptr};
    if (!entry)
        return;
    try {
        // Adds a record on the thread's first traced call. Only this step can throw, and the entry
        // is not linked yet, so the handler may delete it.
        SThreadCallStack& stack = table->stacks[GetCurrentThreadId()];
        entry->below = stack.depth > 0 ? stack.top : nullptr;
        stack.top = entry;
        ++stack.depth;
    } catch (const std::bad_alloc&) {
        delete entry;
    }
}

CVFunctionTrace::~CVFunctionTrace()
{
    SCallStackTable* table = g_pTable.load(std::memory_order_acquire);
    if (!table)
        return;
    CVLightLockGuard guard(table->lock);
    auto it = table->stacks.find(GetCurrentThreadId());
    if (it == table->stacks.end())
        return;
    SThreadCallStack& stack = it->second;
    if (stack.depth <= 0) {
        // Left first because ReportError takes the table lock itself, and holding it during a
        // message box would stall the tracing of other threads.
        guard.Leave();
        KezDebug::ReportError(CVSourceLoc(L"..\\Shared\\KezDebug\\KezDebug", 192), 1, KezDebug::eFailedAssertion, L"",
                              false);
        return;
    }
    SCallStackEntry* entry = stack.top;
    // Dropping the record with its last entry keeps the map from growing with threads that have
    // ended.
    if (stack.depth == 1) {
        table->stacks.erase(it);
    } else {
        stack.top = entry->below;
        --stack.depth;
    }
    delete entry;
}

namespace KezDebug {

const wchar_t* GetErrorKindText(int kind)
{
    switch (kind) {
    case eGeneralError:
        return L"General Error";
    case eFailedAssertion:
        return L"Failed Assertion";
    case eFailedPrecondition:
        return L"Failed Precondition";
    case eFailedPostcondition:
        return L"Failed Postcondition";
    case eFailedInvariant:
        return L"Failed Invariant";
    case eInvalidCaseValue:
        return L"Invalid case value";
    case eInvalidResult:
        return L"Invalid result";
    case eOutOfMemory:
        return L"Out of memory";
    case eFunctionNotAvailable:
        return L"Function not available";
    case eDatabaseError:
        return L"Database Error";
    default:
        return L"Unknown Error";
    }
}

std::wstring FormatSourceLoc(const CVSourceLoc& location)
{
    constexpr std::size_t kMaxLength = 1023;
    std::wstring file = location.m_pszFile ? location.m_pszFile : L"";
    const std::size_t separator = file.find_last_of(L"/\\");
    if (separator != std::wstring::npos)
        file.erase(0, separator + 1);
    std::wstring text;
    if (location.m_pszFunction) {
        text = location.m_pszFunction;
        text += L" in ";
    }
    text += file;
    text += L'(';
    text += std::to_wstring(location.m_iLine);
    text += L')';
    if (text.size() > kMaxLength)
        text.resize(kMaxLength);
    return text;
}

// Covers the calling thread only, and is empty when that thread has no traced call open.
std::wstring GetCallStackText(int maxLevels)
{
    SCallStackTable* table = g_pTable.load(std::memory_order_acquire);
    if (!table)
        return std::wstring();
    CVLightLockGuard guard(table->lock);
    auto it = table->stacks.find(GetCurrentThreadId());
    return it == table->stacks.end() ? std::wstring() : FormatStack(it->second, maxLevels);
}

// Comes back when the program may go on, when the report is dropped or when the main window agreed
// to close; otherwise the process ends in here. A showEachTime of 0 selects the ask-once box with
// its remembered answer.
void ReportError(const CVSourceLoc& location, int showEachTime, int kind, const wchar_t* message, bool continuable)
{
    CVLightLock* reportLock = EnsureReportLock();
    // Held means a report runs on some thread (or in this thread's open box): drop this one.
    if (reportLock->GetCount() > 0)
        return;
    // Two threads can both pass the count check; the later one waits here and reports after the
    // first has finished.
    CVLightLockGuard guard(*reportLock);
    if (g_bReportInProgress.exchange(true))
        return;

    IErrorReportUi& ui = Ui();
    const bool hasApplication = ui.HasApplication();

    SErrorReport report;
    report.kind = kind;
    report.location = location;
    report.locationText = FormatSourceLoc(location);
    report.hasMessage = message != nullptr;
    report.message = message ? message : L"";
    report.callStack = GetCallStackText(0);
    report.header = std::wstring(GetErrorKindText(kind)) + L" at " + report.locationText;
    // A null message adds nothing, while an empty one still adds an empty line.
    const std::wstring details = report.hasMessage ? L"\n" + report.message : std::wstring();
    report.fullText = report.header + details + L"\n" + report.callStack;
    report.caption = ui.GetApplicationName() + L" - " + GetErrorKindText(kind);
    report.continuable = continuable;
    report.showEachTime = showEachTime;
    {
        // Stored before any crash report is written below, since that reads it back. The mutex is
        // not the report lock, so GetLastReportText need not wait for an open box.
        std::lock_guard<std::mutex> lock(LastTextMutex());
        LastText() = report.fullText;
    }
    ui.OnReport(report);

    constexpr UINT kFatalBox = MB_OK | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    constexpr UINT kAskOnceBox =
        MB_RETRYCANCEL | MB_ICONHAND | MB_DEFBUTTON2 | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;

    // A fatal error was reported earlier. If the abort hook has not run yet, it runs now and a
    // last box follows; otherwise a crash report is written without a box. Both ways exit with
    // code 1.
    if (hasApplication && ui.IsFatalErrorReported()) {
        if (ui.IsAbortHookCalled()) {
            WriteCrashDump();
            EndProcessNormally(1);
        }
        ui.SetAbortHookCalled(true);
        ui.OnAbort();
        const std::wstring text = L"We have to abort now!\nPlease take again a look at the assert-details:\n\n" +
                                  report.header + details + L"\n" + report.callStack;
        ui.MessageBox(report, text, L"Last Message before abortion!", kFatalBox);
        EndProcessNormally(1);
    }

    // From now on traces push nothing, and the next report takes the branch above.
    if (!continuable && hasApplication)
        ui.SetFatalErrorReported(true);
    bool fatal = true;
    // A continuable report shown each time only informs and does not block; one that is not
    // continuable stays fatal after its box is closed.
    if (showEachTime != 0) {
        if (continuable) {
            fatal = false;
            ui.MessageBoxNonBlocking(report, report.fullText, static_cast<int>(MB_ICONEXCLAMATION), report.caption);
        } else {
            ui.MessageBox(report, report.fullText, report.caption, kFatalBox);
        }
    } else {
        // After Retry, later ask-once reports pass without a box; after Cancel they are fatal
        // without one.
        int answer = g_iRememberedAnswer.load();
        if (answer == 0) {
            answer = ui.MessageBox(report, report.fullText, report.caption, kAskOnceBox);
            g_iRememberedAnswer.store(answer);
        }
        if (answer == IDRETRY)
            fatal = false;
    }

    if (fatal) {
        // The console ends after this: the report stays behind, with the last report and
        // the traced calls of every thread.
        WriteCrashDump();
        // The hook runs at most once, also when an ask-once warning was fatal before.
        if (hasApplication && !ui.IsAbortHookCalled()) {
            ui.SetAbortHookCalled(true);
            ui.OnAbort();
        }
        // If the window agrees to close, the application ends in its own way after the return; if
        // not, the process ends here with code 3.
        if (!ui.CloseMainWindow())
            EndProcessAtOnce(3);
    }
    g_bReportInProgress.store(false);
}

// Gives the path of the saved file, or empty text when there is no folder or saving failed. It
// raises no error report, as it also runs inside ReportError.
std::string WriteCrashReport()
{
    const std::filesystem::path folder = KezSingles::GetCrashReportFolder();
    if (folder.empty())
        return std::string();

    IErrorReportUi& ui = Ui();
    std::wstring base = ui.HasApplication() ? ui.GetApplicationName() : std::wstring();
    if (base.empty())
        base = L"CrashDump";

    // The stamp is in UTC, from day, month and year down to seconds. Without a usable calendar
    // time the raw seconds take its place.
    __time64_t now = _time64(nullptr);
    std::tm utc{};
    const bool haveUtc = now != -1 && _gmtime64_s(&utc, &now) == 0;
    char stamp[64];
    if (haveUtc)
        std::strftime(stamp, sizeof stamp, "_%d_%m_%Y_%H_%M_%S", &utc);
    else
        std::snprintf(stamp, sizeof stamp, "_%lld", static_cast<long long>(now));
    const SCrashReportFile file = WriteCrashReportFile(folder, kez::utils::WideToUtf8(base) + stamp, std::string());
    return file.saved ? file.path : std::string();
}

// Writes under a temporary name and links the finished file to its final one, so no half-written
// report appears under a .txt name. In the result, created tells that the temporary file was made,
// saved that the final name exists, and error holds the first errno. On failure path is the name
// first tried.
SCrashReportFile WriteCrashReportFile(const std::filesystem::path& folder, const std::string& stem,
                                      const std::string& cause)
{
    // The stem never leaves the folder: separators and NULs become '_'.
    std::string name = stem.empty() ? std::string("CrashDump") : stem;
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    // The limit includes the extension, so the stem is cut to 245 bytes. The longest suffix,
    // "_99", then makes 252, within the 255 that common Linux file systems allow.
    constexpr std::size_t kMaxFileName = 249;
    const std::string extension = ".txt";
    if (name.size() + extension.size() > kMaxFileName)
        name.resize(kMaxFileName - extension.size());

    SCrashReportFile result;
    result.path = kez::utils::CombinePath(folder.string(), name + extension);

    __time64_t now = _time64(nullptr);
    std::tm utc{};
    const bool haveUtc = now != -1 && _gmtime64_s(&utc, &now) == 0;

    // Text, not a memory image: a dump would carry every secret the process holds.
    std::string temp = (folder / ".crash-report-XXXXXX").string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.created = true;
    // Later steps still run after a failure but cannot replace the first error; EIO fills in when
    // errno is 0.
    auto keepError = [&result](bool ok) {
        if (!ok && result.error == 0)
            result.error = errno != 0 ? errno : EIO;
        return ok;
    };
    std::string head = CrashReportHead(haveUtc ? &utc : nullptr, now);
    // The match begins at the newline of the blank line, so the cause lands right below the thread
    // name.
    if (!cause.empty())
        head.insert(head.find("\nLast report:"), "Cause: " + cause + "\n");
    bool ok = keepError(kez::utils::WriteAll(fd, head));
    void* frames[128];
    // Deeper stacks are cut at 128 frames. backtrace_symbols_fd writes straight to the descriptor
    // without calling malloc.
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    std::ifstream maps("/proc/self/maps");
    std::ostringstream mapText;
    mapText << "\nMemory map:\n" << maps.rdbuf();
    // keepError stands left of && so that the memory map, fsync and close are still carried out
    // after an earlier failure.
    ok = keepError(kez::utils::WriteAll(fd, mapText.str())) && ok;
    ok = keepError(::fsync(fd) == 0) && ok;
    ok = keepError(::close(fd) == 0) && ok;

    // link() never replaces a file: a name taken in the same second gets a number.
    bool linked = false;
    // Tries name.txt, then name_1.txt up to name_99.txt. Only EEXIST leads to the next name; other
    // errors end the search.
    for (int attempt = 0; ok && attempt < 100 && !linked; ++attempt) {
        const std::string fileName = attempt == 0 ? name + extension : name + "_" + std::to_string(attempt) + extension;
        const std::string target = kez::utils::CombinePath(folder.string(), fileName);
        if (::link(temp.c_str(), target.c_str()) == 0) {
            result.path = target;
            linked = true;
        } else if (errno != EEXIST) {
            keepError(false);
            break;
        }
    }
    // With all 100 names taken, errno is still EEXIST and is recorded here.
    if (ok && !linked)
        keepError(false);
    ::unlink(temp.c_str());
    result.saved = linked;
    return result;
}

void WriteCrashDump()
{
    WriteCrashReport();
}

void Shutdown()
{
    // The mutex keeps creation from running in between. A later trace or report makes new objects,
    // while the remembered answer and the last text stay.
    std::lock_guard<std::mutex> guard(CreationMutex());
    delete g_pTable.exchange(nullptr);
    delete g_pReportLock.exchange(nullptr);
    g_bReportInProgress.store(false);
}

std::wstring GetLastReportText()
{
    std::lock_guard<std::mutex> lock(LastTextMutex());
    return LastText();
}

// Does not take ownership. The result is never null, so it can be passed back to restore the
// former UI; passing null selects the recording UI.
IErrorReportUi* SetErrorReportUi(IErrorReportUi* ui)
{
    IErrorReportUi* previous = g_pUi.exchange(ui);
    return previous ? previous : &GetRecordingErrorReportUi();
}

IErrorReportUi* GetErrorReportUi()
{
    return &Ui();
}

void ResetReportStateForTests()
{
    // Makes the next ask-once report show its box again; the other report state is left as it is.
    g_iRememberedAnswer.store(0);
}

} // namespace KezDebug
