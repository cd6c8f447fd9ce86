/*
 * Keeps a server combo box and the window's current server in step. Adding, removing or selecting
 * a server first edits the box through CCbServerI; where the selection moves, SelChangeServer then
 * compares the selected entry with the current server and, on a difference, runs the before hook,
 * stores the new server and runs the after hook. "All servers" is an entry of its own that comes
 * with the second server and goes when a single one is left. The static forms taking a combo box
 * work on that box alone and leave the current server untouched.
 */
#include "gui/controls/CbServerBase.h"

#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/LoadStringWithDefault.h"

namespace {

constexpr UINT kAllServersTextId = 151;

} // namespace

// The combo box and the list are borrowed and not deleted here, so both must outlive their use.
// The combo box may be null until SetComboBox binds one.
CCbServerBase::CCbServerBase(CCbServerI* comboBox, const CKezDbServerList* list, bool doCallOnAfterChangingServer,
                             bool doCallOnBeforeChangingServer, bool supportAllServers)
    : CChangeServerBase(doCallOnAfterChangingServer, doCallOnBeforeChangingServer), m_pComboBox(comboBox),
      m_pList(list), m_bSupportAllServers(supportAllServers)
{
}

CCbServerBase::~CCbServerBase() = default;

// Both combo box classes recognise the "All servers" entry by comparing with this text, so an
// entry inserted under another text would not be kept on top.
const std::wstring& CCbServerBase::GetAllServersText()
{
    static const std::wstring text = LoadStringWithDefault(kAllServersTextId, L"All servers");
    return text;
}

void CCbServerBase::SetComboBox(CCbServerI* comboBox)
{
    // A second binding (a toolbar that builds its combo anew) replaces the first.
    if (comboBox == nullptr || m_pComboBox != nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_pComboBox = comboBox;
}

CCbServerI* CCbServerBase::GetComboBox() const
{
    if (m_pComboBox == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    return m_pComboBox;
}

// Returns the index of the server's entry, or that of "All servers" when this call inserts it.
int CCbServerBase::AddServerToCb(CKezDbServer* server, bool select)
{
    KEZ_FUNCTION_TRACE(L"CCbServerBase::AddServerToCb");
    if (m_pComboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return 0;
    }
    const std::uint16_t serverId = CKezDbServerList::FindServerId(server);
    int index = m_pComboBox->AddString(CKezDbServers::GetInstance()->GetNameAndUser(serverId));
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return index;
    }
    m_pComboBox->SetServerOfItem(index, serverId);
    int selected = -1;
    // A count of 2 means the second server has just come. "All servers" makes it 3, so a third
    // server gives 4 and does not insert the entry again. The new entry is selected whatever
    // select says.
    if (m_bSupportAllServers && m_pComboBox->GetCount() == 2) {
        const int allIndex = m_pComboBox->InsertAllServers();
        if (allIndex < 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        } else {
            m_pComboBox->SetServerOfItem(allIndex, kAllServers);
            index = allIndex;
            selected = allIndex;
        }
    } else if (select || m_pComboBox->GetCount() == 1) {
        // A first server is selected even without select, so that a box with one server has it as
        // its selection.
        selected = index;
    }
    if (selected >= 0) {
        if (m_pComboBox->SetCurSel(selected) < 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        SelChangeServer();
    }
    EnDisableCbServer();
    return index;
}

void CCbServerBase::RemoveServerFromCb(std::uint16_t serverId, bool selectOther, bool detachingAll)
{
    KEZ_FUNCTION_TRACE(L"CCbServerBase::RemoveServerFromCb");
    if (serverId == kAllServers || m_pComboBox == nullptr)
        return;
    const int index = GetIndexOfServer(m_pComboBox, serverId);
    if (index < 0 || m_pComboBox->DeleteString(index) < 0)
        return;
    // "All servers" and two servers are three entries. Removing one server leaves two, and "All
    // servers" then goes as well.
    if (m_bSupportAllServers && m_pComboBox->GetCount() == 2) {
        const int allIndex = GetIndexOfServer(m_pComboBox, kAllServers);
        if (allIndex < 0)
            return;
        if (m_pComboBox->DeleteString(allIndex) < 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        // The selected entry has just been deleted, so another must be chosen, unless all servers
        // are being detached and further removals follow.
        if (!detachingAll && GetCurrentServer() == kAllServers)
            selectOther = true;
    }
    // A removed server must not stay current. It is cleared without the hooks; if another entry is
    // selected below, SelChangeServer sees that as a change from 0.
    if (GetCurrentServer() == serverId)
        SetCurrentServer(0);
    if (selectOther) {
        m_pComboBox->SetCurSel(0);
        SelChangeServer();
    }
    EnDisableCbServer();
}

void CCbServerBase::AddSupportAllServers(bool select)
{
    if (m_bSupportAllServers)
        return;
    if (m_pComboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return;
    }
    m_bSupportAllServers = true;
    // With fewer than two servers only the flag is set, and AddServerToCb inserts the entry when
    // the second server comes.
    if (m_pComboBox->GetCount() <= 1)
        return;
    const int index = m_pComboBox->InsertAllServers();
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    m_pComboBox->SetServerOfItem(index, kAllServers);
    if (select) {
        if (m_pComboBox->SetCurSel(index) < 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        SelChangeServer();
    }
}

void CCbServerBase::RemoveSupportAllServers(std::uint16_t selectId, bool force)
{
    if (!m_bSupportAllServers)
        return;
    if (m_pComboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return;
    }
    // Cleared before the selection moves, because from here on SetToNewServer must refuse 255.
    m_bSupportAllServers = false;
    if (m_pComboBox->GetCount() > 1) {
        const int allIndex = GetIndexOfServer(m_pComboBox, kAllServers);
        if (allIndex < 0 || m_pComboBox->DeleteString(allIndex) < 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    }
    // A window that shows a single server keeps it, unless force asks for selectId in any case.
    if (!force && GetCurrentServer() != kAllServers)
        return;
    // Falls back to the first entry when selectId is 0 or has no entry in the box.
    int index = selectId != 0 ? GetIndexOfServer(m_pComboBox, selectId) : -1;
    if (index < 0)
        index = 0;
    if (m_pComboBox->SetCurSel(index) < 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    SelChangeServer();
}

// Compares without changing anything. Without a combo box the answer is false, and newServer
// receives the current server.
bool CCbServerBase::IsServerChanged(std::uint16_t* newServer) const
{
    std::uint16_t server = GetCurrentServer();
    bool changed = false;
    if (m_pComboBox != nullptr) {
        const int selected = m_pComboBox->GetCurSel();
        if (selected >= 0) {
            server = m_pComboBox->GetServerOfItem(selected);
            changed = server != GetCurrentServer();
        } else {
            // Without a selection the reported server stays the current one. An empty box counts
            // as changed even when that is already 0, so SelChangeServer runs the hooks for it.
            changed = GetCurrentServer() != 0 || m_pComboBox->GetCount() == 0;
        }
    }
    if (newServer != nullptr)
        *newServer = server;
    return changed;
}

bool CCbServerBase::SelChangeServer()
{
    std::uint16_t server = 0;
    if (!IsServerChanged(&server))
        return false;
    if (the_bDoCallOnBeforeChangingServer)
        OnBeforeChangingServer();
    // Stands between the hooks so that OnBeforeChangingServer still finds the old server current.
    SetToNewServer(server);
    if (the_bDoCallOnAfterChangingServer)
        OnAfterChangingServer();
    return true;
}

bool CCbServerBase::SetToNewServer(std::uint16_t serverId)
{
    // 0 is accepted in any case, 255 only while "All servers" is supported, and another id only if
    // the window's list has that server attached; without a list no such id passes. A refused id
    // leaves the current server as it was.
    const bool accepted =
        serverId == 0 ||
        (serverId == kAllServers ? m_bSupportAllServers : m_pList != nullptr && m_pList->IsServerAttached(serverId));
    if (accepted)
        SetCurrentServer(serverId);
    return accepted;
}

bool CCbServerBase::SelectServer(std::uint16_t serverId)
{
    if (m_pComboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    const int index = GetIndexOfServer(m_pComboBox, serverId);
    if (index < 0 || m_pComboBox->SetCurSel(index) < 0)
        return false;
    // The result is true once the entry is selected, even if its server was current already and no
    // hook ran.
    SelChangeServer();
    return true;
}

void CCbServerBase::EnDisableCbServer()
{
    EnDisableCbServer(m_pComboBox);
}

void CCbServerBase::EnDisableCbServer(CCbServerI* comboBox)
{
    if (comboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return;
    }
    // A toolbar's combo follows the toolbar's command handling.
    if (comboBox->GetComboType() != 2)
        comboBox->EnableCombo(IsEnableable(comboBox));
}

int CCbServerBase::AddServerToCb(CCbServerI* comboBox, CKezDbServer* server, bool select)
{
    KEZ_FUNCTION_TRACE(L"CCbServerBase::AddServerToCb");
    if (comboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return 0;
    }
    const std::uint16_t serverId = CKezDbServerList::FindServerId(server);
    const int index = comboBox->AddString(CKezDbServers::GetInstance()->GetNameAndUser(serverId));
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return index;
    }
    comboBox->SetServerOfItem(index, serverId);
    // Only an entry that is alone in the box is selected without being asked for.
    if ((select || comboBox->GetCount() == 1) && comboBox->SetCurSel(index) < 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    EnDisableCbServer(comboBox);
    return index;
}

void CCbServerBase::RemoveServerFromCb(CCbServerI* comboBox, std::uint16_t serverId, bool selectOther)
{
    KEZ_FUNCTION_TRACE(L"CCbServerBase::RemoveServerFromCb");
    if (serverId == kAllServers || comboBox == nullptr)
        return;
    const int index = GetIndexOfServer(comboBox, serverId);
    if (index < 0 || comboBox->DeleteString(index) < 0)
        return;
    if (selectOther && comboBox->GetCount() > 0)
        comboBox->SetCurSel(0);
    EnDisableCbServer(comboBox);
}

bool CCbServerBase::SelectServer(CCbServerI* comboBox, std::uint16_t serverId)
{
    if (comboBox == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    const int index = GetIndexOfServer(comboBox, serverId);
    return index >= 0 && comboBox->SetCurSel(index) >= 0;
}

// Answers the first match from the top, or -1 for a missing entry or a null combo box.
int CCbServerBase::GetIndexOfServer(CCbServerI* comboBox, std::uint16_t serverId)
{
    if (comboBox == nullptr)
        return -1;
    const int count = comboBox->GetCount();
    for (int i = 0; i < count; ++i) {
        if (comboBox->GetServerOfItem(i) == serverId)
            return i;
    }
    return -1;
}

void CCbServerBase::GetServersOfCb(CCbServerI* comboBox, std::set<std::uint16_t>& serverIds)
{
    // Emptied first, so that a null combo box gives an empty set and not the caller's old ids.
    serverIds.clear();
    if (comboBox == nullptr)
        return;
    const int count = comboBox->GetCount();
    for (int i = 0; i < count; ++i) {
        const std::uint16_t id = comboBox->GetServerOfItem(i);
        if (id != kAllServers)
            serverIds.insert(id);
    }
}

bool CCbServerBase::IsEnableable(CCbServerI* comboBox)
{
    if (comboBox == nullptr)
        return false;
    const int count = comboBox->GetCount();
    if (count == 0)
        return false;
    // A single entry that is already selected leaves nothing to choose, so the box is disabled. If
    // it is not selected, the box stays enabled so that the user can pick it.
    if (count == 1)
        return comboBox->GetCurSel() < 0;
    return true;
}
