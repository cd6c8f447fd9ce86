// User deletion with the hand-over of the objects the deleted users own.

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/controls/CbServerBase.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/DlgWaitForActionLog.h"
#include "gui/users/UsersToolBar.h"
#include "gui/users/UsersView.h"
#include "gui/users/UsersWindowsSeam.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

using namespace kez::users;

namespace {

// Deletes the selected users server by server and first moves the objects they own to a
// replacement user. DoDelete copies the selected rows and passes each server's share to
// DeleteUsersOnServer, which looks up ownership, settles the new owner, calls HandOver and then
// deletes. HandOver runs one owner search per user, collects the posted rows in m_setFoundFiles,
// opens the set-owner log for them and waits for its end. The searches and waits run on the
// calling thread and pump messages, so handlers of this view run in the middle of a deletion.
// m_bStop, m_bCancelled and m_bActionLogDone carry what those handlers learn back to the waiting
// code.
constexpr std::size_t kNamedRows = 10;
// The fields the owner search asks for; they include the owner (0x10).
constexpr std::uint32_t kOwnerSearchFields = 0x4006D6;
// An administrator with this nickname is not named again in messages that already say
// "Administrator".
constexpr const wchar_t* kAdminNick = L"Admin";
// The owner searches' progress window shows only for a search that takes longer.
constexpr int kProgressDelayMs = 1000;
constexpr const char* kStillOwner = "The user still owns objects on this server; they were not handed over.";

const std::wstring& NickOf(const CRowDbUser& row)
{
    return row.GetColumn<std::wstring>(CRowDbUser::eColName);
}

unsigned short IdOf(const CRowDbUser& row)
{
    return row.GetColumn<unsigned short>(CRowDbUser::eColId);
}

// The result starts with a space so that it can follow the word "Administrator" directly: a
// nickname of root gives "Administrator 'root'", while Admin adds nothing.
std::wstring NamedUnlessAdmin(const CRowDbUser& row)
{
    return NickOf(row) == kAdminNick ? std::wstring() : L" '" + NickOf(row) + L"'";
}

std::wstring AcquireFailureText(std::uint32_t state)
{
    switch (state) {
    case CVAcquireExecuteSessionBase::eStateNone:
        return L"Unexpected error";
    case CVAcquireExecuteSessionBase::eStateServerGone:
        return L"The server is not available anymore";
    case CVAcquireExecuteSessionBase::eStateNoFreeSession:
        return L"No execute session available";
    case CVAcquireExecuteSessionBase::eStateOutOfMemory:
        return L"Out of memory";
    default:
        return L"Unknown error";
    }
}

// Fills the first two placeholders in order, each running from its % to the next s or d. Both
// values are texts whatever the letter, so a count of 3 is passed as "3" for %d. A pattern with
// fewer placeholders leaves the remaining values unused.
std::wstring Format(const wchar_t* pattern, const std::wstring& a, const std::wstring& b)
{
    std::wstring text = pattern;
    for (const std::wstring* value : {&a, &b}) {
        const std::size_t at = text.find(L'%');
        if (at == std::wstring::npos)
            break;
        const std::size_t end = text.find_first_of(L"sd", at);
        text.replace(at, end == std::wstring::npos ? 1 : end - at + 1, *value);
    }
    return text;
}

// The objects the user owns. The owner id is the one exact criterion: a free text of the
// nickname would also depend on how the server matches it, and an object it missed would lose
// its owner with the user.
CVDBSearchEx::FILTER OwnerFilter(const CRowDbUser& row)
{
    CVDBSearchEx::FILTER filter;
    filter.owner = IdOf(row);
    return filter;
}

// One user that a pass could not delete. The row belongs to DoDelete's copies, which outlive the
// passes, so a retry can use the pointer again. With administrator set, the summary shows a fixed
// text and ignores error.
struct SFailure
{
    CRowDbUser* row = nullptr;
    bool administrator = false;
    CVDBConstants::DBERROR error;
};

} // namespace

UINT CUsersView::GetMessageIdOwnerSet()
{
    return CActionLogWorkerSetOwnerRowFiles::GetMessageIdOwnerSet();
}

// Does not block: it sets the flags that the polling loops look at, and the deletion unwinds by
// itself. m_bDeleting stays set until then, so IsBusy still reports a running deletion. m_bBusy is
// cleared before the notice goes, because a returning focus would otherwise create a new one.
void CUsersView::WaitForThreadEnd()
{
    m_bStop = true;
    m_bBusy = false;
    // Off the GUI thread the ending wait destroys the notice.
    if (kez::ui::IsUiThread())
        DestroyWaitDialog();
}

void CUsersView::DoDelete()
{
    // The waits below pump messages, so the delete command can arrive again while a deletion is
    // running; the busy test turns it away.
    if (IsBusy() || !CanDeleteSelectedUsers())
        return;
    // A stop asked for by an exit that did not happen ends no later deletion.
    m_bStop = false;
    // Clears m_bDeleting on every way out of the function, early returns included.
    struct SDeleting
    {
        bool& flag;
        explicit SDeleting(bool& f) : flag(f) { flag = true; }
        ~SDeleting() { flag = false; }
    } deleting(m_bDeleting);
    SelectionByServer selection;
    GetSelectedRowsByServer(selection);
    for (const auto& [serverId, rows] : selection) {
        // The rows are the list's; copies keep them when notifications remove them meanwhile.
        std::vector<std::unique_ptr<CRowDbUser>> copies;
        std::vector<CRowDbUser*> pointers;
        for (CRowDbUser* row : rows) {
            copies.emplace_back(new CRowDbUser(*row));
            // The pointers stay valid while copies grows, since a reallocation moves the
            // unique_ptrs and not the rows they hold.
            pointers.push_back(copies.back().get());
        }
        // False ends the command for the remaining servers too; a problem limited to one server
        // comes back as true.
        if (!DeleteUsersOnServer(serverId, pointers))
            break;
    }
    // A close asked for during a wait is carried out now that the deletion left the view.
    if (m_bStop && GetSafeHwnd()) {
        // A hidden frame is the sign of such a close. The message is posted, not sent, so it is
        // handled after this function has returned and m_bDeleting is clear again.
        if (CWnd* frame = GetParent(); frame && !frame->IsWindowVisible())
            frame->PostMessage(WM_CLOSE, 0, 0);
    }
}

// Works in passes: the first takes all rows, each retry takes the failures of the pass before.
// Within a pass a row goes through the own-account and administrator tests, the ownership lookup,
// the choice of a new owner, the hand-over, a second ownership test and the deletion. Returns
// false when the operator cancels the question or a wait is abandoned, otherwise true, even if
// some users remain.
bool CUsersView::DeleteUsersOnServer(std::uint16_t serverId, std::vector<CRowDbUser*> rows)
{
    // ServerIdOfRow gives 0 for a row whose server is unknown, so such rows end in the message
    // below.
    CKezDbServer* server = serverId == 0 ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    HWND mainWindow = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!server) {
        ::MessageBoxW(mainWindow, L"The server is not available anymore.", L"Error", MB_OK | MB_ICONERROR);
        return true;
    }
    if (rows.empty())
        return true;
    const std::wstring display = CKezDbServerBase::GetDisplayName(server);
    // An administrator selected alone is refused before any question. Within a larger selection
    // the others can still be deleted, so there it becomes an entry in the failure summary.
    if (rows.size() == 1 && IdOf(*rows.front()) == kAdministratorUser) {
        const std::wstring text =
            L"Can not delete the Administrator" + NamedUnlessAdmin(*rows.front()) + L" on server '" + display +
            L"'.\n    Cause: It is not allowed to delete the Administrator" + NamedUnlessAdmin(*rows.front()) + L".";
        if (app)
            app->LogMessage(4, text);
        ::MessageBoxW(GetSafeHwnd(), text.c_str(), L"Error", MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    // Used to keep users that are about to disappear out of the list of possible new owners.
    std::map<unsigned short, CRowDbUser*> deleting;
    for (CRowDbUser* row : rows)
        deleting.emplace(IdOf(*row), row);

    std::wstring question;
    if (rows.size() == 1) {
        question =
            Format(L"Do you really want to delete the user '%s' on server '%s'?", NickOf(*rows.front()), display);
    } else {
        question =
            Format(L"Do you really want to delete %d users on server '%s'?", std::to_wstring(rows.size()), display);
        for (std::size_t i = 0; i < rows.size() && i < kNamedRows; ++i)
            question += (i == 0 ? L"\nUsers '" : L", '") + NickOf(*rows[i]) + L"'";
        // With 12 users selected, ten are named and the text ends in "and 2 more."
        if (rows.size() > kNamedRows)
            question += L" and " + std::to_wstring(rows.size() - kNamedRows) + L" more.";
    }
    // The second button, No, is the default, so pressing Enter deletes nothing.
    const int answer =
        ::MessageBoxW(GetSafeHwnd(), question.c_str(), L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDNO)
        return true;
    // No skips this server and lets the next one be asked about; Cancel, or a box that could not
    // be shown, stops the whole command.
    if (answer != IDYES)
        return false;

    const unsigned short self = static_cast<unsigned short>(server->GetUser().GetID());
    // Stays at -1 until the operator picks one new owner for all users. Like checkOwnership, it is
    // declared outside the pass loop and so keeps its value over a retry.
    int replacementForAll = -1;
    bool checkOwnership = true;
    m_bCancelled = false;
    std::vector<CRowDbUser*> pass = rows;
    for (;;) {
        std::vector<SFailure> failures;
        for (std::size_t index = 0; index < pass.size(); ++index) {
            CRowDbUser* row = pass[index];
            const unsigned short userId = IdOf(*row);
            if (userId == self) {
                const std::wstring& fullName = row->GetColumn<std::wstring>(CRowDbUser::eColFullName);
                const std::wstring text = L"Cannot delete user '" + fullName +
                                          L"', because you are logged in to this account.\nLog in with a "
                                          L"different user if you want to delete user '" +
                                          fullName + L"'!";
                ShowAppMessageBox(text.c_str(), nullptr, MB_ICONEXCLAMATION, 0);
                // The own account is reported here and not added to failures, so neither the
                // summary nor a retry contains it.
                continue;
            }
            if (userId == kAdministratorUser) {
                failures.push_back({row, true, {}});
                continue;
            }
            // Ownership: who, if anyone, takes the user's objects.
            bool owns = false;
            // Owns the rows that candidates points to further down, so it has to live outside the
            // block that holds the session.
            std::vector<std::unique_ptr<CRowDbUser>> candidateRows;
            CVUsersToolBar* toolBar = GetcpUsersToolBar();
            // With a group selected the list shows just that group's users, and suitable new
            // owners could be missing from it. The full user table is then read from the server
            // instead.
            const bool groupSelected = toolBar && toolBar->GetSelectedGroup() != 0;
            if (checkOwnership && server->Supports(CVDBConstants::eFeatureFreeTextSearch)) {
                CVAcquireExecuteSession session(serverId, L"CUsersView::DoDelete - IsObjectOwner", this);
                if (session.GetSession()) {
                    owns = IsObjectOwner(session.GetSession(), row);
                    if (groupSelected) {
                        for (const CVDBUser& user : CVDBUserTable(session.GetSession()).GetList(false)) {
                            // These rows carry just what the choice needs: the id, the server name
                            // and the nickname.
                            auto candidate =
                                std::make_unique<CRowDbUser>(static_cast<unsigned short>(user.GetID()),
                                                             CKezDbServers::Instance()->GetServerName(serverId));
                            candidate->AddColumn(CRowDbUser::eColName, kez::utils::Utf8ToWide(user.GetName()));
                            candidateRows.push_back(std::move(candidate));
                        }
                    }
                }
                // A stop makes IsObjectOwner return false without an answer, so this test must
                // come before owns is used; otherwise an owner would pass for a user without
                // objects.
                if (m_bStop)
                    return false;
            }
            int newOwner = replacementForAll;
            bool skip = false;
            // The operator is asked just for a user who owns something, and not once a replacement
            // for all is set.
            if (newOwner < 0 && owns) {
                std::vector<const CRowDbUser*> candidates;
                const auto consider = [&](const CRowDbUser& candidate) {
                    const unsigned short id = IdOf(candidate);
                    // Of two users being deleted together, neither is offered as the other's new
                    // owner. The administrator stays eligible even when selected, because its
                    // deletion is refused and it will still exist.
                    if (id == 0 || (deleting.contains(id) && id != kAdministratorUser))
                        return;
                    candidates.push_back(&candidate);
                };
                if (groupSelected) {
                    for (const auto& candidate : candidateRows)
                        consider(*candidate);
                } else {
                    const std::wstring* name = CKezDbServers::Instance()->GetServerName(serverId);
                    // The list can show the users of all servers at once, so rows are matched by
                    // server name; a user id means something on its own server only.
                    for (CRowForVListCtrl* listed : m_lcUsers.GetRows()) {
                        auto* user = dynamic_cast<CRowDbUser*>(listed);
                        if (user && name && user->GetColumn<std::wstring>(CRowDbUser::eColServerName) == *name)
                            consider(*user);
                    }
                }
                bool forAll = false;
                // A single candidate is taken without a question, and for this user only:
                // replacementForAll stays as it is.
                if (candidates.size() == 1) {
                    newOwner = IdOf(*candidates.front());
                } else if (!kez::users::GetUsersWindows().ChooseReplacementOwner(this, NickOf(*row), rows.size() > 1,
                                                                                 candidates, newOwner, forAll)) {
                    newOwner = -1;
                } else if (forAll && newOwner >= 0) {
                    replacementForAll = newOwner;
                }
                skip = newOwner < 0;
            }
            // A user for whom no new owner was chosen is left in place without an entry in
            // failures, so a retry does not ask about it again.
            if (skip)
                continue;
            if (owns && newOwner >= 0) {
                // True when the operator has just chosen for all: with 7 picked, replacementForAll
                // is 7 as well. A single candidate 7 is compared with -1 and gives false, so that
                // hand-over covers this row alone.
                const bool forAll = newOwner == replacementForAll;
                if (forAll)
                    checkOwnership = false;
                if (!HandOver(serverId, pass, index, newOwner, forAll))
                    return false;
            }
            if (m_bCancelled) {
                // The entry puts the user into the summary, from where a retry can take it up
                // again.
                failures.push_back({row, false, CVDBConstants::DBERROR(kSkippedByUser, {}, "Skipped by user")});
                continue;
            }
            // A hand-over that did not take every object leaves the user in place: deleting
            // an owner would orphan what it still owns.
            if (owns || (replacementForAll >= 0 && !checkOwnership)) {
                // After a hand-over for all, the later rows reach this point with owns false
                // because their first lookup was left out. The condition above therefore also
                // tests for that case, and each of them is checked before its deletion.
                CVAcquireExecuteSession check(serverId, L"CUsersView::DoDelete - IsObjectOwner", this);
                if (check.GetSession() && IsObjectOwner(check.GetSession(), row)) {
                    failures.push_back({row, false, CVDBConstants::DBERROR(std::string(kStillOwner))});
                    continue;
                }
            }
            CVAcquireExecuteSession session(serverId, L"CUsersView::DoDelete - Delete user", this);
            if (!session.GetSession()) {
                failures.push_back(
                    {row, false,
                     CVDBConstants::DBERROR(kez::utils::WideToUtf8(AcquireFailureText(session.GetState())))});
                continue;
            }
            // The list row is not removed here; that follows from the server's notification of the
            // deleted user.
            if (!CVDBUserTable(session.GetSession()).Delete(userId))
                failures.push_back({row, false, session.GetSession()->GetLastErrorDetail()});
        }
        if (failures.empty())
            return true;
        std::wstring summary = L"Failed to delete users on server '" + display + L"':\n";
        for (std::size_t i = 0; i < failures.size() && i < kNamedRows; ++i) {
            const SFailure& failure = failures[i];
            const std::wstring cause =
                failure.administrator
                    ? L"It is not allowed to delete the Administrator" + NamedUnlessAdmin(*failure.row) + L"."
                    : CKezDbServerBase::GetErrorString(failure.error, false, false);
            summary += L"\nError: User '" + NickOf(*failure.row) + L"'.\n      Cause: " + cause;
        }
        if (failures.size() > kNamedRows)
            summary += L"\nand " + std::to_wstring(failures.size() - kNamedRows) + L" more.";
        // Cancel is the default button. It gives up on the remaining users of this server but
        // returns true, so the next server still gets its turn.
        if (::MessageBoxW(GetSafeHwnd(), summary.c_str(), L"Error",
                          MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDRETRY)
            return true;
        // The new pass holds just the failures, and the failure list itself starts empty again at
        // the top of the loop.
        pass.clear();
        for (const SFailure& failure : failures)
            pass.push_back(failure.row);
    }
}

// Finds the objects of the row at index and, with forAll, of the rows after it, then waits until
// the log for them is closed. For users 5, 8 and 9 with index 1, forAll searches for 8 and 9,
// otherwise for 8 alone. Returning true does not mean that everything was moved: m_bCancelled
// tells of a cancelled log, and the caller tests ownership again.
bool CUsersView::HandOver(std::uint16_t serverId, const std::vector<CRowDbUser*>& rows, std::size_t index, int newOwner,
                          bool forAll)
{
    m_bBusy = true;
    m_bCancelled = false;
    m_setSearchedOwners.clear();
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    const unsigned short self = server ? static_cast<unsigned short>(server->GetUser().GetID()) : 0;
    std::vector<const CRowDbUser*> batch;
    for (std::size_t i = index; i < rows.size() && (forAll || i == index); ++i) {
        const unsigned short id = IdOf(*rows[i]);
        // The caller has already ruled out both cases for the row at index; the later rows have
        // not been tested yet.
        if (i != index && (id == kAdministratorUser || id == self))
            continue;
        batch.push_back(rows[i]);
        // Must be complete before the first search starts, since OnOwnerSearchRows drops rows
        // whose owner is not in this set.
        m_setSearchedOwners.insert(id);
    }
    m_uiReplacementOwner = static_cast<unsigned>(newOwner);
    ShowOwnerSearchProgress(true, rows[index]);
    m_usOwnerSearchServer = serverId;
    m_bActionLogDone = false;
    m_iPendingSearches = 0;
    // A search may end while the next one starts (each waits for its thread, answering
    // messages); the log opens only once every search has ended.
    m_bStartingSearches = true;
    for (const CRowDbUser* row : batch)
        StartOwnerSearch(serverId, row);
    m_bStartingSearches = false;
    ShowOwnerSearchProgress(false, nullptr);
    // Reached with 0 when no search started or when all their end messages have been handled
    // already; no further message would then trigger the next step. Otherwise the last end message
    // does so during the wait below.
    if (m_iPendingSearches == 0)
        OnOwnerSearchesEnded();
    const bool waited = WaitForActionLog();
    // The log is closed: the notice asking for that goes before anything else is asked.
    m_bBusy = false;
    // m_bBusy has to be false by now: destroying the notice can return the focus to the view, and
    // OnSetFocus would create a new notice while it is set.
    DestroyWaitDialog();
    if (!waited)
        return false;
    // Yes clears the flag and lets the caller go on, but its second ownership test still applies.
    // With No, the default, the flag stays set and the user is recorded as skipped.
    if (m_bCancelled &&
        ::MessageBoxW(GetSafeHwnd(), L"SetOwner ActionLog has been canceled.\nTry to delete the user anyway?", L"Users",
                      MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES)
        m_bCancelled = false;
    return true;
}

// Searches by owner id and looks for one matching record. False also stands for a search that did
// not start or was interrupted, so a caller has to look at m_bStop before relying on it.
bool CUsersView::IsObjectOwner(const CKezDbServerBase* connection, const CRowDbUser* row)
{
    if (!connection || !row || !connection->Supports(CVDBConstants::eFeatureFreeTextSearch))
        return false;
    ShowOwnerSearchProgress(true, row);
    // Hides the progress window on each return below, including those that leave in the middle of
    // the search.
    struct SHideProgress
    {
        CUsersView& view;
        ~SHideProgress() { view.ShowOwnerSearchProgress(false, nullptr); }
    } hide{*this};
    CVDBSearchEx search(connection);
    search.SetFilter(OwnerFilter(*row));
    if (!search.Start())
        return false;
    // The window keeps answering while the server searches.
    while (!search.IsDone()) {
        // Pumping messages can destroy the window or set m_bStop, so both are tested again in
        // every round.
        if (!GetSafeHwnd() || m_bStop)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from using a full processor core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool found = false;
    const unsigned short userId = IdOf(*row);
    search.EnumResult(
        [&](const char*, const VDBFD* record, void*) {
            // The owner is compared again here, so the answer does not rest on the filter alone.
            // One match is enough, and the 0x10 passed below requests the owner field this reads.
            if (record && record->owner == userId) {
                found = true;
                return false;
            }
            return true;
        },
        nullptr, 0x10);
    return found;
}

void CUsersView::ShowOwnerSearchProgress(bool show, const CRowDbUser* row)
{
    if (!show) {
        HideProgressWindow(m_pProgress);
        return;
    }
    // A view going away opens nothing more.
    if (!GetSafeHwnd())
        return;
    const wchar_t* caption = L"Progress";
    // The window is opened once and then reused by later searches; the handle stays in m_pProgress
    // while it is hidden.
    if (!m_pProgress)
        m_pProgress = OpenProgressWindow(caption, this, 0, false, kProgressDelayMs, QIcon(), true);
    else
        ShowProgressWindow(m_pProgress, caption, 0, -1, true);
    SetProgressText(m_pProgress,
                    L"Search objects belonging to " + (row ? L"'" + NickOf(*row) + L"'." : std::wstring(L"the user.")));
}

// Runs one search to its end and returns true if it was started. Its rows and its end arrive as
// posted messages, some of which can still be queued on return, so true does not mean that
// m_setFoundFiles is complete.
bool CUsersView::StartOwnerSearch(std::uint16_t serverId, const CRowDbUser* row)
{
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!row || !server || IdOf(*row) == server->GetUser().GetID() ||
        !server->Supports(CVDBConstants::eFeatureFreeTextSearch))
        return false;
    CVThreadDBSearchEx thread(nullptr, GetSafeHwnd(), serverId, CKezDbServers::Instance()->GetServerName(serverId), -1,
                              kOwnerSearchFields, false, false, false, OwnerFilter(*row), CUUID(), true, this, nullptr,
                              false);
    int result = 0;
    if (!thread.Start(&result))
        return false;
    // Counts searches whose end message has not been handled yet, not running threads;
    // OnOwnerSearchFinished counts it down.
    ++m_iPendingSearches;
    // The thread posts its rows and its end to the view, which takes them here and while it
    // waits for the action log.
    while (thread.IsRunning()) {
        // The loop ends only with the thread, because the thread object is a local variable and
        // must not go out of scope while it is still running.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Takes over the message and its rows. A row of a searched owner moves to m_setFoundFiles, which
// owns it until OnOwnerSearchesEnded; rows of other owners, and those sent with a zero wParam, are
// freed here.
LRESULT CUsersView::OnOwnerSearchRows(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVMessageDBSearchExRowFiles> message(reinterpret_cast<CVMessageDBSearchExRowFiles*>(lParam));
    if (!message)
        return 0;
    for (CRowFilesForVListCtrlIIS* row : message->m_vecRows) {
        if (wParam != 0 && row && m_setSearchedOwners.contains(row->GetOwnerID()) && m_setFoundFiles.insert(row).second)
            continue;
        delete row;
    }
    // The pointers now belong to the set or are already deleted, so the message must not keep
    // them.
    message->m_vecRows.clear();
    return 0;
}

LRESULT CUsersView::OnOwnerSearchProgress(WPARAM /*wParam*/, LPARAM lParam)
{
    delete reinterpret_cast<CVMessageDBSearchExProgressInfo*>(lParam);
    return 0;
}

LRESULT CUsersView::OnOwnerSearchFinished(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (m_iPendingSearches > 0)
        --m_iPendingSearches;
    // With three searches, ends that arrive while the searches are being started just lower the
    // count. If the third is still queued after that, it brings the count from 1 to 0 here and
    // opens the log.
    if (m_iPendingSearches == 0 && !m_bStartingSearches)
        OnOwnerSearchesEnded();
    return 0;
}

void CUsersView::OnOwnerSearchesEnded()
{
    if (m_setFoundFiles.empty()) {
        // Nothing to hand over: no action log will report its end.
        EndActionLogWait();
        return;
    }
    std::vector<std::unique_ptr<CRowFiles>> files;
    // Ownership passes from the set to these pointers, and the set is emptied before the log is
    // opened. The rows are freed on return, whether or not a log was opened.
    for (CRowFiles* file : m_setFoundFiles)
        files.emplace_back(file);
    m_setFoundFiles.clear();
    std::vector<CRowFiles*> rows;
    for (const auto& file : files)
        rows.push_back(file.get());
    // All searches of one hand-over use the same server, so the first row speaks for the rest.
    const std::uint16_t serverId = rows.front()->GetServerIndex();
    // The log copies what it needs; without a log nothing will report an end.
    if (!kez::users::GetUsersWindows().OpenSetOwnerActionLog(this, serverId, rows, m_uiReplacementOwner))
        EndActionLogWait();
}

LRESULT CUsersView::OnActionLogDone(WPARAM wParam, LPARAM /*lParam*/)
{
    // The value 2 reports a cancelled log. HandOver reads the flag once the wait is over and then
    // asks whether to delete anyway.
    if (wParam == 2)
        m_bCancelled = true;
    m_bActionLogDone = true;
    // Without SWP_NOZORDER the null handle means the top of the window order, so this brings the
    // users window to the front without moving or resizing it.
    if (CWnd* frame = GetParent(); frame && frame->GetSafeHwnd())
        frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}

LRESULT CUsersView::OnOwnerSet(WPARAM wParam, LPARAM lParam)
{
    // Both payloads are the receiver's.
    delete reinterpret_cast<CUUID*>(wParam);
    delete reinterpret_cast<SActionLogOwnerSet*>(lParam);
    return 0;
}

void CUsersView::OnSetFocus(CWnd* pOldWnd)
{
    CResizableFormView::OnSetFocus(pOldWnd);
    // m_bBusy is set during a hand-over only, so the notice does not appear in other phases of a
    // deletion, such as the ownership lookup.
    if (!m_bBusy || m_bStop)
        return;
    // The operator came back to the list while the set-owner log still waits for them.
    if (m_pWaitDialog && m_pWaitDialog->GetSafeHwnd()) {
        m_pWaitDialog->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return;
    }
    m_pWaitDialog = std::make_unique<CDlgWaitForActionLog>(this);
    // The notice is modeless, so the wait goes on behind it. If it cannot be created, the pointer
    // is reset and the next focus tries again.
    if (!m_pWaitDialog->Create(CDlgWaitForActionLog::IDD, this))
        m_pWaitDialog.reset();
}

void CUsersView::DestroyWaitDialog()
{
    if (!m_pWaitDialog)
        return;
    // Taken first: destroying the notice may hand the focus back to the view.
    std::unique_ptr<CDlgWaitForActionLog> dialog = std::move(m_pWaitDialog);
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
}

// Ends the wait without a log and leaves m_bCancelled alone, so HandOver asks nothing. If objects
// remain because no log could be opened, the caller's second ownership test finds them.
void CUsersView::EndActionLogWait()
{
    m_bActionLogDone = true;
}

// Polls instead of blocking, because the messages that set m_bActionLogDone or m_bStop are handled
// on this same thread by the pumping below.
bool CUsersView::WaitForActionLog()
{
    if (m_bStop)
        return false;
    while (!m_bStop) {
        if (!GetSafeHwnd())
            return false;
        // Tested before pumping, so a hand-over that found nothing returns without waiting. A stop
        // still wins over a finished log.
        if (m_bActionLogDone)
            return GetSafeHwnd() != nullptr && !m_bStop;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!m_bActionLogDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
