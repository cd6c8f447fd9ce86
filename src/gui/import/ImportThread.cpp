#include "gui/import/ImportThread.h"

#include "base/platform/win/Messages.h"
#include "gui/import/LoadBalanceImportThread.h"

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
    m_pEventAvailableAfterStartup = new CEvent(FALSE, TRUE);
    m_pEventAvailable = new CEvent(FALSE, TRUE);
    m_pEventRestartNeeded = new CEvent(FALSE, FALSE);
}

CImportThread::~CImportThread()
{
    m_Socket.Close();
    delete m_pEventAvailableAfterStartup;
    delete m_pEventAvailable;
    delete m_pEventRestartNeeded;
}

BOOL CImportThread::InitInstance()
{
    return TRUE;
}

int CImportThread::ExitInstance()
{
    return CWinThread::ExitInstance();
}

std::wstring CImportThread::GetImportEnginePath()
{
    return {};
}

unsigned CImportThread::CreateKezEngineProcess(const std::wstring& /*path*/, unsigned /*port*/, bool /*showConsole*/,
                                               bool /*highPriority*/, unsigned /*waitMs*/, HANDLE* /*processHandle*/)
{
    return kEngineNotCreated;
}

unsigned CImportThread::GetEngineVersion(const std::wstring& /*path*/, DBVERSION& /*version*/)
{
    return kEngineNotCreated;
}

std::uint16_t CImportThread::GetBasePort()
{
    return 7000;
}

void CImportThread::SetBasePortForTests(std::uint16_t /*port*/) {}

BOOL CImportThread::SetKezProcessPriorityClass(std::uint8_t /*priority*/)
{
    return FALSE;
}

bool CImportThread::IsRestartNeeded()
{
    return m_pEventRestartNeeded->Lock(0) != FALSE;
}

BOOL CImportThread::StartKezEngine()
{
    return FALSE;
}

BOOL CImportThread::StopKezEngine(bool /*graceful*/)
{
    return TRUE;
}

void CImportThread::RestartKezEngine(bool graceful)
{
    StopKezEngine(graceful);
    StartKezEngine();
}

BOOL CImportThread::CleanUpAndReturnFALSE(EImportEngineError code)
{
    m_eError = code;
    return FALSE;
}

void CImportThread::OnFileAnalyzed(const std::string& /*answer*/) {}

void CImportThread::OnFileImported(const std::string& /*answer*/) {}

void CImportThread::Init()
{
    m_eError = eImportEngineErrorNone;
    m_uiLastDuration = 0;
    m_uiImportsSinceStart = 0;
}

bool CImportThread::IsAnalysisThread() const
{
    return m_pLoadBalancer != nullptr && GetPort() == m_pLoadBalancer->m_usBasePort;
}

void CImportThread::OnAnalyzeAFile(WPARAM /*wParam*/, LPARAM /*lParam*/) {}

void CImportThread::OnImportAFile(WPARAM /*wParam*/, LPARAM /*lParam*/) {}

void CImportThread::OnRestartKezEngine(WPARAM wParam, LPARAM /*lParam*/)
{
    RestartKezEngine(wParam != 0);
}
