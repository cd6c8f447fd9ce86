#include "gui/import/ImportThread.h"

#include "base/import2x/ImportEngineAnswers.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/NamingServiceTrust.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/OSVersionInfo.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportEngineListener.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/shell/startup/RunningProcesses.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

using namespace kez::import2x;

namespace {

constexpr std::uint16_t kDefaultBasePort = 7000;

constexpr unsigned int kReceiveMs = 600000;
constexpr unsigned int kSendMs = 60000;
constexpr unsigned int kConnectMs = 60000;
constexpr int kConnectAttempts = 60;
constexpr unsigned int kConnectAttemptMs = 1000;
// The platform's number for a refused connection, beside this system's.
constexpr int kWsaConnectionRefused = 10061;
// A stopping engine gets this long for each of its stop commands and then for its end
// before it is terminated.
constexpr unsigned int kStopReceiveMs = 30000;
constexpr DWORD kExitWaitMs = 30000;
constexpr DWORD kTerminatedWaitMs = 30000;
// How often the wait for readiness looks whether the engine still runs.
constexpr DWORD kReadinessSliceMs = 100;

std::atomic<std::uint16_t> g_usBasePortForTests{0};

// Whether the system offers the below-normal and above-normal classes; decided once.
std::once_flag g_priorityClassesDecided;
bool g_bIntermediateClasses = true;

std::wstring Widen(const std::string& text)
{
    return kez::utils::FromUtf8(text);
}

// A text for a log line: control characters become '?', so one entry stays one line.
std::wstring ForLog(std::wstring text)
{
    std::replace_if(
        text.begin(), text.end(), [](wchar_t c) { return c < L' '; }, L'?');
    return text;
}

std::wstring Printf(const wchar_t* format, ...)
{
    std::wstring line(1024, L'\0');
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vswprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    line.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return line;
}

// The socket's failure lines name the command text: the credential never reaches the log.
void LogSocketFailure(CImportThread* owner, const std::wstring& line, const char* file, int lineNumber)
{
    if (owner == nullptr || owner->m_pLoadBalancer == nullptr)
        return;
    owner->m_pLoadBalancer->DoDebug(ForLog(Widen(RedactCommand(kez::utils::ToUtf8(line)))), file, lineNumber);
}

// The server an engine logs in to, and the naming service and port it is reached by (the
// deploy partner's when the server is redirected); null server when it is gone.
struct SLogInTarget
{
    CKezDbServer* server = nullptr;
    std::wstring serverName;
    std::wstring namingService;
    unsigned int namingServicePort = 0;
};

SLogInTarget LogInTargetOf(std::uint16_t serverId)
{
    SLogInTarget target;
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* server = servers != nullptr ? servers->GetServer(serverId) : nullptr;
    if (server == nullptr || !server->IsValid())
        return target;
    target.server = server;
    target.serverName = server->GetServerName();
    target.namingService = server->GetHost();
    target.namingServicePort = server->GetActualPortNumber();
    if (server->IsRedirectedToDeployPartner()) {
        const CKezDbI::SDeployPartnerInfo partner = server->GetDeployPartnerInfo();
        target.serverName = kez::utils::FromUtf8(partner.serverName);
        target.namingService = kez::utils::FromUtf8(partner.host);
        target.namingServicePort = partner.namingServicePort;
    }
    return target;
}

void Wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

void Wipe(std::wstring& text)
{
    std::fill(text.begin(), text.end(), L'\0');
    text.clear();
}

} // namespace

const SImportMessages& GetImportMessages()
{
    // A function-local static: registered once, safe against concurrent first calls.
    static const SImportMessages messages = {
        ::RegisterWindowMessageW(L"KezImportAnalyzeAFile"),
        ::RegisterWindowMessageW(L"KezImportImportAFile"),
        ::RegisterWindowMessageW(L"KezImportRestartKezEngine"),
        ::RegisterWindowMessageW(L"KezImportStartSuccessful"),
        ::RegisterWindowMessageW(L"KezImportStartUnsuccessful"),
        ::RegisterWindowMessageW(L"KezImportRealAnalyzeOfOneFileDone"),
        ::RegisterWindowMessageW(L"KezImportRealImportOfOneFileDone"),
    };
    return messages;
}

BEGIN_MESSAGE_MAP(CImportThread, CWinThread)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiAnalyzeAFile, &CImportThread::OnAnalyzeAFile)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiImportAFile, &CImportThread::OnImportAFile)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiRestartKezEngine, &CImportThread::OnRestartKezEngine)
END_MESSAGE_MAP()

CImportThread::CImportThread() : m_Socket(this)
{
    SetThreadName("Import engine");
    GetImportMessages();
    static std::once_flag logInstalled;
    std::call_once(logInstalled, [] { CSocketACEed::SetFailureLog(&LogSocketFailure); });
    std::call_once(g_priorityClassesDecided, [] {
        const CVOSVersionInfo* version = CVOSVersionInfo::Instance();
        g_bIntermediateClasses = version == nullptr || version->GetMajorVersion() >= 5;
    });
    m_pEventAvailableAfterStartup = new CEvent(FALSE, TRUE);
    m_pEventAvailable = new CEvent(FALSE, TRUE);
    m_pEventRestartNeeded = new CEvent(FALSE, FALSE);
}

CImportThread::~CImportThread()
{
    m_Socket.Close();
    // An engine left behind by a thread that never ran its end.
    if (m_hProcess != nullptr) {
        ::TerminateProcess(m_hProcess, 0);
        ::WaitForSingleObject(m_hProcess, kTerminatedWaitMs);
        ::CloseHandle(m_hProcess);
        m_hProcess = nullptr;
    }
    // The events live as long as the object: the load balancer may still test them after
    // the thread has ended.
    delete m_pEventAvailableAfterStartup;
    delete m_pEventAvailable;
    delete m_pEventRestartNeeded;
}

BOOL CImportThread::InitInstance()
{
    if (m_pLoadBalancer == nullptr || GetPort() == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return TRUE;
    }
    if (!IsAnalysisThread())
        StartKezEngine();
    return TRUE;
}

int CImportThread::ExitInstance()
{
    StopKezEngine(true);
    return CWinThread::ExitInstance();
}

// --- The engine process ---------------------------------------------------------------

std::wstring CImportThread::GetImportEnginePath()
{
    return kez::shell::GetImportEngineExecutable();
}

std::vector<std::wstring> CImportThread::EngineArguments(const std::wstring& path, unsigned port, bool showConsole)
{
    std::vector<std::wstring> arguments = {path};
    if (!showConsole)
        arguments.emplace_back(L"-C");
    arguments.insert(arguments.end(), {L"-D", L"-n", L"-p" + std::to_wstring(port)});
    return arguments;
}

std::vector<std::wstring> CImportThread::EngineTrustArguments(const std::wstring& namingService)
{
    const std::optional<std::string> text = KezOptions::TrustTextForPeer(kez::utils::ToUtf8(namingService));
    if (!text)
        return {};
    return {L"--trust", namingService + L"=" + kez::utils::FromUtf8(*text)};
}

std::wstring CImportThread::EngineWorkingFolder(const std::wstring& path)
{
    std::wstring folder = path;
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    const std::size_t last = folder.rfind(L'/');
    if (last == std::wstring::npos)
        return {};
    return last == 0 ? std::wstring(L"/") : folder.substr(0, last);
}

unsigned CImportThread::CreateKezEngineProcess(const std::wstring& path, unsigned port, bool showConsole,
                                               bool highPriority, unsigned waitMs, HANDLE* processHandle,
                                               const std::vector<std::wstring>& extra)
{
    if (processHandle != nullptr && *processHandle != nullptr && *processHandle != INVALID_HANDLE_VALUE) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return kEngineNotCreated;
    }
    char name[64];
    std::snprintf(name, sizeof name, kReadinessSemaphoreFormat, port);
    // Created new for this start, private to this user; one of another owner is refused.
    HANDLE ready = ::CreateSemaphoreW(nullptr, 0, 1, Widen(name).c_str());
    if (ready == nullptr)
        return kEngineNotReady;

    kez::win::ProcessStart start;
    start.arguments = EngineArguments(path, port, showConsole);
    start.arguments.insert(start.arguments.end(), extra.begin(), extra.end());
    start.workingFolder = EngineWorkingFolder(path);
    start.creationFlags = highPriority ? kez::utils::HIGH_PRIORITY_CLASS : kez::utils::NORMAL_PRIORITY_CLASS;
    PROCESS_INFORMATION process{};
    if (path.empty() || !kez::win::CreateProcessFromArguments(start, &process)) {
        ::ReleaseSemaphore(ready, 1, nullptr);
        ::CloseHandle(ready);
        return kEngineNotCreated;
    }

    // The engine releases the semaphore once it listens. An engine that ends first will
    // never do so: the wait ends with it.
    bool signalled = false;
    bool ended = false;
    for (unsigned waited = 0; !signalled && !ended && waited < waitMs;) {
        const DWORD slice = std::min<DWORD>(kReadinessSliceMs, waitMs - waited);
        signalled = ::WaitForSingleObject(ready, slice) != WAIT_TIMEOUT;
        ended = !signalled && ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        waited += slice;
    }
    if (!signalled) {
        ::ReleaseSemaphore(ready, 1, nullptr);
        ::CloseHandle(ready);
        ::TerminateProcess(process.hProcess, 0);
        ::WaitForSingleObject(process.hProcess, kTerminatedWaitMs);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
        return kEngineNotReady;
    }
    ::CloseHandle(ready);
    ::CloseHandle(process.hThread);
    if (processHandle != nullptr) {
        *processHandle = process.hProcess;
    } else {
        ::TerminateProcess(process.hProcess, 0);
        ::WaitForSingleObject(process.hProcess, kTerminatedWaitMs);
        ::CloseHandle(process.hProcess);
    }
    return kEngineStarted;
}

unsigned CImportThread::GetEngineVersion(const std::wstring& path, DBVERSION& version)
{
    CSocketACEed socket;
    const auto port = static_cast<std::uint16_t>(GetBasePort() + kVersionQueryPortOffset);
    socket.SetPort(port);
    HANDLE process = nullptr;
    const unsigned started = CreateKezEngineProcess(path, port, false, false, kVersionWaitMs, &process);
    if (started != kEngineStarted || process == nullptr)
        return started;
    std::string answer;
    // Whether the exchange succeeded is not examined: the version is read from what came.
    socket.SendAndReceive(kIdVersion, kVersionQuery, &answer, kReceiveMs, kSendMs, kConnectMs);
    version.FromString(ReadVersionText(answer));
    socket.Close();
    ::TerminateProcess(process, 0);
    // Ended before the port or the semaphore's name is used again.
    ::WaitForSingleObject(process, kTerminatedWaitMs);
    ::CloseHandle(process);
    return kEngineStarted;
}

std::uint16_t CImportThread::GetBasePort()
{
    if (const std::uint16_t forTests = g_usBasePortForTests.load(); forTests != 0)
        return forTests;
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    if (general == nullptr)
        return kDefaultBasePort;
    const auto stored = general->CopyValue<unsigned int>(COptionsImportGeneral::idEngineBasePort);
    // The engines use the base port and the ports above it.
    if (stored == 0 || stored > 65535 - 64)
        return kDefaultBasePort;
    return static_cast<std::uint16_t>(stored);
}

void CImportThread::SetBasePortForTests(std::uint16_t port)
{
    g_usBasePortForTests.store(port);
}

BOOL CImportThread::SetKezProcessPriorityClass(std::uint8_t priority)
{
    if (m_hProcess == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return FALSE;
    }
    if (!g_bIntermediateClasses && (priority == eImportPriorityBelowNormal || priority == eImportPriorityAboveNormal))
        priority = eImportPriorityNormal;
    if (priority == m_ucPriority)
        return TRUE;
    DWORD priorityClass = 0;
    switch (priority) {
    case eImportPriorityBelowNormal:
        priorityClass = kez::utils::BELOW_NORMAL_PRIORITY_CLASS;
        break;
    case eImportPriorityNormal:
        priorityClass = kez::utils::NORMAL_PRIORITY_CLASS;
        break;
    case eImportPriorityAboveNormal:
        priorityClass = kez::utils::ABOVE_NORMAL_PRIORITY_CLASS;
        break;
    case eImportPriorityHigh:
        priorityClass = kez::utils::HIGH_PRIORITY_CLASS;
        break;
    case eImportPriorityRealtime:
        priorityClass = 0x100;
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return FALSE;
    }
    if (!::SetPriorityClass(m_hProcess, priorityClass))
        return FALSE;
    m_ucPriority = priority;
    return TRUE;
}

// --- Start and stop -------------------------------------------------------------------

// Not const: the test consumes the request.
bool CImportThread::IsRestartNeeded() // NOLINT(readability-make-member-function-const)
{
    if (m_pEventRestartNeeded->Lock(0)) {
        m_pEventRestartNeeded->Unlock();
        return true;
    }
    return false;
}

bool CImportThread::IsAnalysisThread() const
{
    return m_pLoadBalancer != nullptr && GetPort() == m_pLoadBalancer->m_usBasePort;
}

void CImportThread::Init()
{
    m_eError = eImportEngineErrorNone;
    m_uiLastDuration = 0;
    m_uiImportsSinceStart = 0;
}

BOOL CImportThread::StartKezEngine()
{
    if (m_hProcess != nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return FALSE;
    }
    if (m_eError != eImportEngineErrorNone) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, Printf(L"m_eError = %d", m_eError).c_str(), false);
        return FALSE;
    }
    const bool analysis = IsAnalysisThread();
    m_uiImportsSinceStart = 0;
    m_ucPriority = analysis ? eImportPriorityHigh : eImportPriorityNormal;
    // An engine that logs in trusts the target's servers as the console does.
    const std::vector<std::wstring> trust =
        analysis ? std::vector<std::wstring>()
                 : EngineTrustArguments(LogInTargetOf(m_pLoadBalancer->m_usServerId).namingService);
    const unsigned created =
        CreateKezEngineProcess(m_pLoadBalancer->m_strEnginePath, GetPort(), m_pLoadBalancer->m_bShowInstances, analysis,
                               kEngineWaitMs, &m_hProcess, trust);
    if (created != kEngineStarted)
        return CleanUpAndReturnFALSE(created == kEngineNotCreated ? eImportEngineErrorProcessNotCreated
                                                                  : eImportEngineErrorNotReady);
    m_eError = eImportEngineErrorNone;

    // One engine logs in at a time. Without the token within the wait the start fails: going
    // on would let two log-ins overlap.
    CEvent* token = m_pLoadBalancer->m_pEventEngineStartup;
    m_bHoldsStartupToken = token != nullptr && token->Lock(kStartupTokenWaitMs);
    if (!m_bHoldsStartupToken) {
        Debug(Printf(L"Thread with port [%d]: the start-up token was not obtained within %u ms", GetPort(),
                     kStartupTokenWaitMs),
              __FILE__, __LINE__);
        return CleanUpAndReturnFALSE(eImportEngineErrorNoConnection);
    }
    const EImportEngineError error = RunStartupDialogue();
    if (error != eImportEngineErrorNone)
        return CleanUpAndReturnFALSE(error);

    m_bHoldsStartupToken = false;
    token->SetEvent();
    m_uiImportsSinceStart = 0;
    m_eError = eImportEngineErrorNone;
    m_pEventAvailable->SetEvent();
    m_pEventAvailableAfterStartup->SetEvent();
    if (analysis && m_pFileToAnalyze != nullptr)
        OnAnalyzeAFile(0, 0);
    else
        PostToBalancer(GetImportMessages().uiStartSuccessful, 0);
    return TRUE;
}

EImportEngineError CImportThread::RunStartupDialogue()
{
    const std::wstring& host = GetLocalComputerName();
    bool connected = false;
    for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt) {
        connected = m_Socket.Connect(kConnectAttemptMs);
        if (connected)
            break;
        const int error = m_Socket.GetErrno();
        if (error != ECONNREFUSED && error != kWsaConnectionRefused) {
            Debug(Printf(L"m_Socket.Connect for host '%ls' with port '%d' returned false with Errno '%d'", host.c_str(),
                         GetPort(), error),
                  __FILE__, __LINE__);
            break;
        }
        Debug(Printf(L"m_Socket.Connect for host '%ls' with port '%d' returned false with Errno '%d' (ECONNREFUSED!)",
                     host.c_str(), GetPort(), error),
              __FILE__, __LINE__);
    }
    if (!connected)
        return eImportEngineErrorNoConnection;

    std::string answer;
    const std::optional<std::string> init = BuildInitImportCommand(m_pLoadBalancer->m_strFontRefTransLog);
    if (!init) {
        Debug(Printf(L"Thread with port [%d]: the log file '%ls' cannot be sent to the engine", GetPort(),
                     ForLog(m_pLoadBalancer->m_strFontRefTransLog).c_str()),
              __FILE__, __LINE__);
        return eImportEngineErrorInitSend;
    }
    if (!Exchange(kIdInitImport, *init, answer, kReceiveMs)) {
        const std::uint32_t stage = m_Socket.GetFailureStage();
        return stage == CSocketACEed::kStageReceive          ? eImportEngineErrorInitReceive
               : stage == CSocketACEed::kStageAnswerRejected ? eImportEngineErrorInitAnswer
                                                             : eImportEngineErrorInitSend;
    }
    if (IsAnalysisThread())
        return eImportEngineErrorNone;

    const EImportEngineError loggedIn = LogIn();
    if (loggedIn != eImportEngineErrorNone)
        return loggedIn;

    const std::optional<std::string> dbPath = BuildDbPathSetCommand(m_pLoadBalancer->m_strTargetFolder);
    if (!dbPath) {
        Debug(Printf(L"Thread with port [%d]: the target folder '%ls' cannot be sent to the engine", GetPort(),
                     ForLog(m_pLoadBalancer->m_strTargetFolder).c_str()),
              __FILE__, __LINE__);
        return eImportEngineErrorDbPathAnswer;
    }
    if (!Exchange(kIdDbPathSet, *dbPath, answer, kReceiveMs)) {
        const std::uint32_t stage = m_Socket.GetFailureStage();
        return stage == CSocketACEed::kStageReceive          ? eImportEngineErrorDbPathReceive
               : stage == CSocketACEed::kStageAnswerRejected ? eImportEngineErrorDbPathAnswer
                                                             : eImportEngineErrorDbPathSend;
    }
    return eImportEngineErrorNone;
}

EImportEngineError CImportThread::LogIn()
{
    const SLogInTarget target = LogInTargetOf(m_pLoadBalancer->m_usServerId);
    CKezDbServer* server = target.server;
    if (server == nullptr) {
        Debug(Printf(L"Thread with port [%d]: the target server is not connected any more", GetPort()), __FILE__,
              __LINE__);
        return eImportEngineErrorInitAnswer;
    }
    const std::wstring& serverName = target.serverName;
    const std::wstring& namingService = target.namingService;
    const unsigned int namingServicePort = target.namingServicePort;
    std::wstring password = server->GetPassword();
    std::string plain = kez::utils::ToUtf8(password);
    std::string credential = PasswordScrambler::ToLegacyStoredForm(plain.c_str(), PasswordScrambler::GetPeerSchedule());
    Wipe(plain);
    Wipe(password);
    std::optional<std::string> command =
        BuildConnectCommand(server->GetUserName(), credential, serverName, namingService, namingServicePort);
    Wipe(credential);
    if (!command) {
        Debug(Printf(L"Thread with port [%d]: the user, server or naming service cannot be sent to the engine",
                     GetPort()),
              __FILE__, __LINE__);
        return eImportEngineErrorConnectSend;
    }
    // The credential goes only to the engine this thread started.
    if (!kez::import::IsListenerOfProcess(GetPort(), static_cast<pid_t>(::GetProcessId(m_hProcess)))) {
        Wipe(*command);
        Debug(Printf(L"Thread with port [%d]: the listener on the port is not the engine that was started; the log-in "
                     L"is not sent",
                     GetPort()),
              __FILE__, __LINE__);
        return eImportEngineErrorConnectAnswer;
    }
    std::string answer;
    const bool exchanged = Exchange(kIdConnect, *command, answer, kReceiveMs);
    Wipe(*command);
    if (!exchanged) {
        const std::uint32_t stage = m_Socket.GetFailureStage();
        return stage == CSocketACEed::kStageReceive          ? eImportEngineErrorConnectReceive
               : stage == CSocketACEed::kStageAnswerRejected ? eImportEngineErrorConnectAnswer
                                                             : eImportEngineErrorConnectSend;
    }
    const std::int32_t code = ReadConnectAnswer(answer);
    if (code == kConnectAnswerInvalid)
        Debug(Printf(L"m_Socket.Connect for host '%ls' with port '%d' returned an invalid answer: '%ls'",
                     GetLocalComputerName().c_str(), GetPort(), ForLog(Widen(answer)).c_str()),
              __FILE__, __LINE__);
    return static_cast<EImportEngineError>(code);
}

BOOL CImportThread::CleanUpAndReturnFALSE(EImportEngineError code)
{
    if (code < 1)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    // Given back only when held: a token another thread holds must stay taken.
    if (m_bHoldsStartupToken) {
        m_bHoldsStartupToken = false;
        m_pLoadBalancer->m_pEventEngineStartup->SetEvent();
    }
    PostToBalancer(GetImportMessages().uiStartUnsuccessful, static_cast<LPARAM>(code));
    StopKezEngine(true);
    m_eError = code;
    m_pEventAvailableAfterStartup->SetEvent();
    m_pEventRestartNeeded->SetEvent();
    return FALSE;
}

BOOL CImportThread::StopKezEngine(bool graceful)
{
    m_pEventAvailable->ResetEvent();
    if (m_hProcess != nullptr) {
        if (graceful) {
            std::string answer;
            if (!IsAnalysisThread())
                Exchange(kIdDisconnect, BuildDisconnectCommand(), answer, kStopReceiveMs);
            Exchange(kIdExit, BuildExitCommand(), answer, kStopReceiveMs);
            m_Socket.Close();
            if (::WaitForSingleObject(m_hProcess, kExitWaitMs) == WAIT_TIMEOUT) {
                Debug(Printf(L"Thread with port [%d]: the engine did not end within %u ms after EXIT and is terminated",
                             GetPort(), static_cast<unsigned>(kExitWaitMs)),
                      __FILE__, __LINE__);
                ::TerminateProcess(m_hProcess, 0);
                ::WaitForSingleObject(m_hProcess, kTerminatedWaitMs);
            }
        } else {
            m_Socket.Close();
            ::TerminateProcess(m_hProcess, 0);
            ::WaitForSingleObject(m_hProcess, kTerminatedWaitMs);
        }
        ::CloseHandle(m_hProcess);
        m_hProcess = nullptr;
    }
    m_eError = eImportEngineErrorNone;
    return TRUE;
}

void CImportThread::RestartKezEngine(bool graceful)
{
    StopKezEngine(graceful);
    StartKezEngine();
}

// --- Jobs -----------------------------------------------------------------------------

void CImportThread::OnAnalyzeAFile(WPARAM wParam, LPARAM lParam)
{
    SFileToAnalyze* job = m_pFileToAnalyze;
    if (wParam != 0 || lParam != 0 || m_hProcess == nullptr || job == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        if (job != nullptr)
            job->iResult = g_iResultEngineGone;
        PostToBalancer(GetImportMessages().uiRealAnalyzeOfOneFileDone, 0);
        return;
    }
    const std::wstring path = m_pLoadBalancer->m_FileManagerOfFilesToAnalyze.GetFullPath(job->pFile, true);
    const std::optional<std::string> command =
        BuildAnalyzeCommand(path, m_pLoadBalancer->m_bDoTryToImportExternalReferences);
    std::string answer;
    if (!command) {
        Debug(Printf(L"Thread with port [%d]: '%ls' is not analysed: the name holds a quote, a line end or NUL",
                     GetPort(), ForLog(path).c_str()),
              __FILE__, __LINE__);
        job->iResult = g_iAnalysisNotAnalysed;
    } else if (const std::int32_t lost =
                   Exchange(kIdAnalyze, *command, answer, kReceiveMs) ? 0 : TransportFailureResult();
               lost != 0) {
        job->iResult = lost;
    } else {
        // A rejected answer (wrong id, empty) is read like any other.
        OnFileAnalyzed(answer);
    }
    PostToBalancer(GetImportMessages().uiRealAnalyzeOfOneFileDone, 0);
}

void CImportThread::OnFileAnalyzed(const std::string& answer)
{
    SFileToAnalyze* job = m_pFileToAnalyze;
    if (job == nullptr)
        return;
    const SAnalysisAnswer read = ReadAnalysisAnswer(answer);
    if (!read.fault.empty())
        Debug(Printf(L"Thread with port [%d]: the analysis answer could not be read (%ls): '%ls'", GetPort(),
                     Widen(read.fault).c_str(), ForLog(Widen(answer.substr(0, 200))).c_str()),
              __FILE__, __LINE__);
    for (const std::wstring& name : read.unsafeNames)
        Debug(Printf(L"Thread with port [%d]: the engine named '%ls', which is no absolute path without '.' and '..'; "
                     L"it counts as missing",
                     GetPort(), ForLog(name).c_str()),
              __FILE__, __LINE__);
    if (read.result)
        job->iResult = *read.result;
    job->lstMissing.insert(job->lstMissing.end(), read.missing.begin(), read.missing.end());
    // The engine lists the analysed file too: its line tells the file's own kind.
    const std::filesystem::path analysed =
        job->pFile != nullptr
            ? std::filesystem::path(m_pLoadBalancer->m_FileManagerOfFilesToAnalyze.GetFullPath(job->pFile, true))
                  .lexically_normal()
            : std::filesystem::path();
    for (const SAnalysisReference& reference : read.references) {
        if (!analysed.empty() && reference.type <= eImportFileTypeScene &&
            std::filesystem::path(reference.name).lexically_normal() == analysed)
            job->eFoundType = reference.type;
        SFileToImport file;
        file.strFile = reference.name;
        file.uiSize = reference.size;
        file.eType = reference.type;
        file.ucLevel = static_cast<std::uint8_t>(reference.level);
        if (!m_pLoadBalancer->AddToListOfFilesToImport(file, false))
            continue;
        switch (reference.type) {
        case eImportFileTypeImage:
            ++job->uiImages;
            break;
        case eImportFileTypeMaterial:
            ++job->uiMaterials;
            break;
        case eImportFileTypeFont:
            ++job->uiFonts;
            break;
        case eImportFileTypeGeometry:
            ++job->uiGeometries;
            break;
        case eImportFileTypeScene:
            ++job->uiScenes;
            break;
        default:
            ++job->uiUnknowns;
            break;
        }
        ++job->uiAll;
    }
}

void CImportThread::OnImportAFile(WPARAM wParam, LPARAM lParam)
{
    SFileToImport* job = m_pFileToImport;
    if (wParam != 0 || lParam != 0 || m_hProcess == nullptr || job == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        if (job != nullptr)
            job->iResult = g_iResultEngineGone;
        PostToBalancer(GetImportMessages().uiRealImportOfOneFileDone, 0);
        return;
    }
    __timeb64 start{};
    KezUtilities::GetCurrentTimeB(&start);
    const std::optional<std::string> command = BuildImportCommand(
        job->strFile, m_pLoadBalancer->m_bDoOverwriteExistingFiles, m_pLoadBalancer->m_bDoConvertToLowercase,
        m_pLoadBalancer->m_bDoTryToImportExternalReferences);
    if (!command) {
        Debug(Printf(L"Thread with port [%d]: '%ls' is not imported: the name holds a quote, a line end or NUL",
                     GetPort(), ForLog(job->strFile).c_str()),
              __FILE__, __LINE__);
        job->iResult = g_iAnalysisInvalidName;
        PostToBalancer(GetImportMessages().uiRealImportOfOneFileDone, 0);
        return;
    }
    // The expert time-out in seconds, kept within the connection's range and above 0.
    const std::uint64_t timeoutMs =
        std::clamp<std::uint64_t>(std::uint64_t{m_pLoadBalancer->m_uiTimeoutSeconds.load()} * 1000u, 1000u, UINT32_MAX);
    std::string answer;
    const bool exchanged = Exchange(kIdImport, *command, answer, static_cast<unsigned>(timeoutMs));
    if (!exchanged) {
        if (const std::int32_t lost = TransportFailureResult(); lost != 0) {
            job->iResult = lost;
            PostToBalancer(GetImportMessages().uiRealImportOfOneFileDone, 0);
            return;
        }
    }
    __timeb64 end{};
    KezUtilities::GetCurrentTimeB(&end);
    const std::int64_t duration =
        (static_cast<std::int64_t>(end.time) - start.time) * 1000 + (static_cast<int>(end.millitm) - start.millitm);
    m_uiLastDuration = static_cast<std::uint32_t>(std::clamp<std::int64_t>(duration, 0, UINT32_MAX));
    OnFileImported(answer);
    ++m_uiImportsSinceStart;
    if (m_uiImportsSinceStart >= m_pLoadBalancer->m_uiRestartCount.load()) {
        m_pEventAvailable->ResetEvent();
        m_pEventAvailableAfterStartup->ResetEvent();
        m_pEventRestartNeeded->SetEvent();
    }
    PostToBalancer(GetImportMessages().uiRealImportOfOneFileDone, 0);
}

void CImportThread::OnFileImported(const std::string& answer)
{
    SFileToImport* job = m_pFileToImport;
    if (job == nullptr)
        return;
    const SImportAnswer read = ReadImportAnswer(answer);
    if (!read.fault.empty())
        Debug(Printf(L"Thread with port [%d]: the import answer could not be read (%ls): '%ls'", GetPort(),
                     Widen(read.fault).c_str(), ForLog(Widen(answer.substr(0, 200))).c_str()),
              __FILE__, __LINE__);
    job->iReceivedErrorCode = read.received;
    job->iResult = read.result;
    if (read.result == 0 || read.result == -20 || read.result == -25 || read.result == -26)
        job->strUUID = read.text;
}

void CImportThread::OnRestartKezEngine(WPARAM wParam, LPARAM lParam)
{
    if (wParam > 1 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    RestartKezEngine(wParam != 0);
}

// --- Exchanges, posts and the log -----------------------------------------------------

bool CImportThread::Exchange(unsigned id, const std::string& command, std::string& answer, unsigned receiveTimeoutMs)
{
    return m_Socket.SendAndReceive(id, command, &answer, receiveTimeoutMs, kSendMs, kConnectMs);
}

std::int32_t CImportThread::TransportFailureResult()
{
    if (m_Socket.GetFailureStage() == CSocketACEed::kStageAnswerRejected)
        return 0;
    const std::int32_t result =
        m_Socket.GetFailureKind() == CSocketACEed::kFailureTimedOut ? g_iResultTimedOut : g_iResultEngineGone;
    MarkForRestart();
    Init();
    return result;
}

void CImportThread::MarkForRestart() // NOLINT(readability-make-member-function-const): changes the events
{
    m_pEventAvailable->ResetEvent();
    m_pEventAvailableAfterStartup->ResetEvent();
    m_pEventRestartNeeded->SetEvent();
}

void CImportThread::PostToBalancer(UINT message, LPARAM lParam)
{
    if (!::PostThreadMessageW(m_pLoadBalancer->m_nThreadID, message, reinterpret_cast<WPARAM>(this), lParam))
        Debug(Printf(L"Thread with port [%d]: posting message %u to the load balancer failed with %lu", GetPort(),
                     message, static_cast<unsigned long>(::GetLastError())),
              __FILE__, __LINE__);
}

void CImportThread::Debug(const std::wstring& text, const char* file, int line) const
{
    if (m_pLoadBalancer != nullptr)
        m_pLoadBalancer->DoDebug(text, file, line);
}
