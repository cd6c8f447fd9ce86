// The General page's editing: change handlers, validation on leaving and writing on apply.
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextValidators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/properties/DlgPropPageGeneral.h"
#include "gui/properties/DlgPropertySheet.h"

#include <optional>
#include <set>

namespace {

constexpr UINT kWarning = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST;

// Converts the picked local date into the page's time value. A date that cannot be converted, or
// one that gives a negative time, becomes 0, the same value OnExpiresChanged stores for 'Never'.
std::int64_t PickedTime(const SYSTEMTIME& date)
{
    const std::optional<std::int64_t> time = KezUtilities::TimeOfLocalSystemTime(date);
    return time && *time >= 0 ? *time : 0;
}

// Checks a name against the database's naming rules. On request, corrected receives the text with
// '_' in place of what is not allowed, and first the position of an offending character. Callers
// that need just the verdict leave both null.
bool IsValidName(const std::wstring& name, std::wstring* corrected = nullptr, std::size_t* first = nullptr)
{
    return kez::utils::IsValidDbName(name, CVDBConstants::eValidateName, corrected, first, nullptr, L'_');
}

} // namespace

// Colours one label, then lets the whole page be judged again: a field that is back at its loaded
// value says nothing about the others.
void CDlgPropPageGeneral::MarkField(CPropLabel& label, bool bDiffers)
{
    label.SetTextColor(bDiffers ? kPropChangedColor : kPropLabelColor, true);
    UpdateModified();
}

void CDlgPropPageGeneral::UpdateModified()
{
    // While the page fills, the loaded values are not all there yet; the fill's end decides.
    if (m_bFilling)
        return;
    // The state is worked out afresh from the values, so typing a change and then undoing it
    // leaves the page unmodified again.
    SetModified(IsValuesModified() ? TRUE : FALSE);
}

// The six right values lie in pairs, one pair for each label: label i covers entries 2i and 2i+1,
// so label 1 covers 2 and 3. One differing entry is enough to colour the label.
void CDlgPropPageGeneral::MarkRights()
{
    for (int i = 0; i < 3; ++i) {
        const bool differs = m_valuesCurrent.rights[2 * i] != m_valuesLoaded.rights[2 * i] ||
                             m_valuesCurrent.rights[2 * i + 1] != m_valuesLoaded.rights[2 * i + 1];
        m_stRightsLabels[i].SetTextColor(differs ? kPropChangedColor : kPropLabelColor, true);
    }
    UpdateModified();
}

void CDlgPropPageGeneral::OnOwnerChanged()
{
    if (m_bFilling)
        return;
    // With no selection the index is negative and the owner stays as it was.
    const int selected = m_cbOwner.GetCurSel();
    if (selected < 0)
        return;
    // The owner's id travels as item data, since the position in the combo box says nothing about
    // the id.
    m_valuesCurrent.owner = static_cast<std::uint16_t>(m_cbOwner.GetItemData(selected));
    MarkField(m_stOwnerLabel, m_valuesCurrent.owner != m_valuesLoaded.owner);
}

// Toggles the value on the page; the server hears of it in ApplyChanges. Example for a user with
// id 12 and a loaded value of 0: the first click stores 12 and marks the label, the second stores
// 0 and unmarks it.
void CDlgPropPageGeneral::OnCheckOutClicked()
{
    CKezDbServer* server = GetConnectedServer(false);
    if (!server)
        return;
    m_valuesCurrent.checkedOutBy =
        m_valuesCurrent.checkedOutBy ? 0 : static_cast<std::uint16_t>(server->GetUser().GetID());
    UpdateCheckOutTexts();
    MarkField(m_stCheckedOutLabel, m_valuesCurrent.checkedOutBy != m_valuesLoaded.checkedOutBy);
}

// Same toggle as for the check-out, kept in its own value so that both can be pending at once. A
// lock held by anyone becomes 0, and 0 becomes the id of the connected user.
void CDlgPropPageGeneral::OnLockClicked()
{
    CKezDbServer* server = GetConnectedServer(false);
    if (!server)
        return;
    m_valuesCurrent.lockedBy = m_valuesCurrent.lockedBy ? 0 : static_cast<std::uint16_t>(server->GetUser().GetID());
    UpdateCheckOutTexts();
    MarkField(m_stLockedLabel, m_valuesCurrent.lockedBy != m_valuesLoaded.lockedBy);
}

void CDlgPropPageGeneral::OnNameChanged()
{
    // m_bNameEditing shuts out the nested call that can come when this handler rewrites the edit's
    // text itself. It is cleared near the end, so a return added in between would leave the
    // handler dead.
    if (m_bFilling || m_bNameEditing || m_kind == EKind::eSeveral)
        return;
    m_bNameEditing = true;
    std::wstring text;
    m_edName.GetWindowText(text);
    m_valuesCurrent.name = text;
    // An empty text is left for OnKillActive to judge. The loaded name is accepted unchecked, so a
    // name the server already holds is not altered just because it would fail the check.
    if (!text.empty() && text != m_valuesLoaded.name) {
        // Stays -1 as long as the text needs no correction; any other value means that the edit
        // must be rewritten and the caret put there.
        int caret = -1;
        // Pasted line breaks are dropped without a message. "ab\r\ncd" becomes "abcd", with the
        // caret at 2, where the first break was.
        const std::size_t lineBreak = text.find_first_of(L"\r\n");
        if (lineBreak != std::wstring::npos) {
            std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
            caret = static_cast<int>(lineBreak);
        }
        std::wstring corrected;
        std::size_t first = kez::utils::kNoPosition;
        if (!IsValidName(text, &corrected, &first)) {
            std::wstring bad;
            int count = 0;
            // Compares text and proposal position by position to collect the replaced characters
            // for the message; the shorter of the two ends the loop.
            for (std::size_t i = 0; i < text.size() && i < corrected.size(); ++i) {
                if (text[i] != corrected[i]) {
                    ++count;
                    bad += L" '" + std::wstring(1, text[i]) + L"'";
                }
            }
            // A single bad character is most likely a typing slip, so a beep is enough and the
            // character is removed. Several at once get the replacement with '_' and a message
            // that lists them.
            if (count <= 1) {
                ::MessageBeep(MB_ICONEXCLAMATION);
                // Removes the character and puts the caret in its place: with first = 3 in a text
                // of 8 characters, 7 remain and the caret stands at 3. Without a usable position
                // the proposal is taken instead.
                if (first != kez::utils::kNoPosition && first < text.size()) {
                    text.erase(first, 1);
                    caret = static_cast<int>(first);
                } else {
                    text = corrected;
                    caret = static_cast<int>(text.size());
                }
            } else {
                text = corrected;
                caret = static_cast<int>(text.size());
                AfxMessageBox((L"The 'Original name' name contained " + std::to_wstring(count) +
                               L" characters that are not allowed!\nThey have been automatically replaced by "
                               L"'_'!\nThe invalid characters were:" +
                               bad + L"!")
                                  .c_str(),
                              MB_OK | MB_ICONEXCLAMATION);
            }
        }
        // The edit is touched just when something was corrected, because setting its text would
        // otherwise move the caret while the user types.
        if (caret >= 0) {
            m_edName.SetWindowTextW(text.c_str());
            m_edName.SetSel(caret, caret);
            m_valuesCurrent.name = text;
        }
    }
    // Cleared before MarkField, which compares the name as corrected, not as typed.
    m_bNameEditing = false;
    MarkField(m_stNameLabel, m_valuesCurrent.name != m_valuesLoaded.name);
}

void CDlgPropPageGeneral::OnLinkNameChanged()
{
    if (m_bFilling)
        return;
    HTREEITEM item = m_tcFolderLinks.GetSelectedItem();
    // The selected link tells which folder's name is being edited. No selected item simply ends
    // the call, whereas an item without a link record is reported as an internal error.
    const SFolderLink* link = item ? GetSelectedLink() : nullptr;
    if (!link) {
        if (item)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    std::wstring text;
    m_edLinkName.GetWindowText(text);
    // Names are kept by folder, so edits to several links can be pending together until they are
    // applied.
    m_valuesCurrent.linkNames[link->folder] = text;
    const bool differs = text != m_valuesLoaded.linkNames[link->folder];
    // The tree entry shows the pending name at once, with " *" added while it differs. Folder path
    // "A" with the new name "b" reads "A (b) *".
    m_tcFolderLinks.SetItemText(item, (link->path + L" (" + text + L")" + (differs ? L" *" : L"")).c_str());
    MarkField(m_stLinkNameLabel, differs);
}

void CDlgPropPageGeneral::OnExpiresChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_bFilling)
        return;
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(pNMHDR);
    // GDT_VALID means that the control holds a date; otherwise its date is switched off, which is
    // stored as 0.
    if (change && change->dwFlags == GDT_VALID) {
        m_valuesCurrent.expiration = PickedTime(change->st);
        const kez::win::LocaleRecord locale = kez::win::GetLocaleRecord();
        // The date format has to be set again here, since the other branch replaces it with the
        // fixed text 'Never'.
        m_dtExpires.SetFormat((locale.shortDate + L" " + locale.timeFormat).c_str());
    } else {
        m_valuesCurrent.expiration = 0;
        m_dtExpires.SetFormat(L"'Never'");
    }
    MarkField(m_stExpiresLabel, m_valuesCurrent.expiration != m_valuesLoaded.expiration);
}

void CDlgPropPageGeneral::OnWriteClicked(ERight right)
{
    // GetCheck gives 0 or 1 for a definite state and 2 for a mixed one; ApplyChanges refuses to
    // send a 2.
    m_valuesCurrent.rights[right] = m_cbRights[right].GetCheck();
    MarkRights();
}

void CDlgPropPageGeneral::OnUserWriteClicked()
{
    OnWriteClicked(eUserWrite);
}

void CDlgPropPageGeneral::OnGroupWriteClicked()
{
    OnWriteClicked(eGroupWrite);
}

void CDlgPropPageGeneral::OnWorldWriteClicked()
{
    OnWriteClicked(eWorldWrite);
}

// Returning FALSE keeps the user on this page. The checks run from the name over the shown link
// name to the other edited links, and the first failure ends them with the focus in the edit
// concerned.
BOOL CDlgPropPageGeneral::OnKillActive()
{
    CDlgPropertyPageBase::OnKillActive();
    if (IsLoadFailed() || m_kind == EKind::eSeveral || !m_edName.GetSafeHwnd())
        return TRUE;
    // Shows the text, selects the whole content of the edit so that typing replaces it, and yields
    // the FALSE that the caller returns.
    const auto refuse = [this](CEdit& edit, const wchar_t* text) {
        AfxMessageBox(text, kWarning);
        edit.SetFocus();
        edit.SetSel(0, -1);
        return FALSE;
    };
    std::wstring name;
    m_edName.GetWindowText(name);
    if (name.empty()) {
        if (m_kind == EKind::eContainer)
            return refuse(m_edName, L"The name must not be empty!");
        // A file that was loaded without an original name may stay without one; a name that
        // existed may not be emptied. A container always needs a name.
        if (!m_valuesLoaded.name.empty())
            return refuse(m_edName, L"The original name must not be empty!");
    }
    if (m_kind == EKind::eFile && m_edLinkName.GetWindowTextLength() == 0 && !m_mapTreeLinks.empty())
        return refuse(m_edLinkName, L"The link name must not be empty!");
    for (const auto& [folder, link] : m_valuesCurrent.linkNames) {
        // A link name edited on another entry is checked as well: the server must never be
        // asked to list the object under an empty or invalid name.
        if (link == m_valuesLoaded.linkNames[folder])
            continue;
        if (link.empty() || !IsValidName(link)) {
            // The failing link may not be the selected one, so its tree entry is selected before
            // the edit gets the focus.
            for (const auto& [item, record] : m_mapTreeLinks)
                if (record.folder == folder)
                    m_tcFolderLinks.SelectItem(item);
            return refuse(m_edLinkName, link.empty() ? L"The link name must not be empty!"
                                                     : L"This is not a valid name for the Database!\nA corrected "
                                                       L"version of the name you entered will be proposed now!\n(All "
                                                       L"invalid characters will be replaced by '_'!)");
        }
    }
    std::wstring corrected;
    // Just a changed name is checked, for the same reason as in OnNameChanged: a stored name must
    // not block leaving the page.
    if (name != m_valuesLoaded.name && !name.empty() && !IsValidName(name, &corrected)) {
        AfxMessageBox(L"This is not a valid name for the Database!\nA corrected version of the name you entered will "
                      L"be proposed now!\n(All invalid characters will be replaced by '_'!)",
                      kWarning);
        // The proposal is put into the edit, but the page still stays active, so the user sees it
        // before it is accepted by the next attempt to leave.
        m_valuesCurrent.name = corrected;
        m_edName.SetWindowTextW(corrected.c_str());
        m_edName.SetFocus();
        m_edName.SetSel(0, -1);
        return FALSE;
    }
    return TRUE;
}

// Reads the last error kept for the given session, so it belongs directly after the failed call,
// before another request on that session.
void CDlgPropPageGeneral::ShowServerError(const CKezDbServerBase* db)
{
    AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(db, false).c_str(), kWarning);
}

// Builds the title and the header from the loaded name, so the loaded name must be updated before
// this is called. Without a sheet or a connected server both keep their text.
void CDlgPropPageGeneral::ResetSheetTitle()
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!m_pSheet || !server)
        return;
    m_pSheet->SetTitle((L"Properties for '" + m_valuesLoaded.name + L"'" + L" on server '" +
                        CKezDbServerBase::GetDisplayName(server) + L"'")
                           .c_str());
    m_header.stName.SetWindowTextW(m_valuesLoaded.name.c_str());
}

BOOL CDlgPropPageGeneral::OnApply()
{
    if (!IsValuesModified())
        return TRUE;
    // Changes to several objects are not written by this handler; the TRUE lets the sheet carry
    // on.
    if (m_kind == EKind::eSeveral)
        return TRUE;
    CVAcquireWorkerSession acquire(L"CDlgPropPageGeneral::OnApply", GetFirstRow()->GetServerIndex(), nullptr,
                                   L"Sorry,\nthe modifications cannot be saved right now!\n\nReason:\nThe Kez QZ "
                                   L"server is not available anymore!",
                                   L"Sorry,\nthe modifications cannot be saved right now!\n\nReason:\nNo worker "
                                   L"session could be acquired.\nPlease wait until another job is done and then try "
                                   L"again.");
    // The session is held by acquire, so it may be used just as long as that object lives, which
    // is to the end of this function.
    CKezDbServerBase* session = acquire.GetSession();
    if (!session)
        return FALSE;
    const BOOL applied = ApplyChanges(*session) ? TRUE : FALSE;
    // Needed after a failure too: the fields written before it already count as loaded, so the
    // page stays modified just for what is left.
    UpdateModified();
    return applied;
}

// Writes one field after another and stops at the first failure. After each success the loaded
// value takes over the current one and the row follows, so a new attempt skips what the server
// already has. With owner done and lock failed, the next apply starts at the lock.
bool CDlgPropPageGeneral::ApplyChanges(CKezDbServerBase& db)
{
    CRowFiles& row = *GetFirstRow();
    CUUID uuid = row.GetUUID();
    CVDBFile file(&db);
    // Common end for a refused field: the server's message, the focus on the control concerned,
    // and false for the caller to return.
    const auto fail = [&](CWnd& focus) {
        ShowServerError(&db);
        focus.SetFocus();
        return false;
    };

    if (m_valuesCurrent.owner != m_valuesLoaded.owner) {
        if (!file.SetOwner(m_valuesCurrent.owner, uuid))
            return fail(m_cbOwner);
        m_valuesLoaded.owner = m_valuesCurrent.owner;
        row.SetOrAddOwnedBy(m_valuesCurrent.owner, true);
        m_stOwnerLabel.SetTextColor(kPropLabelColor, true);
    }
    if (m_valuesCurrent.expiration != m_valuesLoaded.expiration) {
        if (m_valuesCurrent.expiration < 0 || m_valuesCurrent.expiration > 0x7FFFFFFF)
            return fail(m_dtExpires);
        if (!db.SetDate(uuid, m_valuesCurrent.expiration, CVDBConstants::eFileDateExpiration))
            return fail(m_dtExpires);
        m_valuesLoaded.expiration = m_valuesCurrent.expiration;
        row.SetOrAddExpirationDate(CTimeVQZA(m_valuesCurrent.expiration));
        m_stExpiresLabel.SetTextColor(kPropLabelColor, true);
    }
    bool iconChanged = false;
    if (m_valuesCurrent.checkedOutBy != m_valuesLoaded.checkedOutBy) {
        // A value other than 0 asks for the check-out, 0 for the check-in; the lock below follows
        // the same pattern.
        const bool ok = m_valuesCurrent.checkedOutBy ? file.CheckOut(uuid) : file.CheckIn(uuid);
        if (!ok)
            return fail(m_pbCheckOut);
        m_valuesLoaded.checkedOutBy = m_valuesCurrent.checkedOutBy;
        row.SetOrAddCheckedOutBy(m_valuesCurrent.checkedOutBy, true);
        m_stCheckedOutLabel.SetTextColor(kPropLabelColor, true);
        iconChanged = true;
    }
    if (m_valuesCurrent.lockedBy != m_valuesLoaded.lockedBy) {
        const bool ok = m_valuesCurrent.lockedBy ? file.Lock(uuid) : file.Unlock(uuid);
        if (!ok)
            return fail(m_pbLock);
        m_valuesLoaded.lockedBy = m_valuesCurrent.lockedBy;
        row.SetOrAddLockedBy(m_valuesCurrent.lockedBy, true);
        m_stLockedLabel.SetTextColor(kPropLabelColor, true);
        iconChanged = true;
    }
    // Drawn from the row, therefore after both the check-out and the lock value have been stored
    // there.
    if (iconChanged)
        DrawIconFromRow();

    bool renamed = false;
    std::wstring name;
    // The name is read from the edit once more, so what is written is what the user sees.
    m_edName.GetWindowText(name);
    m_valuesCurrent.name = name;
    if (name != m_valuesLoaded.name) {
        // The server is asked last: an empty or invalid name ends the condition before SetName is
        // called. The inner test then tells the two failures apart, because just a refused call
        // has a server error to show.
        if (name.empty() || !IsValidName(name) || !db.SetName(uuid, name)) {
            if (name.empty() || !IsValidName(name))
                AfxMessageBox(L"This is not a valid name for the Database!", kWarning);
            else
                ShowServerError(&db);
            m_edName.SetFocus();
            m_edName.SetSel(0, -1);
            return false;
        }
        m_valuesLoaded.name = name;
        // For a file the row's name is left alone; its links are listed anew and the title is
        // reset further down.
        if (m_kind != EKind::eFile)
            row.SetName(name);
        m_stNameLabel.SetTextColor(kPropLabelColor, true);
        renamed = true;
    }

    // Each link is a separate request. If the second of three fails, the first is already renamed
    // and recorded as loaded, and the third is not tried.
    for (auto& [folder, current] : m_valuesCurrent.linkNames) {
        std::wstring& loaded = m_valuesLoaded.linkNames[folder];
        if (current == loaded)
            continue;
        CUUID object = uuid;
        if (current.empty() || !IsValidName(current) || !db.SetName(folder, object, current)) {
            const std::wstring error = current.empty() || !IsValidName(current)
                                           ? std::wstring(L"This is not a valid name for the Database!")
                                           : CKezDbServerBase::GetErrorStringFromLastDBERROR(&db, false);
            AfxMessageBox((L"Error while changing the link name\nfrom '" + loaded + L"'\nto '" + current +
                           L"'\n\nError:\n" + error)
                              .c_str(),
                          MB_OK | MB_ICONERROR | MB_TOPMOST);
            // The name itself or an earlier link has already been changed on the server, so the
            // title is brought up to date before leaving with the error.
            if (renamed && m_kind == EKind::eFile)
                ResetSheetTitle();
            return false;
        }
        loaded = current;
        // The label belongs to the selected link, so its colour is reset just when that link is
        // the one written.
        const SFolderLink* selected = m_tcFolderLinks.GetSelectedItem() ? GetSelectedLink() : nullptr;
        if (selected && selected->folder == folder)
            m_stLinkNameLabel.SetTextColor(kPropLabelColor, true);
        renamed = true;
    }
    if (renamed && m_kind == EKind::eFile) {
        // The refill sets controls by code; m_bFilling keeps the change handlers from taking that
        // for the user's input.
        m_bFilling = true;
        FillFolderLinks();
        m_bFilling = false;
        ResetSheetTitle();
    }

    bool rightsDiffer = false;
    for (int i = 0; i < eRightCount; ++i)
        rightsDiffer = rightsDiffer || m_valuesCurrent.rights[i] != m_valuesLoaded.rights[i];
    // The server gets the complete mask, not the difference, so all entries are gathered even if
    // one changed. Entries 0 and 2 set to 1 and the rest to 0 give kRightBits[0] | kRightBits[2].
    if (rightsDiffer) {
        std::uint16_t rights = 0;
        for (int i = 0; i < eRightCount; ++i) {
            // A mixed value is never sent: it stands for no single value.
            if (m_valuesCurrent.rights[i] == 2) {
                AfxMessageBox(L"The access rights differ between the objects and cannot be set!", kWarning);
                return false;
            }
            if (m_valuesCurrent.rights[i] == 1)
                rights |= kRightBits[i];
        }
        if (!db.SetAccessRights(uuid, rights)) {
            AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(&db, false).c_str(),
                          MB_OK | MB_ICONERROR | MB_TOPMOST);
            return false;
        }
        for (int i = 0; i < eRightCount; ++i)
            m_valuesLoaded.rights[i] = m_valuesCurrent.rights[i];
        row.SetOrAddAccessRights(rights);
        for (CPropLabel& label : m_stRightsLabels)
            label.SetTextColor(kPropLabelColor, true);
    }
    return true;
}
