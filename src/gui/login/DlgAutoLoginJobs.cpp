// The auto-login dialog's two jobs: the availability check and the login run, with the
// login of one server and the look-ups of logged-in servers they share.
//
// The jobs run on their own threads. The list, the status bar and the progress bar belong
// to the GUI thread, so every step that touches them or their rows runs there through a
// blocking call, as a cross-thread send would; opening, probing and logging in run on the
// job's thread. Handing a connection to the application runs on the GUI thread as well.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerNames.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgAutoLogin.h"
#include "gui/login/DlgAutoLoginRow.h"
#include "gui/login/LoginApp.h"
#include "gui/login/SecretText.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/UiThread.h"

#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/kezdbi/VDBUserTable.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <set>

namespace {

// Runs fn on the GUI thread and returns once it is done. Because the caller blocks, the lambdas in
// this code may capture locals by reference. A caller already on the GUI thread runs fn directly,
// so code such as LoginToServer works from either kind of thread.
template <class F> void OnUi(F&& fn)
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

// Polls with a zero timeout, so the job never waits here. Any result other than WAIT_OBJECT_0, a
// failed wait included, counts as not stopped.
bool IsStopped(HANDLE stopEvent)
{
    return ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
}

// Server types as CAutoLoginServers::GetType and GetServerType deliver them. They steer the role
// counts, the two system administrator flags of the login and the pause before a main server.
constexpr unsigned char kTypeStandard = 1;
constexpr unsigned char kTypeMain = 2;
constexpr unsigned char kTypeReplication = 3;

// Checked rows by role.
struct SRoleCounts
{
    unsigned int standard = 0;
    unsigned int main = 0;
    unsigned int replication = 0;

    // Null for a type outside 1 to 3. Count and Uncount both ignore such a type, so rows of
    // another type appear in no total.
    unsigned int* Of(unsigned char type)
    {
        switch (type) {
        case kTypeStandard:
            return &standard;
        case kTypeMain:
            return &main;
        case kTypeReplication:
            return &replication;
        default:
            return nullptr;
        }
    }
    void Count(unsigned char type)
    {
        if (unsigned int* count = Of(type))
            ++*count;
    }
    void Uncount(unsigned char type)
    {
        unsigned int* count = Of(type);
        if (count == nullptr)
            return;
        // The counters are unsigned, so decrementing at 0 would wrap to a huge number in the
        // toggle links. An Uncount without a matching Count is reported instead and leaves the
        // counter at 0.
        if (*count == 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
            return;
        }
        --*count;
    }
};

// Takes its text by value and changes that copy. Host names are compared as exact strings in this
// code, so both sides have to pass through upper-casing first.
std::wstring UpperCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// The names of the host of a server text as the registry knows local hosts: the host
// itself and, for the local host, its other spelling.
std::set<std::wstring> GetHostNamesOfServerText(const std::wstring& host)
{
    std::set<std::wstring> names{UpperCase(host)};
    if (CKezDbServers::IsLocalHost(host)) {
        names.insert(L"LOCALHOST");
        names.insert(L"127.0.0.1");
    }
    return names;
}

std::wstring AlreadyLoggedInNote(const std::wstring& server, const std::wstring& displayName)
{
    std::wstring text = L"Note: Automatically unchecked, since already logged in";
    if (!displayName.empty() && displayName != server)
        text += L" (via '" + displayName + L"')";
    return text;
}

// The naming services found on the network, upper-case.
std::set<std::wstring> FindNamingServices()
{
    // Two searches share this vector. A failure of either is logged and does not end the look-up,
    // so the result may be partial or empty. With an empty result, FindAvailability reports
    // eNoNamingService for a well-formed server that is not logged in yet.
    std::vector<std::string> found;
    const kezsd::SResult result = CVDBNamingServicesUtility::GetNamingServicesOSLP(found, false);
    if (result.IsNotOk())
        kez::login::GetKezDbManagerApp().LogMessage(8, kez::utils::NarrowToWide(result.ToString()));
    CRegistryUtilityCU registry(GetRegistryRootKeyPath() + L"\\options\\terminals\\general");
    const int port = registry.GetInt(L"PortUDP", 19394, false, false);
    const int timeout = registry.GetInt(L"ReceiveUDPTimeout", 100, false, false);
    // A negative timeout from the registry is raised to 0 before the cast. Cast directly, -1 would
    // become the largest unsigned value and thus a huge wait.
    const int searched = CVDBNamingServicesUtility::GetNamingServices(
        found, static_cast<std::uint16_t>(port), static_cast<unsigned>(std::max(timeout, 0)), false,
        static_cast<CKezDbTerminalCommands::ECommandFrom>(47114711), 100, 100, 100);
    if (searched != 0) {
        const wchar_t* text = searched == 1   ? L"Could not open socket needed for searching naming services!"
                              : searched == 2 ? L"Could not send broadcast-message for searching naming services!"
                                              : L"Unknown error while searching for running naming services!";
        kez::login::GetKezDbManagerApp().LogMessage(8, text);
    }
    std::set<std::wstring> names;
    for (std::string name : found) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char above 127 can have.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        names.insert(kez::utils::NarrowToWide(name));
    }
    // A terminal found as LOCALHOST is entered under its numeric spelling too, so that a server
    // stored with either spelling finds it.
    if (names.count(L"LOCALHOST") != 0)
        names.insert(L"127.0.0.1");
    return names;
}

} // namespace

// Looks the server up in the table of connected servers under the table's lock. The two output
// texts are optional and stay untouched when null is returned, so callers have to start with empty
// strings.
CKezDbServer* CDlgAutoLogin::FindLoggedInServer(const std::wstring& strServer, std::wstring* pDisplayName,
                                                std::wstring* pUserName)
{
    std::wstring host;
    std::wstring name;
    if (!SplitServerAtNamingService(strServer, host, name, true))
        return nullptr;
    CKezDbServer* server = nullptr;
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        const CKezDbServersNoTS& table = CKezDbServers::GetTable();
        const std::uint16_t id = CKezDbServers::FindServerIdByName(table, name + L"@" + host, nullptr, &server);
        // Ids 0 and 255 both stand for no match here. The pointer is cleared as well, so that the
        // test below does not depend on what the look-up left in it.
        if (id == 0 || id == 255)
            server = nullptr;
    }
    if (server == nullptr)
        return nullptr;
    if (pDisplayName)
        *pDisplayName = CKezDbServerBase::GetDisplayName(server);
    if (pUserName)
        *pUserName = server->GetUserName();
    return server;
}

CKezDbServer* CDlgAutoLogin::FindLoggedInServerByHostAliases(const std::wstring& strServer, std::wstring* pDisplayName,
                                                             std::wstring* pUserName)
{
    std::wstring host;
    std::wstring name;
    if (!SplitServerAtNamingService(strServer, host, name, false))
        return nullptr;
    for (const std::wstring& alias : GetHostNamesOfServerText(host))
        if (CKezDbServer* server = FindLoggedInServer(name + L"@" + alias, pDisplayName, pUserName))
            return server;
    return nullptr;
}

// Only a refused login and a refused hand-over carry the detail: reason 4 with the detail "locked"
// gives "Login not possible! (locked)". The other failures have fixed texts and drop the detail.
// eLoginOk and unknown codes give an empty text.
std::wstring CDlgAutoLogin::GetLoginFailureText(int reason, const std::wstring& detail)
{
    std::wstring text;
    switch (reason) {
    case eInvalidServerName:
        return L"Invalid server name!";
    case eOutOfMemory:
        return L"Out of memory";
    case eServerNotFound:
        return L"Could not find server! (Server not running? Wrong TCP port?)";
    case eLoginRefused:
        text = L"Login not possible!";
        break;
    case eNotAdded:
        text = L"Server could not be added to list of servers!";
        break;
    default:
        return std::wstring();
    }
    if (!detail.empty())
        text += L" (" + detail + L")";
    return text;
}

// Common start of both jobs. The thread object carries the dialog as its parameter, and the stop
// event is read here once and handed to the job, which must not fetch it from the dialog. A
// missing thread or dialog is reported and ends the thread with 0.
unsigned CDlgAutoLogin::RunJobOnThread(void* pThread, unsigned (CDlgAutoLogin::*job)(HANDLE))
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(pThread);
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return 0;
    }
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    auto* dialog = reinterpret_cast<CDlgAutoLogin*>(thread->GetParam());
    if (dialog == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return 0;
    }
    return (dialog->*job)(thread->GetStopEvent());
}

unsigned CDlgAutoLogin::AvailabilityCheckThreadFunction(void* pThread)
{
    return RunJobOnThread(pThread, &CDlgAutoLogin::CheckAvailability);
}

unsigned CDlgAutoLogin::AutoLoginThreadFunction(void* pThread)
{
    return RunJobOnThread(pThread, &CDlgAutoLogin::AutoLogin);
}

// The state of one availability check, shared by its phases.
struct CDlgAutoLogin::SAvailabilityRun
{
    // Copied once from the options at the start, so a change of the option during the run does not
    // mix the two modes.
    bool probing = false;
    // Filled only when probing. Names are upper-case, so look-ups need an upper-case host.
    std::set<std::wstring> namingServices;
    unsigned short port = 0;
    std::wstring appName;
    // Rows still checked, by type. The counts have to follow each uncheck and each type change,
    // because the toggle links are shown from them at the end.
    SRoleCounts counts;
    // Number of rows in the list, read after filling. It bounds the loop and is the total in the
    // status texts.
    std::uint64_t count = 0;
    // Raised before a row is checked. A value below count at the end means that the run was
    // stopped early.
    std::uint64_t started = 0;
    std::uint64_t available = 0;
    bool anyUnchecked = false;
};

// Fills the list first and then probes row by row if the option asks for it. Without probing, the
// toggle links are shown right after filling and the job ends. The return value is 0 on every
// path, so the outcome is found only in the controls and the dialog's fields.
unsigned CDlgAutoLogin::CheckAvailability(HANDLE stop)
{
    COptionsGeneralLogin* login = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin();
    SAvailabilityRun run;
    run.probing = login->CopyValue<bool>(COptionsGeneralLogin::idAutoLoginCheckAvailability);
    if (run.probing) {
        OnUi([&] { m_wndStatusBar.SetText(L"Retrieving Kez Quozens for AutoLogin...", 0, 0); });
        run.namingServices = FindNamingServices();
    }

    std::vector<std::unique_ptr<CRowServerCheckable>> rows;
    if (!ReadAvailabilitySources(rows))
        return 0;
    // Port 0 is just a placeholder when nothing is probed, since no session is opened then.
    run.port = run.probing ? login->CopyValue<unsigned short>(COptionsGeneralLogin::idPortTCP)
                           : static_cast<unsigned short>(0);
    FillAvailabilityList(rows, run);

    if (!run.probing) {
        OnUi([&] { ShowToggleLinks(run.counts.standard, run.counts.main, run.counts.replication, false); });
        return 0;
    }

    BeginAvailabilityProgress(run);
    run.appName = GetApplicationName() + L" availability check";
    // The stop event is looked at between rows only. A probe under way runs to its end, so
    // cancelling can take as long as one connection attempt.
    for (std::uint64_t i = 0; i < run.count && !IsStopped(stop); ++i) {
        ++run.started;
        CheckAvailabilityOfRow(run, i);
    }
    FinishAvailabilityCheck(run);
    return 0;
}

// Collects copies of the rows, which the caller owns. An empty profile name, missing profile
// options or a failed profile read all lead to the auto-login servers. False comes back only when
// that list does not exist either.
bool CDlgAutoLogin::ReadAvailabilitySources(std::vector<std::unique_ptr<CRowServerCheckable>>& rows)
{
    std::wstring profile;
    OnUi([&] { profile = GetSelectedProfileName(); });
    bool fromProfile = false;
    if (!profile.empty()) {
        COptionsLoginProfiles* profiles = CKezDbManagerOptions::GetInstance()->GetOptionsLoginProfiles();
        fromProfile = profiles != nullptr && profiles->GetServersOfProfile(profile, rows, true);
    }
    if (!fromProfile) {
        // A failed profile read may have left some rows behind. They are dropped so that the two
        // sources do not mix.
        rows.clear();
        CAutoLoginServers* servers = GetAutoLoginServers();
        if (servers == nullptr)
            return false;
        std::vector<CRowServerCheckable*> copies;
        servers->GetRows(copies, false);
        // GetRows hands over plain pointers. Each goes into a unique_ptr at once, which deletes
        // the copy when the caller's vector goes.
        for (CRowServerCheckable* copy : copies)
            rows.emplace_back(copy);
    }
    return true;
}

// The whole fill is one GUI call with redrawing off, so the user does not see the list grow row by
// row. The list gets new row objects; the source rows stay with the caller.
void CDlgAutoLogin::FillAvailabilityList(const std::vector<std::unique_ptr<CRowServerCheckable>>& rows,
                                         SAvailabilityRun& run)
{
    OnUi([&] {
        m_lcServers.SetRedraw(FALSE);
        for (const auto& source : rows) {
            if (!source->IsChecked())
                continue;
            auto* row = new CRowServerCheckableIS(*source, source->IsChecked(), eImageNotTried);
            std::wstring displayName;
            // Looked up here only without probing. With probing, FindAvailability does it for each
            // row later, so at this point each row starts as checked and counted and is uncounted
            // when it fails.
            const bool loggedIn =
                !run.probing && FindLoggedInServer(row->GetServer(), &displayName, nullptr) != nullptr;
            if (!loggedIn)
                run.counts.Count(CAutoLoginServers::GetType(*row));
            if (run.probing) {
                KezAutoLoginRow::SetInfo(*row, L"Not yet checked for availability");
            } else if (loggedIn) {
                row->SetCheck(false);
                row->SetColor(CVListCtrlColor(kColorAlreadyLoggedIn, true), 0, KezAutoLoginRow::kColorKindBackground);
                KezAutoLoginRow::SetInfo(*row, AlreadyLoggedInNote(row->GetServer(), displayName));
            } else {
                KezAutoLoginRow::SetInfo(*row, L"Not yet logged in");
            }
            // The list owns the row once InsertRow returns non-null. On null the row still belongs
            // to this code and is deleted, and filling ends there.
            if (m_lcServers.InsertRow(row, false) == nullptr) {
                delete row;
                break;
            }
        }
        // The control has to be told the number of items after rows are inserted in bulk. This
        // comes before redrawing is switched on, so that the first paint shows the full list.
        m_lcServers.SetItemCountEx(static_cast<int>(m_lcServers.GetRowCount()), LVSICF_NOINVALIDATEALL);
        m_lcServers.SetRedraw(TRUE);
        ShowWhenFilled();
    });
}

void CDlgAutoLogin::BeginAvailabilityProgress(SAvailabilityRun& run)
{
    OnUi([&] {
        run.count = m_lcServers.GetRowCount();
        m_wndStatusBar.SetText(L"", 1, 0);
        if (m_pProgressBar) {
            m_pProgressBar->SetRange32(0, static_cast<int>(run.count));
            m_pProgressBar->SetPos(0);
            m_pProgressBar->ShowWindow(SW_SHOW);
        }
    });
}

// Fetches row and text on the GUI thread, then works on the job's thread. The row pointer is used
// over several GUI calls, so the row must stay in the list until ShowAvailability has returned.
void CDlgAutoLogin::CheckAvailabilityOfRow(SAvailabilityRun& run, std::uint64_t index)
{
    CRowServerCheckableIS* row = nullptr;
    std::wstring server;
    OnUi([&] {
        row = GetServerRow(index);
        if (row)
            server = row->GetServer();
    });
    if (row == nullptr)
        return;

    std::wstring displayName;
    const EAvailability outcome = FindAvailability(run, index, *row, server, displayName);
    // A server already logged in counts as available, and is unchecked as such.
    if (outcome == EAvailability::eAvailable || outcome == EAvailability::eLoggedIn)
        ++run.available;
    ShowAvailability(run, index, *row, outcome, server, displayName);
}

// The cases are tried from cheap to expensive: the local table, the form of the name, the naming
// services found at the start, and a real session last. Each earlier answer saves the connection
// attempt.
CDlgAutoLogin::EAvailability CDlgAutoLogin::FindAvailability(SAvailabilityRun& run, std::uint64_t index,
                                                             CRowServerCheckableIS& row, const std::wstring& server,
                                                             std::wstring& displayName)
{
    if (FindLoggedInServerByHostAliases(server, &displayName, nullptr) != nullptr)
        return EAvailability::eLoggedIn;
    OnUi([&] {
        const std::wstring status = L"Checking availability of '" + server + L"' (" + std::to_wstring(index + 1) +
                                    L" of " + std::to_wstring(run.count) + L")...";
        m_wndStatusBar.SetText(status.c_str(), 0, 0);
        // Scrolls two rows ahead so that the next rows are visible, but not past the last one.
        // With 5 rows, index 1 shows row index 3 and index 3 shows min(5, 4) = 4.
        m_lcServers.EnsureVisible(static_cast<int>(std::min(index + 2, run.count - 1)), FALSE);
        KezAutoLoginRow::ModifyInfo(row, L"Checking availability...");
        m_lcServers.SetItemState(static_cast<int>(index), LVIS_DROPHILITED, LVIS_DROPHILITED);
    });
    std::wstring host;
    std::wstring name;
    if (!SplitServerAtNamingService(server, host, name, true))
        return EAvailability::eWrongName;
    std::wstring namingService;
    for (const std::wstring& alias : GetHostNamesOfServerText(host))
        if (run.namingServices.count(alias) != 0) {
            namingService = alias;
            break;
        }
    if (namingService.empty())
        return EAvailability::eNoNamingService;
    return ProbeServer(run, row, name, namingService) ? EAvailability::eAvailable : EAvailability::eNotAvailable;
}

// Constructing the object opens the session, so an exception means that the server cannot be
// reached. The connection serves only to read type, version and user id and is not handed to the
// application.
bool CDlgAutoLogin::ProbeServer(SAvailabilityRun& run, CRowServerCheckableIS& row, const std::wstring& name,
                                const std::wstring& namingService)
{
    std::unique_ptr<CKezDbServerBase> probe;
    try {
        probe = std::make_unique<CKezDbServerBase>(
            name, UpperCase(namingService), run.port, static_cast<CVDBConstants::eSessionPriority>(1), run.appName,
            static_cast<CVDBConstants::eSessionAccess>(1), static_cast<CVDBConstants::eReceiveNotification>(0), L"NULL",
            100, false);
    } catch (...) {
        probe.reset();
    }
    if (!probe)
        return false;
    const unsigned char type = static_cast<unsigned char>(probe->GetServerType());
    const DBVERSION version = probe->GetServerVersion(false);
    OnUi([&] {
        const unsigned char rowType = CAutoLoginServers::GetType(row);
        const bool typeDiffers = type != rowType;
        const bool versionDiffers = !(version == row.GetVersion());
        // A user id of 0 counts as missing. It is enough to enter this block and store the row,
        // even if type and version already match.
        if (typeDiffers || versionDiffers || CAutoLoginServers::GetUserId(row) == 0) {
            if (typeDiffers) {
                // Moves the row from its old role to the new one. With 2 standard and 1 main, a
                // row found to be main gives 1 and 2. ShowAvailability later uncounts by the row's
                // own type, so counts and row must change together.
                run.counts.Uncount(rowType);
                run.counts.Count(type);
                KezAutoLoginRow::ModifyType(row, type);
                // A row whose type changes keeps its system administrator setting only if it turns
                // out to be a replication server. The setting was chosen for the former type.
                if (type != kTypeReplication)
                    KezAutoLoginRow::ModifyAsSysAdmin(row, false);
            }
            // The version value 0xFFFFFFFF is not written, so the version stored before survives.
            if (versionDiffers && version.ToUnsignedLong() != 0xFFFFFFFFu)
                KezAutoLoginRow::ModifyVersion(row, version);
            if (CAutoLoginServers::GetUserId(row) == 0) {
                // The look-up reads through the probe's session, so it has to be done before the
                // probe is released below.
                const CVDBUserTable users(probe.get());
                const int id = users.GetUserID(kez::utils::WideToNarrow(CAutoLoginServers::GetUserName(row)).c_str());
                KezAutoLoginRow::ModifyUserId(row, static_cast<unsigned short>(id));
            }
            if (CAutoLoginServers* servers = GetAutoLoginServers()) {
                servers->Add(row, true);
                servers->Write();
            }
        }
        KezAutoLoginRow::ModifyInfo(row, L"Available");
    });
    probe.reset();
    return true;
}

// Brings list, counts and progress in line with the outcome in one GUI call. An available row
// keeps its check mark, colour and count and is only repainted.
void CDlgAutoLogin::ShowAvailability(SAvailabilityRun& run, std::uint64_t index, CRowServerCheckableIS& row,
                                     EAvailability outcome, const std::wstring& server, const std::wstring& displayName)
{
    OnUi([&] {
        if (outcome != EAvailability::eAvailable) {
            // Uses the type the row has now, which ProbeServer may have corrected. With the former
            // type the wrong role would lose one.
            run.counts.Uncount(CAutoLoginServers::GetType(row));
            m_lcServers.SetRowCheck(index, false);
            row.SetColor(
                CVListCtrlColor(outcome == EAvailability::eLoggedIn ? kColorAlreadyLoggedIn : kColorNotUsable, true), 0,
                KezAutoLoginRow::kColorKindBackground);
            switch (outcome) {
            case EAvailability::eWrongName:
                KezAutoLoginRow::SetInfo(row, L"Note: Automatically unchecked, since this Kez Quozen is stored "
                                              L"with a wrong name in the registry");
                break;
            case EAvailability::eNoNamingService:
                KezAutoLoginRow::SetInfo(
                    row, L"Note: Automatically unchecked, since the Naming Service where this Kez Quozen is bound "
                         L"to seems not to be avaialable (at least the corresponding Kez QZ Terminal seems not to "
                         L"be running)");
                break;
            case EAvailability::eLoggedIn:
                KezAutoLoginRow::SetInfo(row, AlreadyLoggedInNote(server, displayName));
                break;
            default:
                KezAutoLoginRow::SetInfo(
                    row, L"Note: Automatically unchecked, since this Kez Quozen seems not to be available");
                break;
            }
            run.anyUnchecked = true;
            // One unchecked row is enough to cancel the automatic start, so the user sees the
            // notes and decides.
            m_bStartAutomatically = false;
        }
        // Taking the highlight away repaints the row. A row found to be logged in was never
        // highlighted, because FindAvailability returned before that step, so it needs an explicit
        // redraw to show its new note.
        if (m_lcServers.GetItemState(static_cast<int>(index), LVIS_DROPHILITED) & LVIS_DROPHILITED)
            m_lcServers.SetItemState(static_cast<int>(index), 0, LVIS_DROPHILITED);
        else
            m_lcServers.RedrawItem(index, false);
        if (m_pProgressBar)
            m_pProgressBar->OffsetPos(1);
    });
}

// Runs after a full and after a stopped check alike, so the progress bar is hidden and the toggle
// links appear in both cases.
void CDlgAutoLogin::FinishAvailabilityCheck(SAvailabilityRun& run)
{
    OnUi([&] {
        if (m_lcServers.GetRowCount() > 0)
            m_lcServers.EnsureVisible(0, FALSE);
        if (run.anyUnchecked) {
            // The notes written for unchecked rows are long, so the column is widened to fit. The
            // user may have hidden it, and then there is no index to size.
            const std::uint32_t info = m_lcServers.GetColumnIndexById(static_cast<std::int32_t>(eColInfo));
            if (info != CVListCtrl::kColumnNotDisplayed)
                m_lcServers.AutoSizeColumns(static_cast<int>(info));
        }
        std::wstring status;
        // Stopped after 3 of 10 rows, this reports 3 of 10 as checked and prevents the automatic
        // start. A stop that comes during the last row leaves started equal to count and is
        // reported as a complete check.
        if (run.started < run.count) {
            status = L"Availablity check canceled: " + KezUtilities::FormatNumber(run.started) + L" of " +
                     KezUtilities::FormatNumber(run.count) + L" were checked.";
            m_bStartAutomatically = false;
        } else {
            status = L"Availablity check: " + KezUtilities::FormatNumber(run.available) + L" of " +
                     KezUtilities::FormatNumber(run.count) + L" available.";
        }
        m_wndStatusBar.SetText(status.c_str(), 0, 0);
        if (m_pProgressBar)
            m_pProgressBar->ShowWindow(SW_HIDE);
        ShowToggleLinks(run.counts.standard, run.counts.main, run.counts.replication, true);
    });
}

// Walks the rows in list order and logs in to the checked ones, one at a time. A failed login is
// counted and shown in its row, and the run goes on with the next one. The stop event takes effect
// between rows.
unsigned CDlgAutoLogin::AutoLogin(HANDLE stop)
{
    std::uint64_t rows = 0;
    OnUi([&] {
        m_pbCancel.SetWindowTextW(L"&Cancel");
        // The loop runs over the whole list, since unchecked rows get a note too, while the
        // progress range covers just the checked ones.
        rows = m_lcServers.GetRowCount();
        const std::uint32_t checked = m_lcServers.GetCheckedCount();
        if (m_pProgressBar) {
            m_pProgressBar->SetRange32(0, static_cast<int>(checked));
            m_pProgressBar->SetPos(0);
            m_pProgressBar->ShowWindow(SW_SHOW);
        }
    });
    const unsigned short port =
        CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->CopyValue<unsigned short>(
            COptionsGeneralLogin::idPortTCP);
    // Display names of the deploy partners of the replication servers logged in so far in this
    // run. The list order matters: a main server is found here only if its replication server came
    // before it.
    std::set<std::wstring> partners;
    std::uint64_t errors = 0;
    bool cancelled = false;
    for (std::uint64_t i = 0; i < rows; ++i) {
        if (IsStopped(stop)) {
            cancelled = true;
            break;
        }
        CRowServerCheckableIS* row = nullptr;
        std::wstring server;
        bool checked = false;
        OnUi([&] {
            row = GetServerRow(i);
            if (row) {
                server = row->GetServer();
                checked = row->IsChecked();
            }
        });
        if (row == nullptr)
            continue;
        std::wstring displayName;
        const bool loggedIn = checked && FindLoggedInServerByHostAliases(server, &displayName, nullptr) != nullptr;
        // Changes the local copy only. The row keeps its check mark and is passed over without
        // counting as an error.
        if (loggedIn)
            checked = false;
        OnUi([&] {
            const std::wstring status = (checked ? L"Login to '" : L"Skipping login to '") + server + L"'...";
            m_wndStatusBar.SetText(status.c_str(), 0, 0);
            m_lcServers.EnsureVisible(static_cast<int>(std::min(i + 2, rows - 1)), FALSE);
            m_lcServers.SetItemState(static_cast<int>(i), LVIS_DROPHILITED, LVIS_DROPHILITED);
            std::wstring info;
            if (loggedIn) {
                info = L"Already logged in";
                if (!displayName.empty() && displayName != server)
                    info += L" (via '" + displayName + L"')";
                info += L".";
            } else {
                info = checked ? L"Logging in..." : L"Login skipped";
            }
            KezAutoLoginRow::SetInfo(*row, info);
            m_lcServers.RedrawRowCell(row, static_cast<std::int32_t>(eColInfo), true);
        });

        if (checked) {
            unsigned char type = 0;
            OnUi([&] { type = CAutoLoginServers::GetType(*row); });
            // A main server whose replication partner was logged in earlier in this run is given
            // two seconds before its own login. Other servers, and a main server that comes first
            // in the list, start at once.
            if (type == kTypeMain) {
                std::wstring host;
                std::wstring name;
                if (SplitServerAtNamingService(server, host, name, true)) {
                    std::wstring display;
                    CKezDbServerBase::BuildServerDisplayName(name, host, display, true);
                    if (partners.count(display) != 0)
                        ::Sleep(2000);
                }
            }
            int reason = eLoginOk;
            std::wstring detail;
            CKezDbServer* connection = LoginServerRow(*row, port, reason, detail);
            if (connection != nullptr) {
                if (connection->IsDeployReplicationServer()) {
                    // The partner's name is built by the same function as the main server's name
                    // above, with the host in upper case, because the set finds exact matches
                    // only.
                    const CKezDbI::SDeployPartnerInfo partner = connection->GetDeployPartnerInfo();
                    std::wstring display;
                    CKezDbServerBase::BuildServerDisplayName(kez::utils::NarrowToWide(partner.serverName),
                                                             UpperCase(kez::utils::NarrowToWide(partner.host)), display,
                                                             true);
                    partners.insert(display);
                }
                OnUi([&] {
                    row->SetImageSmall(eImageLoggedIn);
                    KezAutoLoginRow::ModifyInfo(*row, L"Logged in successfully");
                });
            } else {
                // Only failed attempts count. Unchecked rows and servers already logged in do not
                // raise the number.
                ++errors;
                OnUi([&] {
                    row->SetImageSmall(eImageFailed);
                    KezAutoLoginRow::ModifyInfo(*row,
                                                L"Failed to login - Reason: " + GetLoginFailureText(reason, detail));
                });
            }
        }
        OnUi([&] {
            if (m_lcServers.GetItemState(static_cast<int>(i), LVIS_DROPHILITED) & LVIS_DROPHILITED)
                m_lcServers.SetItemState(static_cast<int>(i), 0, LVIS_DROPHILITED);
            else
                m_lcServers.RedrawItem(i, false);
            // Paints at once, so the result of this row is visible before the next login begins.
            m_lcServers.UpdateWindow();
            if (checked && m_pProgressBar)
                m_pProgressBar->OffsetPos(1);
        });
    }

    // Gives "No errors", "1 error" or the formatted number. After a stop with two failures the
    // summary reads "Login canceled: 2 errors so far!".
    const std::wstring errorText = errors == 0   ? std::wstring(L"No errors")
                                   : errors == 1 ? std::wstring(L"1 error")
                                                 : KezUtilities::FormatNumber(errors) + L" errors";
    const std::wstring summary =
        std::wstring(L"Login ") + (cancelled ? L"canceled: " : L": ") + errorText + (cancelled ? L" so far!" : L"!");
    OnUi([&] {
        m_wndStatusBar.SetText(summary.c_str(), 0, 0);
        if (m_pProgressBar)
            m_pProgressBar->ShowWindow(SW_HIDE);
        if (errors != 0)
            MessageBeep(MB_ICONEXCLAMATION);
        // A cancelled run without errors is stored as 1, so that a count of 0 means the run went
        // through the whole list with no failed login.
        m_ullErrorCount = cancelled && errors == 0 ? 1 : errors;
    });
    return 0;
}

// Copies what the login needs from the row in one GUI call, then connects on the calling thread so
// that the GUI stays responsive. The system administrator setting acts by type: for type 3 it asks
// for the administrator session, for type 2 it locks the server after login, and for type 1 it has
// no effect.
CKezDbServer* CDlgAutoLogin::LoginServerRow(CRowServerCheckableIS& row, unsigned short usPort, int& reason,
                                            std::wstring& detail)
{
    std::wstring server;
    std::wstring stored;
    unsigned char type = 0;
    unsigned short userId = 0;
    bool asSysAdmin = false;
    OnUi([&] {
        server = row.GetServer();
        stored = CAutoLoginServers::GetPassword(row);
        type = CAutoLoginServers::GetType(row);
        userId = CAutoLoginServers::GetUserId(row);
        asSysAdmin = CAutoLoginServers::GetAsSysAdmin(row);
    });
    CVSuccessfullLoginHandler handler(&row, GetAutoLoginServers());
    return LoginToServer(server, usPort, userId, stored, type == kTypeReplication && asSysAdmin,
                         type == kTypeMain && asSysAdmin, &reason, &detail, &handler);
}

// The order is fixed: open, OnServerOpened, login, OnLoggedIn, lock, hand-over. Until the
// application accepts the connection, the unique_ptr owns it, so each failure on the way closes it
// by leaving the function.
CKezDbServer* CDlgAutoLogin::LoginToServer(const std::wstring& strServer, unsigned short usPort,
                                           unsigned short usUserId, const std::wstring& strStoredPassword,
                                           bool bSysAdminOnReplication, bool bLockOnMain, int* pReason,
                                           std::wstring* pDetail, CVSuccessfullLoginHandlerBase* pHandler)
{
    // Each failure leaves through this helper, so reason and detail are set together. Both
    // pointers may be null.
    auto fail = [&](int reason, const std::wstring& detail = std::wstring()) -> CKezDbServer* {
        if (pReason)
            *pReason = reason;
        if (pDetail)
            *pDetail = detail;
        return nullptr;
    };
    if (pReason)
        *pReason = eLoginOk;
    if (pDetail)
        pDetail->clear();

    // Splits at the first '@' and requires something after it. For "KQ@" the sign is at 2 and the
    // size is 3, so the name is rejected before any connection is made.
    const std::size_t at = strServer.find(L'@');
    if (at == std::wstring::npos || at + 1 == strServer.size())
        return fail(eInvalidServerName);
    const std::wstring host = UpperCase(strServer.substr(at + 1));
    const std::wstring name = strServer.substr(0, at);

    const unsigned int failover =
        CKezDbManagerOptions::GetInstance()->GetOptionsGeneralTimeouts()->CopyValue<unsigned int>(
            COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds);
    std::unique_ptr<CKezDbServer> connection;
    try {
        // Created without name and host, which OpenServerAny gets below. The failover time is kept
        // in seconds and passed multiplied by 1000, so 30 becomes 30000. An exception of any type
        // is reported as eOutOfMemory.
        connection = std::make_unique<CKezDbServer>(
            L"", L"", usPort, static_cast<CVDBConstants::eSessionPriority>(bSysAdminOnReplication ? 2048 : 1), L"NULL",
            static_cast<CVDBConstants::eSessionAccess>(2), static_cast<CVDBConstants::eReceiveNotification>(0x43F),
            L"NULL", failover * 1000, true);
    } catch (...) {
        connection.reset();
    }
    if (!connection)
        return fail(eOutOfMemory);
    if (!connection->OpenServerAny(name, host, usPort))
        return fail(eServerNotFound);
    if (pHandler)
        pHandler->OnServerOpened(connection.get());

    // The stored form is opened only for the login; both plain copies are wiped at once.
    int converted = PasswordScrambler::eConverted;
    std::string narrowStored = kez::utils::WideToNarrow(strStoredPassword, true);
    std::string plain = PasswordScrambler::Convert(narrowStored.c_str(), PasswordScrambler::g_iToPassword, &converted);
    // The guards wipe the two copies even if a later call throws. The explicit WipeText calls
    // shorten the time the plain text stays in memory: the narrow copy goes once the wide one
    // exists, the wide one right after DoLogin.
    const kez::login::CWipeOnScopeExit<std::string> wipePlain(plain);
    std::wstring widePlain = kez::utils::NarrowToWide(plain);
    const kez::login::CWipeOnScopeExit<std::wstring> wipeWidePlain(widePlain);
    kez::login::WipeText(plain);
    // A text that is not in the scrambled form, was manipulated or has no key never reaches the
    // server. The login is skipped and the failure gets its own text instead of the server's last
    // error.
    const bool readable = PasswordScrambler::IsScrambled(narrowStored.c_str()) &&
                          converted != PasswordScrambler::eManipulated && converted != PasswordScrambler::eNoKey;
    // Has to come after OnServerOpened, which looks up a missing user id and puts it in the row.
    // Asked earlier, the handler would still return 0 for such an entry.
    const unsigned short userId = pHandler ? pHandler->GetUserIdForLogin(usUserId) : usUserId;
    const bool loggedIn = readable && connection->DoLogin(userId, widePlain);
    kez::login::WipeText(widePlain);
    if (!loggedIn) {
        // The error text is read from the connection, so it is fetched before the return destroys
        // the connection.
        const std::wstring detail = readable ? CKezDbServerBase::GetErrorStringFromLastDBERROR(connection.get(), false)
                                             : std::wstring(L"The stored password cannot be read");
        return fail(eLoginRefused, detail);
    }
    // Called before the application has accepted the connection. The user name is therefore stored
    // even if the hand-over below is refused.
    if (pHandler)
        pHandler->OnLoggedIn(connection.get());
    if (bLockOnMain)
        connection->LockOnServer(true);

    // Preset to the general refusal, so a refusal that sets no reason still gets a fitting text.
    int refusal = kez::login::ILoginApp::kRefusedGeneral;
    CKezDbServer* other = nullptr;
    bool added = false;
    OnUi([&] {
        added = kez::login::GetKezDbManagerApp().AddToAvailableServers(connection.get(), false, &refusal, &other);
    });
    // Ownership passes to the application only on success. After a refusal the unique_ptr still
    // holds the connection and closes it on return.
    if (added)
        return connection.release();
    std::wstring detail;
    switch (refusal) {
    case kez::login::ILoginApp::kRefusedGeneral:
        detail = L"Error while adding to available servers!";
        break;
    case kez::login::ILoginApp::kRefusedNoFreeSlot:
        detail = L"Maximum number of servers that '" + GetApplicationName() + L"' can maintain is reached!";
        break;
    case kez::login::ILoginApp::kRefusedAlreadyLoggedIn:
        if (other != nullptr)
            detail = L"Already logged in to this server via '" + CKezDbServerBase::GetDisplayName(other) + L" (" +
                     other->GetUserName() + L")'!";
        else
            detail = L"Already logged in to this server!";
        break;
    default:
        detail = L"Unknown error while adding to available servers!";
        break;
    }
    return fail(eNotAdded, detail);
}

// Writes the changed row back to the auto-login list and saves the list. Both callers run it
// inside a GUI call, because the row belongs to that thread. Without a list the change stays in
// the row.
void CDlgAutoLogin::CVSuccessfullLoginHandler::StoreRow()
{
    if (m_pAutoLoginServers != nullptr) {
        m_pAutoLoginServers->Add(*m_pRow, true);
        m_pAutoLoginServers->Write();
    }
}

void CDlgAutoLogin::CVSuccessfullLoginHandler::OnServerOpened(CKezDbServer* server)
{
    if (server == nullptr || m_pRow == nullptr)
        return;
    const unsigned char type = static_cast<unsigned char>(server->GetServerType());
    const DBVERSION version = server->GetServerVersion(false);
    // -1 means that the row already has a user id, which is left alone, and 0 that one must be
    // looked up. After the look-up a negative value means nothing was found and is not stored.
    int userId = -1;
    OnUi([&] {
        if (CAutoLoginServers::GetUserId(*m_pRow) == 0)
            userId = 0;
    });
    // Reads the name in a GUI call but queries the server on the calling thread, so a slow answer
    // does not block the dialog.
    if (userId == 0) {
        std::wstring userName;
        OnUi([&] { userName = CAutoLoginServers::GetUserName(*m_pRow); });
        const CVDBUserTable users(server);
        userId = users.GetUserID(kez::utils::WideToNarrow(userName).c_str());
    }
    OnUi([&] {
        const bool typeDiffers = type != CAutoLoginServers::GetType(*m_pRow);
        const bool versionDiffers = !(version == m_pRow->GetVersion());
        // Avoids saving the list when type, version and user id bring nothing new, which is the
        // usual case for an entry used before.
        if (!typeDiffers && !versionDiffers && userId < 0)
            return;
        if (typeDiffers) {
            KezAutoLoginRow::ModifyType(*m_pRow, type);
            if (type != kTypeReplication)
                KezAutoLoginRow::ModifyAsSysAdmin(*m_pRow, false);
        }
        if (versionDiffers && version.ToUnsignedLong() < 0xFFFFFFFFu)
            KezAutoLoginRow::ModifyVersion(*m_pRow, version);
        if (userId >= 0)
            KezAutoLoginRow::ModifyUserId(*m_pRow, static_cast<unsigned short>(userId));
        StoreRow();
    });
}

// An id given by the caller wins. Only for 0 is the row asked, which OnServerOpened may have
// completed by then. The result is still 0 if the look-up found no user.
unsigned short CDlgAutoLogin::CVSuccessfullLoginHandler::GetUserIdForLogin(unsigned short given) const
{
    if (given != 0 || m_pRow == nullptr)
        return given;
    unsigned short userId = 0;
    OnUi([&] { userId = CAutoLoginServers::GetUserId(*m_pRow); });
    return userId;
}

// The server's spelling of the user name replaces the stored one. The comparison is exact, so a
// difference in case alone is enough to update and save the row.
void CDlgAutoLogin::CVSuccessfullLoginHandler::OnLoggedIn(CKezDbServer* server)
{
    if (server == nullptr || m_pRow == nullptr)
        return;
    const std::wstring userName = server->GetUserName();
    OnUi([&] {
        if (userName == CAutoLoginServers::GetUserName(*m_pRow))
            return;
        KezAutoLoginRow::ModifyUserName(*m_pRow, userName);
        StoreRow();
    });
}
