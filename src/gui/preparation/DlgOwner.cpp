/*
 * Lets the user pick a new owner for the selected rows and feeds that choice into the shared
 * preparation dialog, which calls the overrides below. The list shows user names and keeps each
 * user's id as item data; the id is what the code compares and hands on. The selection decides
 * whether the start button is enabled, and WriteChosenValue copies its id to the opener's
 * variable, from which IsWalkedItemSkipped reads it again during the walk. A receiver registered
 * with the application reports users deleted on the server, and OnUserDeleted takes them out of
 * the list.
 */
#include "gui/preparation/DlgOwner.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preparation/VThreadDlgOwnerPrepare.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <memory>
#include <new>

namespace {

// Built on the first call and shared by all later dialogs. The shared controls start at y 40
// because CreateOptionControls puts the owner group box at 6 to 36.
const SPreparationLayout& OwnerLayout()
{
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgOwner::IDD;
        l.caption = L"Set owner";
        l.width = 196;
        l.height = 126;
        l.exclusive = {CDlgOwner::IDC_CB_EXCLUSIVE_OBJECTS, 6, 40, 184, 10};
        l.walk = {CDlgOwner::IDC_CB_APPLY_TO_SUBFOLDERS, 6, 51, 184, 10};
        l.progressGroup = {CDlgOwner::IDC_GB_PROGRESS, 6, 64, 184, 36};
        l.progressText = {CDlgOwner::IDC_ST_PROGRESS, 12, 74, 174, 8};
        // Shortens a long path in its middle, so that the file name at the end stays readable.
        l.progressTextStyle = SS_PATHELLIPSIS;
        l.progressBar = {CDlgOwner::IDC_PC_PROGRESS, 11, 83, 172, 12};
        l.autoContinue = {CDlgOwner::IDC_CB_AUTO_CONTINUE, 6, 108, 78, 10};
        l.start = {CDlgOwner::IDC_PB_SET, 90, 106, 48, 14};
        l.cancel = {CDlgOwner::IDC_PB_CANCEL, 142, 106, 48, 14};
        return l;
    }();
    return layout;
}

} // namespace

// The id of the deletion message is fixed only at run time, hence the registered-message entry,
// which takes a variable instead of a constant.
BEGIN_MESSAGE_MAP(CDlgOwner, CDlgPreparationBase)
ON_CONTROL(CBN_SELCHANGE, CDlgOwner::IDC_CB_OWNER, &CDlgOwner::OnSelchangeCbOwner)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdDeleted, &CDlgOwner::OnUserDeleted)
END_MESSAGE_MAP()

bool CDlgOwner::CVUserChangedReceiver::IsNotificationWanted(const std::uint16_t&,
                                                            const SVChangedUsersEtc::EOperation& operation,
                                                            const std::uint16_t&)
{
    // Every operation but a deletion is turned down here; OnUserDeleted asks again with the ids it
    // received.
    return operation == SVChangedUsersEtc::eDeleted;
}

// A null currentOwner becomes 0, which stands for no common owner. CreateModeless is called here
// and not in the base constructor, where virtual calls would not yet reach this class's overrides.
CDlgOwner::CDlgOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                     const std::uint16_t* currentOwner, std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                     bool suppress)
    : CDlgPreparationBase(parent, finishedMessage, singleItemName, prepared, suppress),
      m_usCurrentOwner(currentOwner ? *currentOwner : 0), m_pOwnerOut(ownerOut), m_receiver(m_hWnd)
{
    // The opener reads 0 as long as WriteChosenValue has not stored a user.
    if (m_pOwnerOut)
        *m_pOwnerOut = 0;
    CreateModeless();
}

CDlgOwner::~CDlgOwner() = default;

const SPreparationLayout& CDlgOwner::GetLayout() const
{
    return OwnerLayout();
}

UINT CDlgOwner::GetThreadMessageId() const
{
    return CVThreadDlgOwnerPrepare::m_stcuiMessage;
}

std::wstring CDlgOwner::GetOutOfMemoryText() const
{
    return L"Sorry,\nsetting the owner cannot be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgOwner::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Sorry,\nsetting the owner cannot be done!\n\nReason:\nYou are not logged into the Kez QZ Server '" +
           serverName + L"'!";
}

std::wstring CDlgOwner::GetNoSessionText() const
{
    return L"Sorry,\nsetting the owner cannot be done right now!\n\nReason:\nNo worker session could be "
           L"acquired.\nPlease wait until another job is done and then try again.";
}

std::wstring CDlgOwner::GetDialogCaption() const
{
    if (GetSingleItemName().empty())
        return L"Set owner of multiple files...";
    return L"Set owner of '" + GetSingleItemName() + L"'...";
}

CVThreadDlgPreparationBase* CDlgOwner::CreatePreparationThread()
{
    // A failed allocation gives null instead of an exception, so the caller has to test the
    // result.
    return new (std::nothrow) CVThreadDlgOwnerPrepare(this);
}

void CDlgOwner::CreateOptionControls()
{
    m_grpOwner.Create(L"Button", L"Owner to set", WS_CHILD | WS_VISIBLE, ::DialogUnitsToPixels(6, 6, 184, 30), this,
                      static_cast<UINT>(IDC_GB_OWNER));
    // The height of 370 includes the dropped-down list, not just the closed box.
    m_cbOwner.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                     ::DialogUnitsToPixels(12, 18, 172, 370), this, static_cast<UINT>(IDC_CB_OWNER));
}

void CDlgOwner::FillOptionControls()
{
    CVQZServersData::NameMap users;
    CVQZServersData::GetUserNames(GetServerId(), &users);
    std::wstring current;
    bool found = false;
    for (const auto& [id, name] : users) {
        const int index = m_cbOwner.AddString(name.c_str());
        // The id has to be set at once: in a sorted list the returned index holds only until the
        // next name is inserted. A negative index means that the name was not added.
        if (index >= 0)
            m_cbOwner.SetItemData(index, id);
        if (m_usCurrentOwner != 0 && id == m_usCurrentOwner) {
            if (found)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Two users with the current owner's id!", true);
            current = name;
            found = true;
        }
    }
    // The selection waits until all names are in, and goes by name, since sorting moves entries.
    // If "Mia" is added at index 0 and "Ben" follows, Ben takes 0 and Mia moves to 1.
    if (m_usCurrentOwner != 0 && found) {
        const int index = ComboBoxFindStringExactCS(&m_cbOwner, current.c_str(), true);
        if (index >= 0)
            m_cbOwner.SetCurSel(index);
    }
}

void CDlgOwner::OnSelchangeCbOwner()
{
    const int selected = m_cbOwner.GetCurSel();
    if (selected < 0) {
        GetStartButton().EnableWindow(FALSE);
        return;
    }
    const auto id = static_cast<std::uint16_t>(m_cbOwner.GetItemData(selected));
    // Choosing the present owner changes nothing unless the walk is on, because objects inside the
    // folders may belong to others. With current owner 7, choosing 7 enables the button only with
    // the walk; choosing 9 always does.
    GetStartButton().EnableWindow(id != m_usCurrentOwner || IsWalkOn() ? TRUE : FALSE);
}

// Without a selection the opener's value stays as it is. The value must be written before the walk
// starts, as IsWalkedItemSkipped compares with it.
void CDlgOwner::WriteChosenValue()
{
    const int selected = m_cbOwner.GetCurSel();
    if (m_pOwnerOut && selected >= 0)
        *m_pOwnerOut = static_cast<std::uint16_t>(m_cbOwner.GetItemData(selected));
}

bool CDlgOwner::IsWalkedItemSkipped(const VDBFD& item) const
{
    // The chosen id is widened instead of the item's owner being cut to 16 bits, so an owner value
    // of 65543 is not mistaken for user 7.
    return m_pOwnerOut && item.owner == static_cast<std::uint32_t>(*m_pOwnerOut);
}

bool CDlgOwner::AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const
{
    // The row gets the owner the object has now, not the chosen one.
    return row.AddOwnedBy(static_cast<unsigned short>(item.owner), false);
}

void CDlgOwner::RegisterReceivers()
{
    if (GetServerId() == 0 || m_bReceiverRegistered)
        return;
    // The flag takes the result of the registration, so a failed attempt can be repeated and is
    // not undone later.
    if (auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp()))
        m_bReceiverRegistered = app->AddUserChangedReceiver(GetServerId(), &m_receiver, true, nullptr, true);
}

// The application was given the address of a member, so this has to run before the dialog object
// goes.
void CDlgOwner::UnregisterReceivers()
{
    if (GetServerId() == 0 || !m_bReceiverRegistered)
        return;
    if (auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp()))
        app->RemoveUserChangedReceiver(GetServerId(), &m_receiver);
    m_bReceiverRegistered = false;
}

LRESULT CDlgOwner::OnUserDeleted(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unexpected parameters of a deleted user!", true);
    // The handler owns the object passed in wParam; the smart pointer frees it on every way out,
    // also when it turns out to be of another type.
    std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    auto* message = dynamic_cast<IVUserChangedReceiverWin::SMessageUserPK*>(object.get());
    if (!message) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Not a deleted user's message!", true);
        return 0;
    }
    // Both ids are copied first, because message points into the object that is freed next.
    const std::uint16_t userId = message->row.GetUserID();
    const std::uint16_t serverId = message->serverId;
    object.reset();
    const SVChangedUsersEtc::EOperation deleted = SVChangedUsersEtc::eDeleted;
    if (!m_receiver.IsNotificationWanted(serverId, deleted, userId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Deletions are not wanted!", true);
        return 0;
    }
    // Read before the deletion, since removing the selected entry leaves the combo box without a
    // selection.
    const int selected = m_cbOwner.GetCurSel();
    const int count = m_cbOwner.GetCount();
    if (count <= 0)
        return 0;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::uint16_t>(m_cbOwner.GetItemData(i)) == userId) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return 0;
    std::wstring name;
    // The name is needed for the message below and cannot be read once the entry is gone.
    m_cbOwner.GetLBText(index, name);
    m_cbOwner.DeleteString(static_cast<UINT>(index));
    if (index == selected) {
        const std::wstring text = L"Info:\nThe selected user '" + name +
                                  L"'\nhas just been deleted from the server.\nPlease select another user to set as "
                                  L"owner.";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION, 0);
        m_cbOwner.SetCurSel(0);
    }
    return 0;
}
