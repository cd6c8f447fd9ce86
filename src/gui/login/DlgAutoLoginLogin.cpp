// The auto-login dialog's Login button: the password check with its limited tries, the
// switch of the current login profile and the start of the login run.

#include "base/options/CurrentLoginProfile.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/TextConversion.h"
#include "gui/login/DlgAutoLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/login/SecretText.h"

namespace {

// Wipes the plain copies of the typed password however the check ends.
struct SPlainCopies
{
    std::wstring typed;
    std::string narrow;
    std::string stored;
    // Runs on every return of CheckPassword, because the copies are a local object there. A
    // further plain copy belongs in this struct if it is to be wiped as well.
    ~SPlainCopies()
    {
        kez::login::WipeText(typed);
        kez::login::WipeText(narrow);
        kez::login::WipeText(stored);
    }
};

} // namespace

// Returns true when the typed password matches the stored one. False means either that the dialog
// stays open for another try or that OnCancel has already been called; the caller has nothing left
// to do in both cases.
bool CDlgAutoLogin::CheckPassword()
{
    SPlainCopies copies;
    m_edPassword.GetWindowText(copies.typed);
    copies.narrow = kez::utils::WideToNarrow(copies.typed);

    // Leaves the wrong text selected, so that typing replaces it, and empties the undo buffer so
    // that undo does not bring back earlier text.
    auto retry = [&] {
        m_edPassword.SetSel(0, -1);
        m_edPassword.SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
        if (QWidget* widget = m_edPassword.GetWidget())
            widget->setFocus(Qt::OtherFocusReason);
    };

    // Text that is already in scrambled form is refused before it is compared with the stored
    // value, yet it costs a try like a wrong password does.
    if (PasswordScrambler::IsScrambled(copies.narrow.c_str())) {
        ++m_ucTriesUsed;
        // The counter goes up before the test: with 3 tries allowed, the first two failures leave
        // 2 and 1, and the third reaches 3 >= 3 and cancels the dialog.
        if (m_ucTriesUsed >= m_ucTriesAllowed) {
            ShowError(L"Sorry, the password you have entered was wrong again!\n\nAuto login is not available.",
                      MB_ICONHAND);
            OnCancel();
            return false;
        }
        ShowError(L"Sorry mate!\n\nThis was a nice try, but you must not enter an encrypted password!\n\nPlease enter "
                  L"it the normal way and then try again.",
                  MB_ICONHAND);
        m_edPassword.SetWindowTextW(L"");
        if (QWidget* widget = m_edPassword.GetWidget())
            widget->setFocus(Qt::OtherFocusReason);
        return false;
    }

    const std::string stored = kez::utils::WideToNarrow(m_strStoredPassword, true);
    if (PasswordScrambler::Matches(copies.narrow.c_str(), stored.c_str())) {
        // The edit need not keep the password while the run goes on.
        m_edPassword.SetWindowTextW(L"");
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_slToggleAll, &m_slToggleStandard, &m_slToggleMain,
                                                      &m_slToggleReplication, &m_stPassword, &m_edPassword}) {
            wnd->ShowWindow(SW_HIDE);
            wnd->EnableWindow(FALSE);
        }
        return true;
    }

    // A stored value that is the password itself in the clear was not written here.
    if (!PasswordScrambler::IsScrambled(stored.c_str())) {
        copies.stored = PasswordScrambler::Convert(stored.c_str(), PasswordScrambler::g_iToPassword);
        // An empty input is kept out of this comparison and counts below as an ordinary wrong
        // password. A match cancels the dialog although the typed text is right, and uses up no
        // try.
        if (!copies.narrow.empty() && kez::login::EqualTexts(copies.narrow, copies.stored)) {
            ShowError(L"A security issue with your password for Auto login was detected!\n\nFor security reasons Auto "
                      L"login is not available right now.\n\nPlease goto 'Tools/Edit preferences.../Login' and change "
                      L"your Auto login password there!\nYou may also reactivate the actual one by typing it into all "
                      L"three password fields in the password dialog!",
                      MB_ICONEXCLAMATION);
            OnCancel();
            return false;
        }
    }

    ++m_ucTriesUsed;
    if (m_ucTriesUsed >= m_ucTriesAllowed) {
        ShowError(L"The password you have entered was wrong again!\n\nAuto login is not available.", MB_ICONHAND);
        OnCancel();
        return false;
    }
    // The return above leaves fewer tries used than allowed, so this is at least 1: 3 allowed and
    // 2 used give 1, which takes the singular wording.
    const unsigned left = static_cast<unsigned>(m_ucTriesAllowed - m_ucTriesUsed);
    if (left == 1)
        ShowError(L"The password you have entered is wrong!\nPlease correct it and then try again.\n\nNote: You have "
                  L"only 1 more try left before Auto login gets unavailable.",
                  MB_ICONHAND);
    else
        ShowError(L"The password you have entered is wrong!\nPlease correct it and then try again.\n\nNote: You have " +
                      std::to_wstring(left) + L" more tries left before Auto login gets unavailable.",
                  MB_ICONHAND);
    retry();
    return false;
}

void CDlgAutoLogin::OnOK()
{
    // The button's caption is part of the state: under "&OK" the password check is skipped.
    // SwitchProfileAndStart sets the caption back to "&Login" and so ends that state.
    std::wstring okText;
    m_pbOk.GetWindowText(okText);
    if (m_bPasswordRequired && okText != L"&OK" && !CheckPassword())
        return;
    SwitchProfileAndStart();
}

// Makes the selected profile the current one, logs off servers where needed and then starts the
// run. The name is changed first and put back if the log-off is refused, so the old profile stays
// current then.
void CDlgAutoLogin::SwitchProfileAndStart()
{
    kez::login::ILoginApp& app = kez::login::GetKezDbManagerApp();
    const std::wstring selected = GetSelectedProfileName();
    // A profile changed in the preferences is switched to again even under the same name.
    bool switching = IsCurrentLoginProfileChanged();
    bool nameChanged = false;
    std::wstring previous;
    {
        std::wstring current;
        GetCurrentLoginProfileName(current);
        if (current != selected) {
            // Filled in just for a change of name. For a profile that was edited under the same
            // name it stays empty, which the choice of the message text below relies on.
            previous = current;
            SetCurrentLoginProfileName(selected);
            switching = true;
            nameChanged = true;
        }
    }

    if (switching) {
        // True when the unnamed profile is still selected and was merely marked as changed; no
        // server is logged off then. With "A" edited and selected again, previous is empty but
        // selected is "A", so the log-off is done.
        bool apply = previous.empty() && selected.empty();
        if (!apply) {
            // The servers that stay connected: logged in, with a row that is present but
            // unchecked. A checked server is not put in the set, so the log-off covers it.
            std::set<CKezDbServer*> keep;
            for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
                CRowServerCheckableIS* row = GetServerRow(i);
                if (row == nullptr || row->IsChecked())
                    continue;
                if (CKezDbServer* server = FindLoggedInServer(row->GetServer(), nullptr, nullptr))
                    keep.insert(server);
            }
            if (app.CanLogOffAllServersExcept(keep)) {
                app.LogOffAllServersExcept(false, keep);
                apply = true;
            } else {
                if (nameChanged)
                    SetCurrentLoginProfileName(previous);
                const std::wstring wait =
                    L".\n\nPlease wait until any running action on any currently logged in server is finished and "
                    L"then try again.";
                std::wstring text;
                if (!selected.empty() && !previous.empty())
                    text = L"It is currently not possible to login using the selected login profile '" + selected +
                           L"',\nbecause we cannot logout from all the servers that are in the previously used login "
                           L"profile '" +
                           previous + L"'" + wait;
                else if (!selected.empty())
                    text = L"It is currently not possible to login using the selected login profile '" + selected +
                           L"',\nbecause we cannot logout from all the servers where you are currently logged in" +
                           wait;
                else
                    text = L"It is currently not possible to login,\nbecause we cannot logout from all the servers "
                           L"that are in the previously used login profile '" +
                           previous + L"'" + wait;
                AfxMessageBox(text.c_str(), MB_OK);
                m_pbOk.EnableWindow(FALSE);
                return;
            }
        }
        if (apply && nameChanged) {
            COptionsLoginProfiles::SetLastUsedProfileName(selected);
            app.BuildAndSetMainWindowTitle();
        }
        app.SearchForRunningDeployAgents();
    }

    // Reached when no switch was needed or the switch went through. The early return above leaves
    // the mark set, so a later attempt switches again.
    SetCurrentLoginProfileChanged(false);
    if (m_cbLoginProfile.GetCount() > 0) {
        m_cbUseLoginProfile.EnableWindow(FALSE);
        m_cbLoginProfile.EnableWindow(FALSE);
    }
    m_lcServers.EnableWindow(FALSE);
    m_pbOk.ShowWindow(SW_HIDE);
    m_pbOk.EnableWindow(FALSE);
    std::wstring okText;
    m_pbOk.GetWindowText(okText);
    if (okText == L"&OK")
        m_pbOk.SetWindowTextW(L"&Login");
    StartLoginRun();
}
