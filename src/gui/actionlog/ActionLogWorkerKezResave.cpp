#include "gui/actionlog/ActionLogWorkerKezResave.h"
#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/NamingServiceTrust.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VersionTag.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerCreateDate.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/CommonDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

using kez::renderer::CKezSocketLink;
using kez::renderer::EResaveOutcome;
using kez::renderer::IKezLink;
using kez::utils::Utf8ToWide;
using kez::utils::WideToUtf8;

namespace {

// The console's trust of host's naming service for a renderer it starts, as " --trust
// \"HOST=<trust>\""; empty where the system's authorities are trusted or the text cannot be
// quoted. The renderer runs in a folder of its own, so a CA file is named absolutely.
std::wstring TrustArgumentsOf(const std::wstring& host)
{
    const std::string name = WideToUtf8(host);
    const std::optional<std::string> text =
        name.find('"') == std::string::npos ? KezOptions::TrustTextForPeer(name) : std::nullopt;
    if (!text || text->find('"') != std::string::npos)
        return {};
    return L" --trust \"" + host + L"=" + Utf8ToWide(*text) + L"\"";
}

constexpr const wchar_t* kResaveWorkerName = L"ReSaveWithKez";
constexpr const wchar_t* kLogName = L"SetKezResave";
constexpr const wchar_t* kStartingText = L"Starting kez...";
constexpr int kDefaultPollMs = 1000;
constexpr int kDefaultWaitMs = 120000;
constexpr int kDefaultPauseMs = 200;

std::atomic<int> g_pollMs{kDefaultPollMs};
std::atomic<int> g_waitMs{kDefaultWaitMs};
std::atomic<int> g_pauseMs{kDefaultPauseMs};

std::mutex g_chooserLock;
CActionLogWorkerKezResave::FChooseExecutable g_chooser;

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The open-file dialog runs on the GUI thread; the caller waits for it.
std::optional<std::wstring> ChooseExecutableInDialog()
{
    std::optional<std::wstring> chosen;
    auto run = [&chosen] {
        CFileDialog dialog(TRUE, L"exe", L"kez.exe", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, L"Kez Executable|kez.exe||",
                           nullptr);
        if (dialog.DoModal() == IDOK)
            chosen = dialog.GetPathName();
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
    return chosen;
}

std::optional<std::wstring> ChooseExecutable()
{
    CActionLogWorkerKezResave::FChooseExecutable chooser;
    {
        std::lock_guard lock(g_chooserLock);
        chooser = g_chooser;
    }
    return chooser ? chooser() : ChooseExecutableInDialog();
}

// The version a row carries in a column; the empty version when absent or null.
DBVERSION VersionOf(const CRowFiles& row, unsigned column)
{
    const AD<DBVERSION>* holder = KezAD::ADCast<DBVERSION>(row.FindValue(column));
    const DBVERSION* value = holder ? holder->Get() : nullptr;
    return value ? *value : DBVERSION();
}

// Column 31 of the entry's row, painted through the entry's references.
void SetVersionAfterSave(CDlgActionLog* window, CRowFiles& row, const DBVERSION& version)
{
    std::lock_guard lock(window->GetList().GetRowLock());
    row.SetOrAddValue(kez::renderer::kColVersionAfterSave, AD<DBVERSION>(version));
    if (CDlgActionLog::CRowForActionLog* entry = window->GetCurrentEntry(); entry && entry->GetItem() == &row)
        entry->AddItemReferences({kez::renderer::kColVersionAfterSave});
}

// The logged-in server whose display name is built from a renderer's server and host.
CKezDbServer* FindConnectedServer(const std::string& server, const std::string& host)
{
    std::wstring wanted;
    CKezDbServerBase::BuildServerDisplayName(Utf8ToWide(server), Utf8ToWide(host), wanted, true);
    for (const auto& [id, connected] : CKezDbServers::GetConnectedServers()) {
        if (connected && CKezDbServerBase::GetDisplayName(connected) == wanted)
            return connected;
    }
    return nullptr;
}

void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

CActionLogWorkerKezResave::CActionLogWorkerKezResave(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kResaveWorkerName, GetLogNames(kLogName, serverId).first,
                                                          GetLogNames(kLogName, serverId).second, serverId)
{
}

CActionLogWorkerKezResave::CActionLogWorkerKezResave(const CActionLogWorkerKezResave& other)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(other), m_bHideRecursion(other.m_bHideRecursion),
      m_bForce(other.m_bForce), m_TargetVersion(other.m_TargetVersion), m_strKezExe(other.m_strKezExe),
      m_vecConnections(other.m_vecConnections)
{
}

CActionLogWorkerKezResave::~CActionLogWorkerKezResave()
{
    ReleaseKez();
}

CActionLogWorkerBase* CActionLogWorkerKezResave::Clone() const
{
    return new CActionLogWorkerKezResave(*this);
}

SActionLogParams CActionLogWorkerKezResave::MakeParams(std::uint16_t serverId)
{
    SActionLogParams params =
        MakeServerWindowParams(kCaption, std::wstring(kCaption) + L" '", L"&Re-save", /*iconId=*/0, serverId);
    params.m_bShowContinueOnError = true;
    params.m_bContinueOnError = true;
    return params;
}

void CActionLogWorkerKezResave::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    const std::uint16_t serverId = GetSourceServerId();
    const unsigned short index = serverId == kNoServer ? 0 : serverId;
    auto add = [&columns](unsigned id, const wchar_t* name, SVListCtrlColumnADInfo text,
                          SVListCtrlColumnNullInfo order) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(id);
        column.m_strName = name;
        column.m_uiWidth = 100;
        column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
        column.m_ValueText = std::move(text);
        column.m_ValueOrder = std::move(order);
        columns.erase(
            std::remove_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == column.m_iId; }),
            columns.end());
        columns.emplace_back(column.m_iId, column);
    };
    add(CRowFiles::eColType, L"Type",
        SVListCtrlColumnADInfo(ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(index)),
                               KezAD::ADTexterNullGlobalDefault(), L"N/A"),
        SVListCtrlColumnNullInfo(
            ADLesser<unsigned short, ADLesserDataTypeNameFromId>(ADLesserDataTypeNameFromId(index)),
            KezAD::ADLesserNullGlobalDefault()));
    for (const auto& [id, name] : {std::pair{kez::renderer::kColVersionBeforeSave, L"Version before save"},
                                   std::pair{kez::renderer::kColVersionAfterSave, L"Version after save"}}) {
        add(id, name, SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), KezAD::ADTexterNullGlobalDefault(), L"N/A"),
            SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault()));
    }
}

bool CActionLogWorkerKezResave::IsSameWorkerType(const CActionLogWorkerBase* other) const
{
    return other && typeid(*this) == typeid(*other);
}

bool CActionLogWorkerKezResave::CreateModelessPreparationDialog(CDlgActionLog* window, UINT,
                                                                CActionLogWorkerBaseRowFilesWithModelessPreparation*,
                                                                std::uint16_t)
{
    return kez::actionlog::GetPreparationDialogs().CreateKezResave(
        window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, &GetPreparedItems(), m_bHideRecursion,
        &m_bForce);
}

int CActionLogWorkerKezResave::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerKezResave::PrepareAddToActionLogSpecialized",
        L"Re-save cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Re-save cannot be done right now!\n\nReason:\nNo worker session could be acquired.\nWait until another "
        L"job is done and try again.",
        L"Retrieving files...",
        L"Files for ",
        /*clearOnFailure=*/true};
    return PrepareReducedRows(kReading, items, m_bHideRecursion);
}

int CActionLogWorkerKezResave::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    return AddReducedRows(items, [](std::uint16_t serverId) {
        CKezDbServers* servers = CKezDbServers::GetInstance();
        const std::wstring* known = servers ? servers->GetServerName(serverId) : nullptr;
        return known && !known->empty()
                   ? L"Error: Server '" + *known + L"' is not available anymore!"
                   : L"Error: Server with handle '" + std::to_wstring(serverId) + L"' is not available anymore!";
    });
}

bool CActionLogWorkerKezResave::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    ok = false;
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        window->SetInfo(L"Critcal internal error concerning the worker session!");
        return false;
    }
    auto* row = dynamic_cast<CRowFiles*>(item);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An entry that is no file row!", true);
        return true;
    }
    // "Automatically continue on error" as it stands when the entry ends.
    const auto asChosen = [window] { return window->GetParams().m_bContinueOnError; };
    const DBVERSION before = VersionOf(*row, kez::renderer::kColVersionBeforeSave);
    const unsigned short type = row->HasColumn(CRowFiles::eColType) ? row->GetType() : CRowFiles::kTypeNone;
    if (IsContainerType(type)) {
        window->SetInfo(L"Not a file - skipped!");
        ok = true;
        return true;
    }
    if (!PrepareKez()) {
        window->SetInfo(L"Kez not ready.");
        return asChosen();
    }
    if (!m_bForce && before >= m_TargetVersion) {
        window->SetInfo(before == m_TargetVersion ? L"File has correct version - skipped!"
                                                  : L"File was saved with newer version - skipped!");
        SetVersionAfterSave(window, *row, before);
        ok = true;
        return true;
    }
    const CUUID uuid = row->GetUUID();
    CKezSocketLink link(GetKezPort());
    const kez::renderer::SResaveResult result =
        kez::renderer::RunResaveExchange(link, uuid.ToFullString(CUUID::uuidFmt), type);
    link.Close();
    switch (result.outcome) {
    case EResaveOutcome::eSendFailed:
        window->SetInfo(L"Failed to send command to kez!");
        return asChosen();
    case EResaveOutcome::eCommandFailed:
        window->SetInfo(L"Command failed " + Utf8ToWide(result.error));
        return asChosen();
    case EResaveOutcome::eNoPool:
        window->SetInfo(L"Failed to find POOL name.");
        return asChosen();
    case EResaveOutcome::eSaveFailed:
        window->SetInfo(L"Failed to save object!");
        return asChosen();
    case EResaveOutcome::eCloseFailed:
        window->SetInfo(L"Failed to send CLOSE command to kez!");
        ok = true;
        return asChosen();
    case EResaveOutcome::eSaved:
        break;
    }
    ok = true;
    // "Processing..." goes: the save went through, whatever the object's tag tells.
    window->SetInfo(std::wstring());
    CVDBFile file(session);
    if (file.Open(uuid, 4096, -1, nullptr, 0) == 0) {
        const CVersionTag tag = file.GetVersion();
        const char* app = tag.GetAppName();
        if (app && std::string(app) == kez::renderer::kApplicationName) {
            SetVersionAfterSave(window, *row, tag.GetAppVersion());
            window->SetInfo(L"Resave successful");
        }
        file.Close();
    }
    return true;
}

CDlgActionLog* CActionLogWorkerKezResave::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                        CWnd* parent, bool reuse, HWND notifyWindow, bool hideRecursion)
{
    if (rows.empty())
        return nullptr;
    CDlgActionLog* window = nullptr;
    CActionLogWorkerKezResave* worker =
        OpenWindowFor(MakeParams(serverId), CActionLogWorkerKezResave(serverId), parent, reuse, notifyWindow,
                      L"Failed to open the action log window for kez re-save!", window);
    if (!worker)
        return nullptr;
    const std::uint16_t windowServer = worker->GetSourceServerId();
    if (windowServer != serverId) {
        if (window->GetProcessedTotal() != window->GetEntryCount()) {
            const std::wstring text = L"Cannot re-save files from different servers at once!\n\nFinish your re-save "
                                      L"action on server '" +
                                      CKezDbServerBase::GetDisplayName(FindServer(windowServer)) +
                                      L"' before processing files on server '" +
                                      CKezDbServerBase::GetDisplayName(FindServer(serverId)) + L"'!";
            AfxMessageBox(text.c_str(), MB_OK);
            return nullptr;
        }
        worker->SetSourceServerId(serverId);
        const auto [folder, fileName] = GetLogNames(kLogName, serverId);
        worker->SetLogNames(kResaveWorkerName, folder, fileName);
        std::wstring title;
        window->GetWindowText(title);
        title =
            title.substr(0, title.find(L'\'')) + L"'" + CKezDbServerBase::GetDisplayName(FindServer(serverId)) + L"'";
        window->SetWindowText(title.c_str());
    }
    worker->SetHideRecursion(hideRecursion);
    return AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/true);
}

CDlgActionLog* CActionLogWorkerKezResave::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                    int startItem, CWnd* parent, bool reuse,
                                                                    HWND notifyWindow, bool hideRecursion)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, hideRecursion);
}

// ---- The renderer ----

void CActionLogWorkerKezResave::SetTimings(int pollMs, int waitMs, int pauseMs)
{
    g_pollMs = pollMs < 0 ? kDefaultPollMs : pollMs;
    g_waitMs = waitMs < 0 ? kDefaultWaitMs : waitMs;
    g_pauseMs = pauseMs < 0 ? kDefaultPauseMs : pauseMs;
}

void CActionLogWorkerKezResave::SetExecutableChooser(FChooseExecutable chooser)
{
    std::lock_guard lock(g_chooserLock);
    g_chooser = std::move(chooser);
}

std::uint16_t CActionLogWorkerKezResave::GetKezPort()
{
    COptionsKezGeneral* options = CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
    return options ? options->CopyValue<unsigned short>(COptionsKezGeneral::idPort) : kez::renderer::kDefaultPort;
}

int CActionLogWorkerKezResave::AskUser(const std::wstring& text, UINT type) const
{
    CDlgActionLog* window = GetWindow();
    return MessageBoxW(window ? window->GetSafeHwnd() : nullptr, text.c_str(), GetApplicationName().c_str(), type);
}

bool CActionLogWorkerKezResave::GetKezVersion(DBVERSION* version)
{
    CKezSocketLink link(GetKezPort());
    std::string reply;
    if (!link.Exchange("1 MAIN VERSION", reply))
        return false;
    DBVERSION local;
    return kez::renderer::ParseKezVersion(reply, version ? *version : local);
}

const std::wstring& CActionLogWorkerKezResave::GetKezExecutablePath()
{
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    std::wstring started = app ? app->GetStartedKezExe() : std::wstring();
    if (!started.empty()) {
        m_strKezExe = std::move(started);
    } else {
        COptionsKezGeneral* options = CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
        m_strKezExe = options ? options->CopyValue<std::wstring>(COptionsKezGeneral::idKezExe) : std::wstring();
        if (m_strKezExe == COptionsKezGeneral::g_szKezExeDefault)
            m_strKezExe = COptionsKezGeneral::GetKezExeFromRegistry();
    }
    return m_strKezExe;
}

DWORD CActionLogWorkerKezResave::GetStartedKezProcessId() const
{
    return m_hStartedKez ? ::GetProcessId(m_hStartedKez) : 0;
}

void CActionLogWorkerKezResave::DropExitedKez()
{
    if (!m_hStartedKez)
        return;
    DWORD code = 0;
    if (::GetExitCodeProcess(m_hStartedKez, &code) && code == STILL_ACTIVE)
        return;
    ::CloseHandle(m_hStartedKez);
    m_hStartedKez = nullptr;
}

bool CActionLogWorkerKezResave::EnsureKezRunning()
{
    // A renderer this worker started answers for itself only while it still runs.
    DropExitedKez();
    if (m_hStartedKez)
        return true;
    if (GetKezVersion())
        return true;
    GetKezExecutablePath();
    std::error_code error;
    if (m_strKezExe.empty() || !std::filesystem::exists(std::filesystem::path(m_strKezExe), error)) {
        std::optional<std::wstring> chosen = ChooseExecutable();
        if (!chosen)
            return false;
        m_strKezExe = std::move(*chosen);
    }
    const bool started = StartKezProcess() && WaitForKez();
    HideKezProgress();
    return started;
}

bool CActionLogWorkerKezResave::StartKezProcess()
{
    const std::wstring folder = kez::renderer::GetWorkingDirectoryOf(m_strKezExe);
    // Quoted as one argument; a path with a quote of its own cannot be and is not started.
    const bool quotable = m_strKezExe.find(L'"') == std::wstring::npos;
    std::wstring commandLine = L"\"" + m_strKezExe + L"\" -n -C";
    // It logs in to the worker's server, trusting its naming service as the console does.
    if (CKezDbServerBase* session = GetWorkerSession())
        commandLine += TrustArgumentsOf(session->GetHost());
    ShowKezProgress(kStartingText, 500, true);
    for (;;) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back(L'\0');
        if (quotable && ::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                                         CREATE_NEW_CONSOLE | kez::utils::NORMAL_PRIORITY_CLASS, nullptr,
                                         folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
            m_hStartedKez = process.hProcess;
            ::CloseHandle(process.hThread);
            if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
                app->SetStartedKezExe(m_strKezExe);
            return true;
        }
        HideKezProgress();
        if (AskUser(L"Failed to start kez!\nDo you want to try again?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        ShowKezProgress(kStartingText, 0, true);
    }
}

bool CActionLogWorkerKezResave::WaitForKez()
{
    for (;;) {
        const auto begin = std::chrono::steady_clock::now();
        for (;;) {
            if (GetKezVersion())
                return true;
            if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(g_waitMs.load()))
                break;
            SleepMs(g_pollMs.load());
        }
        HideKezProgress();
        if (AskUser(L"Kez did not start in time.\nDo you want to wait longer for kez being up and running?\n\nNote: "
                    L"If kez is running, check your TCP communication port settings in preferences.",
                    MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return false;
        ShowKezProgress(kStartingText, 0, true);
    }
}

bool CActionLogWorkerKezResave::PrepareKez()
{
    if (!EnsureKezRunning())
        return false;
    CKezSocketLink link(GetKezPort());
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        AskUser(L"Can not prepare kez.\nCause: worker session not available.", MB_OK | MB_ICONERROR);
        return false;
    }
    const std::string sessionServer = WideToUtf8(session->GetServerName());
    const std::string sessionHost = WideToUtf8(session->GetHost());
    const std::string sessionUser = WideToUtf8(session->GetUserName());
    SleepMs(g_pauseMs.load());
    std::string reply;
    if (!link.Exchange("1 ONAIR REGISTER", reply) || !link.Exchange("1 SWITCH_EXTERNAL HIDDEN", reply))
        return false;
    const bool started = m_hStartedKez != nullptr;
    bool retry = false;
    bool ignore = false;
    for (;;) {
        if (retry) {
            if (!link.Exchange("1 SWITCH_EXTERNAL HIDDEN", reply)) {
                AskUser(L"Failed to switch kez to external mode.", MB_OK | MB_ICONERROR);
                return false;
            }
            retry = false;
        }
        if (!link.Exchange("1 DATABASE STATUS", reply)) {
            AskUser(L"Failed to get database state from kez.", MB_OK | MB_ICONERROR);
            return false;
        }
        bool fits = reply.empty();
        if (!fits) {
            std::string status, user, server, host;
            std::uint32_t port = 0;
            const bool parsed = kez::renderer::ParseKezDatabaseStatus(reply, status, user, server, host, port);
            fits = parsed && server == sessionServer && host == sessionHost && user == sessionUser;
            const bool sameServer = server == sessionServer && host == sessionHost;
            if (!fits && !(sameServer && ignore)) {
                if (!AskReconnectKez(link, reply, started, sameServer, retry, ignore) || !retry)
                    return false;
                continue;
            }
        }
        DBVERSION version;
        if (GetKezVersion(&version)) {
            m_TargetVersion = version;
            return true;
        }
        if (AskUser(L"Error: got no response from kez.\nIs kez running in control mode?", MB_RETRYCANCEL) != IDRETRY)
            return false;
        retry = true;
    }
}

namespace {

// The renderer's connect command of the session's login; none when a field cannot stand in it.
std::optional<std::string> ConnectCommandOf(CKezDbServerBase& session)
{
    const std::uint16_t port = session.IsRedirectedToDeployPartner()
                                   ? session.GetDeployPartnerInfo().namingServicePort
                                   : static_cast<std::uint16_t>(session.GetActualPortNumber());
    std::string password = WideToUtf8(session.GetPassword());
    std::optional<std::string> command =
        kez::renderer::BuildConnectCommand(WideToUtf8(session.GetUserName()), password,
                                           WideToUtf8(session.GetServerName()), WideToUtf8(session.GetHost()), port);
    Wipe(password);
    return command;
}

} // namespace

bool CActionLogWorkerKezResave::AskReconnectKez(IKezLink& link, const std::string& statusReply, bool started,
                                                bool sameServer, bool& retry, bool& ignore)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session)
        return false;
    std::string status, user, server, host;
    std::uint32_t port = 0;
    kez::renderer::ParseKezDatabaseStatus(statusReply, status, user, server, host, port);
    bool direct = started;
    if (status == "CONNECTED") {
        if (kez::renderer::FindKezDbConnection(m_vecConnections, user, server, host, port))
            direct = true;
        else
            kez::renderer::AddKezDbConnection(m_vecConnections, user, server, host, port);
    }
    std::string reply;
    if (direct && ConnectKezToDatabase(*session, link, reply)) {
        retry = true;
        return true;
    }
    const std::wstring serverText = session->GetServerName() + L"." + session->GetHost();
    const std::wstring loginText = serverText + L" as " + session->GetUserName();
    // A login the connect command cannot carry is never offered: a reconnect could only fail.
    if (std::optional<std::string> command = ConnectCommandOf(*session)) {
        Wipe(*command);
    } else {
        AskUser(L"Kez cannot be connected to " + loginText +
                    L": a user, server, host or password with a blank, a double quote or a control character "
                    L"cannot be handed to kez.",
                MB_OK | MB_ICONERROR);
        retry = false;
        return false;
    }
    std::wstring text;
    if (sameServer) {
        text = L"Kez is currently connected as user '" + Utf8ToWide(user) + L"' to " + serverText +
               L".\nReconnect kez as user '" + session->GetUserName() + L"' to server '" + serverText + L"' now?";
    } else {
        const bool disconnected = status == "DISCONNECTED";
        text = L"Kez is not connected";
        if (!disconnected)
            text += L" to " + loginText;
        text += disconnected ? L".\nConnect" : L".\nReconnect";
        text += L" kez to " + loginText + L" now?";
    }
    XMSGBOXPARAMS params;
    params.buttonTexts = {{IDYES, L"Reconnect kez"}, {IDNO, sameServer ? L"Ignore" : L"Retry"}, {IDCANCEL, L"Cancel"}};
    CDlgActionLog* window = GetWindow();
    const int answer = XMessageBox(window ? window->GetSafeHwnd() : nullptr, text.c_str(), nullptr,
                                   MB_YESNOCANCEL | MB_ICONEXCLAMATION, &params);
    switch (answer) {
    case IDYES:
        ConnectKezToDatabase(*session, link, reply);
        retry = true;
        return true;
    case IDNO:
        if (sameServer)
            ignore = true;
        retry = true;
        return true;
    case IDCANCEL:
        retry = false;
        return false;
    default:
        return false;
    }
}

bool CActionLogWorkerKezResave::ConnectKezToDatabase(CKezDbServerBase& session, IKezLink& link, std::string& reply)
{
    reply.clear();
    std::optional<std::string> command = ConnectCommandOf(session);
    // A field the command cannot carry: the connect is not sent.
    if (!command)
        return false;
    const bool sent = link.Exchange(*command, reply);
    Wipe(*command);
    return sent && !reply.empty() && !kez::renderer::FindCommandError(reply);
}

void CActionLogWorkerKezResave::RestoreKezConnection()
{
    if (m_vecConnections.empty())
        return;
    const kez::renderer::SKezDbConnection first = m_vecConnections.front();
    CKezSocketLink link(GetKezPort());
    std::string reply;
    if (link.Exchange("1 DATABASE STATUS", reply)) {
        std::string status, user, server, host;
        std::uint32_t port = 0;
        const bool parsed = kez::renderer::ParseKezDatabaseStatus(reply, status, user, server, host, port);
        if (!parsed || user != first.user || server != first.server || host != first.host) {
            CKezDbServer* connected = FindConnectedServer(first.server, first.host);
            if (!connected)
                return;
            // Only this console's own login is sent again; another user's renderer login goes
            // back without a password.
            std::string password;
            if (WideToUtf8(connected->GetUserName()) == first.user)
                password = WideToUtf8(connected->GetPassword());
            std::optional<std::string> command =
                kez::renderer::BuildConnectCommand(first.user, password, first.server, first.host, first.port);
            if (!command)
                command =
                    kez::renderer::BuildConnectCommand(first.user, std::string(), first.server, first.host, first.port);
            Wipe(password);
            if (command) {
                link.Exchange(*command, reply);
                Wipe(*command);
            }
        }
    }
    link.Exchange("1 SWITCH_EDIT HIDDEN", reply);
}

void CActionLogWorkerKezResave::ReleaseKez()
{
    if (m_hStartedKez) {
        ::TerminateProcess(m_hStartedKez, 0);
        ::CloseHandle(m_hStartedKez);
        m_hStartedKez = nullptr;
    } else {
        RestoreKezConnection();
    }
    if (m_pKezProgress) {
        HideProgressWindow(m_pKezProgress);
        CloseProgressWindow(m_pKezProgress);
        m_pKezProgress = nullptr;
    }
    m_vecConnections.clear();
}

void CActionLogWorkerKezResave::ShowKezProgress(const std::wstring& text, int delayMs, bool show)
{
    if (!m_pKezProgress) {
        m_pKezProgress = OpenProgressWindow(L"Progress", GetWindow(), 0, false, delayMs, QIcon(), false);
        if (!m_pKezProgress)
            return;
    } else if (show) {
        ShowProgressWindow(m_pKezProgress, L"Progress", 0, delayMs, false);
    }
    SetProgressText(m_pKezProgress, text.empty() ? std::wstring(L"Processing") : text);
}

bool CActionLogWorkerKezResave::HideKezProgress()
{
    return m_pKezProgress && HideProgressWindow(m_pKezProgress);
}
