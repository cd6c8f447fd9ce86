/*
 * Turns the load balancer's engine reports, which arrive as raw message parameters, into log rows,
 * a message box and updates of the pending engine count. That count lives in the host: reports of
 * added engines step it down, a report of a removed engine steps it up, and at 0 the instances
 * combo is enabled again. A thread pointer in wParam is only borrowed, except in the reports of a
 * failed addition and of a finished removal, which also delete the object. Those two must
 * therefore finish logging with the pointer before they let go of it.
 */
#include "gui/import/ImportEngineReports.h"

#include "base/import2x/ImportEngineWire.h"
#include "base/import2x/ImportTexts.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/ImportThread.h"

#include <string>

namespace {

// Serves the message texts only; no code here starts the executable.
constexpr wchar_t kEngineExe[] = L"kez_import.exe";
constexpr wchar_t kTitleEngineError[] = L"Kez-import-engine ERROR";
constexpr wchar_t kTitleIncrease[] = L"Increase REPORT";
constexpr wchar_t kTitleDecrease[] = L"Decrease REPORT";

// Both ends belong to the range. The text functions test it before their switch, because a refusal
// is any code in a span and not a single enumerator.
bool IsConnectRefusal(int code)
{
    return code >= kez::import2x::kConnectRefusalFirst && code <= kez::import2x::kConnectRefusalLast;
}

void ReportFailedAssertion(const wchar_t* message)
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, message, false);
}

} // namespace

// The one function of the interface with a default body besides the destructor. The caption is
// kept in a local so that its c_str() stays valid during the call.
int IImportReportHost::ShowMessageBox(const std::wstring& text, UINT type)
{
    const std::wstring caption = GetApplicationName(false);
    return ShowAppMessageBox(text.c_str(), caption.c_str(), type, 0);
}

// Gives each failed step of the start its own text, so that the row shows how far the engine got.
// A code outside the refusal range and the cases gets the "UNKNOWN" text.
std::wstring CImportEngineReports::GetStartUnsuccessfulText(int code)
{
    if (IsConnectRefusal(code))
        return L"STARTUP: Could NOT connect to the DB! (" + GetImportConnectRefusalName(code) + L")";
    switch (code) {
    case eImportEngineErrorProcessNotCreated:
        return std::wstring(L"STARTUP: Process for kez-import-engine could NOT be created! ('") + kEngineExe +
               L"' missing?)";
    case eImportEngineErrorNotReady:
        return L"STARTUP: Kez-import-engine did NOT start up within 1 minute! (machine extremly busy?; DLL('s) "
               L"missing?)";
    case eImportEngineErrorNoConnection:
        return L"STARTUP: Socket could NOT be connected to kez-import-engine! (machine extremly busy?; ports "
               L"7000-7006 firewalled?)";
    case eImportEngineErrorInitSend:
        return L"STARTUP: Could NOT send 'INIT_IMPORT'!";
    case eImportEngineErrorInitReceive:
        return L"STARTUP: Could NOT receive answer for 'INIT_IMPORT'";
    case eImportEngineErrorInitAnswer:
        return L"STARTUP: Received invalid answer for 'INIT_IMPORT'";
    case eImportEngineErrorConnectSend:
        return L"STARTUP: Could NOT send 'DATABASE CONNECT'!";
    case eImportEngineErrorConnectReceive:
        return L"STARTUP: Could NOT receive answer for 'DATABASE CONNECT'";
    case eImportEngineErrorConnectAnswer:
        return L"STARTUP: Received invalid answer for 'DATABASE CONNECT'";
    case eImportEngineErrorDbPathSend:
        return L"STARTUP: Could NOT send 'DB_PATH SET'!";
    case eImportEngineErrorDbPathReceive:
        return L"STARTUP: Could NOT receive answer for 'DB_PATH SET'";
    case eImportEngineErrorDbPathAnswer:
        return L"STARTUP: Received invalid answer for 'DB_PATH SET'";
    default:
        return L"UNKNOWN: An unknown error occurred!";
    }
}

// Coarser than GetStartUnsuccessfulText: the nine send, receive and answer failures of the three
// start-up commands fold into three reasons by kind. Every result begins with the same first line,
// followed by the reason.
std::wstring CImportEngineReports::GetStartupErrorText(int code)
{
    std::wstring reason;
    if (IsConnectRefusal(code)) {
        reason = L"Reason: Could NOT connect to the DB! (" + GetImportConnectRefusalName(code) + L")";
    } else {
        switch (code) {
        // The engines failed with differing codes, so no single cause can be named.
        case -1:
            reason = L"Reason: General technical problems (different ones).\nPlease contact Talmo!";
            break;
        case eImportEngineErrorProcessNotCreated:
            reason = std::wstring(L"Possible reason:\nThe executable '") + kEngineExe +
                     L"' could not be found at the location where it is supposed to be installed.\nCheck if it "
                     L"exists in the same folder where you started this program.\nIf it is not there, please try "
                     L"reinstalling " +
                     GetApplicationName(false) + L".\nIf this doesn't solve the problem, please contact Talmo!";
            break;
        case eImportEngineErrorNotReady:
            reason = std::wstring(L"Possible reason:\nAt least one DLL required to run '") + kEngineExe +
                     L"' could not be loaded\n(as a result of an installation error or because it has accidentally "
                     L"been removed from the system.)\nPlease try reinstalling " +
                     GetApplicationName(false) + L".\nIf this doesn't solve the problem, please contact Talmo!";
            break;
        case eImportEngineErrorNoConnection:
            reason = L"Reason: Technical problem (with connecting the sockets to the processes).\nPlease contact "
                     L"Talmo!";
            break;
        case eImportEngineErrorInitSend:
        case eImportEngineErrorConnectSend:
        case eImportEngineErrorDbPathSend:
            reason = L"Reason: Sending a command to the import engine failed! (ports firewalled?)";
            break;
        case eImportEngineErrorInitReceive:
        case eImportEngineErrorConnectReceive:
        case eImportEngineErrorDbPathReceive:
            reason = L"Reason: Receiving an answer from the import engine failed! (ports firewalled?)";
            break;
        case eImportEngineErrorInitAnswer:
        case eImportEngineErrorConnectAnswer:
        case eImportEngineErrorDbPathAnswer:
            reason = L"Reason: Received an unexpected answer from the import engine!\nPlease contact Talmo!";
            break;
        default:
            reason = L"Reason: Technical problem (of unknown type).\nPlease contact Talmo!";
            break;
        }
    }
    return L"At least one kez-import-engine could not be started!\n" + reason;
}

// With a stop requested, reports still count while the host waits for its engines; they are
// dropped once it has given up waiting.
bool CImportEngineReports::IsSkipped() const
{
    return !m_host.HasLoadBalancer() || (m_host.IsStopRequested() && !m_host.IsWaitForEnginesOnStop());
}

// Only null can be detected, as any other value is cast as it stands. The sender must pass a
// pointer to a CImportThread that still exists, and callers return early on null.
CImportThread* CImportEngineReports::ThreadOf(WPARAM wParam)
{
    auto* thread = reinterpret_cast<CImportThread*>(wParam);
    if (thread == nullptr)
        ReportFailedAssertion(L"An engine report without its engine thread.");
    return thread;
}

void CImportEngineReports::EndAndDeleteThread(CImportThread* thread)
{
    // A failed added engine's thread still runs its message loop when it is reported, and a
    // removed one has ended; either way the object may go only once its thread is gone. One
    // that does not end within the wait is left alone rather than freed under it.
    if (thread->m_hThread != nullptr) {
        // WM_QUIT makes a thread that idles in its message loop leave it; without it the wait
        // would use up its full 10 seconds. The wait blocks the calling thread.
        thread->PostThreadMessage(WM_QUIT, 0, 0);
        if (::WaitForSingleObject(thread->m_hThread, kThreadEndWaitMs) != WAIT_OBJECT_0)
            return;
    }
    delete thread;
}

// The caller picks the sign: -1 after an addition, +1 after a removal. With two engines being
// added, the delta goes 2, 1, 0 and the combo comes back with the second report. Callers check the
// sign of the delta first, because a step from 0 would move it away from 0 and look like a pending
// change in the other direction.
void CImportEngineReports::StepInstanceDelta(int step)
{
    const int delta = m_host.GetInstanceDelta() + step;
    m_host.SetInstanceDelta(delta);
    if (delta == 0)
        m_host.EnableInstancesCombo(true);
}

// Logs only. The thread object and the pending count stay untouched, and the row is added even
// when only problems are logged.
LRESULT CImportEngineReports::OnDisplayKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam)
{
    if (IsSkipped())
        return 0;
    CImportThread* thread = ThreadOf(wParam);
    if (thread == nullptr)
        return 0;
    m_host.AddToLcProcessed(kTitleEngineError, GetStartUnsuccessfulText(static_cast<int>(lParam)), thread, true);
    return 0;
}

LRESULT CImportEngineReports::OnDisplayKezEngineStartupError(WPARAM wParam, LPARAM lParam)
{
    if (IsSkipped())
        return 0;
    // The detour through the signed LPARAM spells out that the value may be negative: -1, sent as
    // a WPARAM with all bits set, comes back as -1.
    const int code = static_cast<int>(static_cast<LPARAM>(wParam));
    // The assertion only reports; the message is shown and the run is ended all the same.
    if (code == 0 || lParam != 0)
        ReportFailedAssertion(L"A start-up error report without a code, or with an lParam.");
    // The box comes first, so the user has read the reason and closed it before the analysing
    // state is cleared and OnImportDone ends the run.
    m_host.ShowMessageBox(GetStartupErrorText(code), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    m_host.ClearAnalysing();
    return m_host.OnImportDone(kStopReasonStartupError, 0);
}

LRESULT CImportEngineReports::OnDisplayKezEngineIncreaseSuccessful(WPARAM wParam, LPARAM lParam)
{
    if (IsSkipped())
        return 0;
    CImportThread* thread = ThreadOf(wParam);
    if (thread == nullptr)
        return 0;
    // A success is no problem, so its row is left out when only problems are logged.
    m_host.AddToLcProcessed(kTitleIncrease, L"Engine started successfully", thread, !m_host.IsLogProblemsOnly());
    // At a delta of 0 a further step would give -1, which means that an engine is being removed.
    if (m_host.GetInstanceDelta() < 1) {
        ReportFailedAssertion(L"An engine was added although none was pending.");
        return 0;
    }
    StepInstanceDelta(-1);
    return 0;
}

// The thread is taken from wParam before the skip check, unlike in the report of a successful
// addition, because this handler owns the object and has to dispose of it in either case.
LRESULT CImportEngineReports::OnDisplayKezEngineIncreaseUnsuccessful(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (thread == nullptr)
        return 0;
    // Reports dropped while the run stops still hand over their thread object.
    if (!IsSkipped()) {
        m_host.AddToLcProcessed(kTitleIncrease, L"Engine could not be started!", thread, true);
        m_host.AddToLcCorrupt(kTitleIncrease, L"Engine could not be started!", nullptr);
        // The failed engine is no longer pending, so the combo comes back with the last report.
        if (m_host.GetInstanceDelta() > 0)
            StepInstanceDelta(-1);
    }
    // Comes last because the row above still uses the pointer.
    EndAndDeleteThread(thread);
    return 0;
}

// Reports the forced end without deleting the thread or stepping the count; both are left to
// OnDisplayKezEngineDecreaseSuccessful. There is no skip check, so the rows also appear while a
// run is stopping.
LRESULT CImportEngineReports::OnDisplayKezEngineDecreaseForced(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (thread == nullptr)
        return 0;
    m_host.AddToLcProcessed(kTitleDecrease, L"Forced termination of engine had to be used!", thread, true);
    m_host.AddToLcCorrupt(kTitleDecrease, L"Forced termination of engine had to be used!", nullptr);
    return 0;
}

LRESULT CImportEngineReports::OnDisplayKezEngineDecreaseSuccessful(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (thread == nullptr)
        return 0;
    m_host.AddToLcProcessed(kTitleDecrease, L"Engine terminated successfully!", thread, !m_host.IsLogProblemsOnly());
    // Stands between the log call, which needs the thread, and the check of the delta, whose early
    // return would otherwise leave the object behind. The pointer must not be used after this
    // call, even though a thread that outlasts the wait is kept.
    EndAndDeleteThread(thread);
    // Removals count up from below 0: with two pending, the delta goes -2, -1, 0.
    if (m_host.GetInstanceDelta() >= 0) {
        ReportFailedAssertion(L"An engine was removed although none was pending.");
        return 0;
    }
    StepInstanceDelta(1);
    return 0;
}
