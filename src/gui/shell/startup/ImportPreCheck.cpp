/*
 * Decides whether an import may start on this computer and opens the import dialog. The checks run
 * from cheap to costly: count the running processes, refuse when another import is active, end
 * engines left without an import, then start an engine and compare its version. The system is
 * asked through a services interface, whose default answers stand at the top; the first refusal
 * shows a box and ends the check. An import dialog that is already open skips all of this and is
 * merely brought forward.
 */
#include "gui/shell/startup/ImportPreCheck.h"

#include "base/platform/singles/WindowMarker.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/platform/win/ToolHelp.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/RunningProcesses.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

bool CImportPreCheckServices::EvaluateProcesses(int* instances, std::set<DWORD>* importEngines)
{
    return kez::shell::EvaluateRunningProcesses(instances, importEngines, nullptr);
}

bool CImportPreCheckServices::IsImportWindowPresent()
{
    return KezSingles::IsWindowMarkerPresent(kez::shell::kImportMarkerTitle);
}

bool CImportPreCheckServices::IsImportEngine(DWORD processId)
{
    return kez::win::IsProcessRunningExecutable(processId, kez::shell::GetProgramExecutables().importEngine);
}

void CImportPreCheckServices::Wait(DWORD milliseconds)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Only the application's own thread gets the nested loop; any other thread sleeps, and so does
    // a process without an application object.
    if (application == nullptr || application->thread() != QThread::currentThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    QEventLoop loop;
    // The timer starts before exec but can fire only inside it, so the quit is not lost. Mouse and
    // key events are held back meanwhile: paints and timers go on, yet the user cannot start a
    // second command in the middle of a check.
    QTimer::singleShot(static_cast<int>(milliseconds), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// Null until a check is installed. Atomic, so it may be set or removed on another thread than the
// one that asks.
std::atomic<kez::shell::ImportEngineVersionCheck> g_engineVersionCheck{nullptr};

} // namespace

int CImportPreCheckServices::StartImportEngine(std::wstring& path, DBVERSION& version)
{
    // Loaded once into a local: a removal between the test and the call cannot turn the pointer
    // into null.
    const kez::shell::ImportEngineVersionCheck check = g_engineVersionCheck.load();
    return check != nullptr ? check(path, version) : eEngineCheckNotAvailable;
}

namespace kez::shell {

void SetImportEngineVersionCheck(ImportEngineVersionCheck check)
{
    g_engineVersionCheck.store(check);
}

namespace {

constexpr DWORD kTerminateWaitMs = 500;
constexpr int kTerminateChecks = 10;

void Refuse(const std::wstring& text, const std::wstring& caption)
{
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// Ends one leftover engine; true when it is gone (also when it ended by itself).
bool TerminateEngine(IImportPreCheckServices& services, DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    // Any other error, such as a denied access, counts as a failure, because the engine may still
    // be running.
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER; // ended since the snapshot
    // The handle is bound to the process now; its id may have passed to another one
    // since the snapshot, and only an engine is ended.
    if (!services.IsImportEngine(processId)) {
        CloseHandle(process);
        // The id now belongs to some other program, so the engine itself is gone and there is
        // nothing left to end.
        return true;
    }
    bool ended = false;
    // Termination is only requested here and may complete later, hence the polling. The exit code
    // 1 differs from STILL_ACTIVE (259), so an ended engine is not taken for a running one.
    if (TerminateProcess(process, 1)) {
        for (int check = 0; check < kTerminateChecks && !ended; ++check) {
            DWORD exitCode = STILL_ACTIVE;
            if (!GetExitCodeProcess(process, &exitCode))
                break;
            ended = exitCode != STILL_ACTIVE;
            if (!ended && check + 1 < kTerminateChecks)
                services.Wait(kTerminateWaitMs);
        }
    }
    CloseHandle(process);
    return ended;
}

std::wstring FileNameOf(const std::wstring& path)
{
    // The engine check may leave the path empty; the messages then still have a name to show.
    // Otherwise both kinds of separator count: "C:\kez/bin\engine.exe" gives "engine.exe".
    if (path.empty())
        return L"kez_import.exe";
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

bool IsBelow(const DBVERSION& found, const DBVERSION& minimum)
{
    const auto numbers = [](const DBVERSION& v) {
        return std::tuple(v.GetMajor(), v.GetMinor(), v.GetRevision(), v.GetBuild());
    };
    return numbers(found) < numbers(minimum);
}

std::wstring Widen(const std::string& text)
{
    return kez::win::Utf8ToWide(text);
}

} // namespace

bool CheckImportPreconditions(IImportPreCheckServices& services, const std::wstring& applicationName)
{
    CPersistentWaitCursor waitCursor;
    const std::wstring caption = applicationName + L" - Import integrity check failed!";
    const std::wstring alreadyRunning = L"There is already an import running on this computer!\nIt is not possible "
                                        L"to have more than one import running on one computer at the same time!";

    int instances = 0;
    std::set<DWORD> engines;
    if (!services.EvaluateProcesses(&instances, &engines)) {
        Refuse(L"Unable to evaluate processes running on this computer!\nThis is needed for a proper startup of the "
               L"import.\nPlease retry again.\nIf this problem occurs several times try again after rebooting your "
               L"computer!",
               caption);
        return false;
    }
    // This process should count itself, so zero means that its own executable was not recognised
    // by name. Other instances could not be recognised either.
    if (instances == 0) {
        Refuse(L"It seems you are running a renamed version of the " + applicationName +
                   L"!\nIt is not possible to start an import in this case!",
               caption);
        return false;
    }
    // A second instance alone is no obstacle; it must also have an engine running or show the
    // import window. With a single instance any engine found is a leftover, for example instances
    // 1 and one engine id leads to the clean-up below.
    if (instances > 1 && (!engines.empty() || services.IsImportWindowPresent())) {
        Refuse(alreadyRunning, caption);
        return false;
    }

    bool terminated = true;
    // The call stands left of the &&, so each engine is tried even after an earlier one could not
    // be ended.
    for (const DWORD engine : engines)
        terminated = TerminateEngine(services, engine) && terminated;
    if (!terminated) {
        Refuse(L"There were running Kez-Import-Engines found, that do not anymore belong to a running import.\nThe "
               L"attempt to terminate them automaticall failed!\nUnable to start an import.\nPlease reboot your "
               L"machine and try again!",
               caption);
        return false;
    }

    std::wstring path;
    DBVERSION version;
    // The path is used in the refusals as well, the version only after eEngineStarted.
    const int started = services.StartImportEngine(path, version);
    const std::wstring cannotStart = L"Unable to start a kez engine.\n\n";
    switch (started) {
    case IImportPreCheckServices::eEngineStarted:
        break;
    case IImportPreCheckServices::eEngineMissing:
        Refuse(cannotStart + L"Possible reason:\nThe executable '" + FileNameOf(path) +
                   L"' could not be found at the location where it is supposed to be installed.\nCheck if it exists "
                   L"in the same folder where you started this program.\nIf it is not there, please try reinstalling " +
                   applicationName + L".\nIf this doesn't solve the problem, please contact Talmo!",
               caption);
        return false;
    case IImportPreCheckServices::eEngineLibraryMissing:
        Refuse(cannotStart + L"Possible reason:\nAt least one DLL required to run '" + FileNameOf(path) +
                   L"' could not be loaded\n(as a result of an installation error or because it has accidentally "
                   L"been removed from the system.)\nPlease try reinstalling " +
                   applicationName + L".\nIf this doesn't solve the problem, please contact Talmo!",
               caption);
        return false;
    case IImportPreCheckServices::eEngineCheckNotAvailable:
        Refuse(cannotStart, caption);
        return false;
    default:
        // An answer outside the enumeration is reported as a program error and then refused like a
        // missing check.
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        Refuse(cannotStart, caption);
        return false;
    }

    const DBVERSION minimum = MinimumImportEngineVersion();
    // The minimum itself passes without a question.
    if (!IsBelow(version, minimum))
        return true;
    const std::wstring file = FileNameOf(path);
    const std::wstring question = L"Expected " + file + L" version " + Widen(minimum.ToString()) +
                                  L" to import kez 2.x data.\nFound " + file + L" version " +
                                  Widen(version.ToString()) + L"!\n(" + path +
                                  L")\n\nDo you want to try the import with this version anyway?\nWARNING: import "
                                  L"may not work correctly!";
    // No is the default button, so a hasty Enter does not start an import with an old engine. Only
    // an explicit Yes lets it go on.
    return MessageBoxW(nullptr, question.c_str(), caption.c_str(),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_SYSTEMMODAL) == IDYES;
}

bool OpenImportDialog(IImportPreCheckServices& services, const std::wstring& applicationName, CWnd* pMainFrame,
                      bool importEnabled, int kind)
{
    IImportDialogHost& host = GetImportDialogHost();
    // An open dialog is shown again even when importEnabled is false; that flag only governs the
    // making of a new one.
    if (CWnd* pDialog = host.GetImportDialog()) {
        if (QWidget* widget = pDialog->GetWidget(); widget && widget->isMinimized()) {
            pDialog->ShowWindow(SW_RESTORE);
        } else if (widget) {
            widget->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    // The flag is tested first: the pre-check can end processes and show boxes, which must not
    // happen for a disabled import.
    if (!importEnabled || !CheckImportPreconditions(services, applicationName))
        return false;
    return host.CreateImportDialog(pMainFrame, kind);
}

} // namespace kez::shell
