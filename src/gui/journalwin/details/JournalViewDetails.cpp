#include "gui/journalwin/details/JournalViewDetails.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/journal/JournalRow.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/PageControls.h"

#include <QPalette>
#include <QWidget>

IMPLEMENT_DYNCREATE(CVJournalViewDetails, "CVJournalViewDetails", CView)

namespace {

using Details = CVJournalViewDetails;
using DetailsBase = CVViewWithMasterFrameBase<CVJournalFrame, CVJournalView>;
using ApplicationsReceiver = CVQZServerDataApplicationsUpdateReceiver;
using AlertsReceiver = CVQZServerDataAlertsUpdateReceiver;

// Short date, a blank and the time with seconds; "N/A" for a zero time.
ADTexterDataLocaleDateTime DateTexter()
{
    return {true, true, false, L" ", L"", L"N/A", true, false, false};
}

// The per-server data of a server that has an entry of its own; null for every other id.
CVQZServerData* ServerDataOf(std::uint16_t serverId)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    CVQZServerData* data = registry && serverId != 0 ? registry->GetServerData(serverId) : nullptr;
    return data && data->GetIndex() == serverId ? data : nullptr;
}

// A cache's text; empty for none.
std::wstring TextOrEmpty(const ADpMT<std::wstring>* text)
{
    const std::wstring* value = text ? text->Get() : nullptr;
    return value ? *value : std::wstring();
}

// The connected server of the id; null for 0, 255 and unknown ids.
CKezDbServer* ConnectedServer(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && serverId != 0 && serverId != 255 ? servers->GetServer(serverId) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CVJournalViewDetails, DetailsBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_COMMAND(CVJournalViewDetails::kIdPbSystemID, &CVJournalViewDetails::OnBnClickedPbSystemID)
END_MESSAGE_MAP()

CVJournalViewDetails::CVJournalViewDetails() : DetailsBase(kTemplateId) {}

CVJournalViewDetails::~CVJournalViewDetails()
{
    // The caches keep plain pointers to their receivers.
    DetachFromAllServerCaches();
}

// ---- Creation and destruction ----

int CVJournalViewDetails::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (DetailsBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    return CreateControls() ? 0 : -1;
}

bool CVJournalViewDetails::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    struct SLabel
    {
        const wchar_t* text;
        UINT id;
        DWORD style;
        int x;
        int y;
        int cx;
    };
    const SLabel labels[] = {
        {L"Server:", kIdStServer, SS_LEFT, 4, 6, 52},    {L"Application:", kIdStApplication, SS_LEFT, 4, 20, 52},
        {L"Date:", kIdStDate, SS_RIGHT, 128, 20, 26},    {L"UUID:", kIdStSystemID, SS_LEFT, 4, 34, 52},
        {L"Subject:", kIdStSubject, SS_LEFT, 4, 48, 52}, {L"Description:", kIdStDescription, SS_LEFT, 4, 62, 52},
        {L"Details:", kIdStDetails, SS_LEFT, 4, 90, 40},
    };
    bool ok = true;
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const SLabel& label = labels[i];
        ok = CreatePageControl(m_labels[i], form, L"Static", label.text, label.style | SS_NOPREFIX, label.id, label.x,
                               label.y, label.cx, 8) &&
             ok;
    }
    const DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
    ok = CreatePageControl(m_edServer, form, L"Edit", L"", edit, kIdServer, 58, 4, 178, 12) && ok;
    ok = CreatePageControl(m_edApplication, form, L"Edit", L"", edit, kIdApplication, 58, 18, 70, 12) && ok;
    ok = CreatePageControl(m_edDate, form, L"Edit", L"", edit | ES_RIGHT, kIdDate, 156, 18, 80, 12) && ok;
    ok = CreatePageControl(m_edSystemID, form, L"Edit", L"", edit, kIdSystemID, 58, 32, 164, 12) && ok;
    ok = CreatePageControl(m_pbSystemID, form, L"Button", L"P", WS_TABSTOP | WS_DISABLED, kIdPbSystemID, 224, 32, 12,
                           12) &&
         ok;
    const auto richEdit = [&](CRichEditCtrl& control, DWORD style, UINT id, int x, int y, int cx, int cy) {
        const RECT rect = ::DialogUnitsToPixels(x, y, cx, cy);
        return control.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | style, rect, &form,
                              id) != FALSE;
    };
    ok = richEdit(m_reSubject, ES_AUTOHSCROLL, kIdSubject, 58, 46, 178, 12) && ok;
    ok = richEdit(m_reDescription, ES_MULTILINE | WS_VSCROLL, kIdDescription, 58, 60, 178, 26) && ok;
    ok = richEdit(m_reDetails, ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | WS_BORDER, kIdDetails, 4, 100, 232, 48) && ok;
    return ok;
}

void CVJournalViewDetails::OnInitialUpdate()
{
    DetailsBase::OnInitialUpdate();
    // The alert texts read as part of the form: the dialog background behind them.
    for (CRichEditCtrl* box : {&m_reSubject, &m_reDescription}) {
        if (QWidget* widget = box->GetWidget()) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            widget->setPalette(palette);
        }
    }
    for (CFontCtrl<CStatic>& label : m_labels)
        label.SetBold(TRUE, FALSE);

    for (CFontCtrl<CStatic>& label : m_labels) {
        const int id = label.GetDlgCtrlID();
        if (id != kIdStDate && id != kIdStDetails)
            AddAnchor(&label, TOP_LEFT);
    }
    AddAnchor(&m_edApplication, TOP_LEFT);
    AddAnchor(&m_pbSystemID, TOP_LEFT);
    AddAnchor(&m_edServer, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_edSystemID, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_reSubject, TOP_LEFT, TOP_RIGHT);
    AddAnchor(kIdStDate, TOP_RIGHT, TOP_RIGHT);
    AddAnchor(&m_edDate, TOP_RIGHT, TOP_RIGHT);
    // The description takes a fifth of the extra height, the details the rest.
    AddAnchor(&m_reDescription, TOP_LEFT, ANCHOR(100, 20));
    AddAnchor(kIdStDetails, ANCHOR(0, 20), ANCHOR(0, 20));
    AddAnchor(&m_reDetails, ANCHOR(0, 20), BOTTOM_RIGHT);
}

void CVJournalViewDetails::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVJournalViewDetails::OnDestroy()
{
    DetachFromAllServerCaches();
    CResizableFormView::OnDestroy();
}

// ---- Caches ----

bool CVJournalViewDetails::AttachToServerCaches(std::uint16_t serverId)
{
    CVQZServerData* data = ServerDataOf(serverId);
    if (data == nullptr || m_setCacheServers.contains(serverId))
        return false;
    const bool applications = data->m_Applications.AddReceiver(static_cast<ApplicationsReceiver*>(this), true);
    const bool alerts = data->m_Alerts.AddReceiver(static_cast<AlertsReceiver*>(this), true);
    if (applications || alerts)
        m_setCacheServers.insert(serverId);
    return applications && alerts;
}

bool CVJournalViewDetails::DetachFromServerCaches(std::uint16_t serverId)
{
    if (m_setCacheServers.erase(serverId) == 0)
        return false;
    // An entry that left the registry is still alive and still holds the receivers.
    CVQZServersData* registry = KezServerData::GetServersData();
    CVQZServerData* data = registry ? registry->GetServerData(serverId) : nullptr;
    if (data == nullptr || data->GetIndex() != serverId)
        return false;
    data->m_Applications.RemoveReceiver(static_cast<ApplicationsReceiver*>(this));
    data->m_Alerts.RemoveReceiver(static_cast<AlertsReceiver*>(this));
    return true;
}

void CVJournalViewDetails::DetachFromAllServerCaches()
{
    const std::set<std::uint16_t> servers = m_setCacheServers;
    for (const std::uint16_t serverId : servers)
        DetachFromServerCaches(serverId);
    m_setCacheServers.clear();
}

bool CVJournalViewDetails::IsAlertKey(const std::uint16_t& serverId, const CUUID& application, const short* level) const
{
    return m_usServerId != 0 && serverId == m_usServerId && application == m_uuidAlertApplication &&
           (level == nullptr || *level == m_sAlertLevel);
}

bool CVJournalViewDetails::WantsNameChange(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key)
{
    return IsAlertKey(serverId, key.GetApplicationID(), nullptr);
}

void CVJournalViewDetails::OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                                         const std::wstring& name)
{
    if (WantsNameChange(serverId, key))
        SetText(m_edApplication, name);
}

bool CVJournalViewDetails::WantsSubjectChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key)
{
    const short level = key.GetLevel();
    return IsAlertKey(serverId, key.GetApplicationID(), &level);
}

bool CVJournalViewDetails::WantsDescriptionChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key)
{
    const short level = key.GetLevel();
    return IsAlertKey(serverId, key.GetApplicationID(), &level);
}

void CVJournalViewDetails::OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                                            const std::wstring& subject)
{
    if (WantsSubjectChange(serverId, key))
        SetText(m_reSubject, subject);
}

void CVJournalViewDetails::OnDescriptionChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                                                const std::wstring& description)
{
    if (WantsDescriptionChange(serverId, key))
        SetText(m_reDescription, description);
}

// ---- Contents ----

void CVJournalViewDetails::SetText(CWnd& control, const std::wstring& text)
{
    if (control.GetSafeHwnd())
        control.SetWindowText(text.c_str());
}

std::wstring CVJournalViewDetails::GetControlText(UINT id) const
{
    const CWnd* control = GetSafeHwnd() ? GetDlgItem(static_cast<int>(id)) : nullptr;
    std::wstring text;
    if (control)
        control->GetWindowText(text);
    return text;
}

bool CVJournalViewDetails::IsPropertiesEnabled() const
{
    return m_pbSystemID.GetSafeHwnd() && m_pbSystemID.IsWindowEnabled();
}

bool CVJournalViewDetails::ExistsObjectOrTask(std::uint16_t serverId, const CUUID& uuid)
{
    CKezDbServer* server = ConnectedServer(serverId);
    return server && CUserTablesUtilities::ExistsObjectOrTask(server, uuid);
}

void CVJournalViewDetails::DisplayPropertiesOfUUID(std::uint16_t serverId, const CUUID& uuid)
{
    if (CKezDbServer* server = ConnectedServer(serverId))
        CUserTablesUtilities::DisplayPropertiesOfUUID(server, uuid, this);
}

void CVJournalViewDetails::DisplayRow(const CJournalRow& row)
{
    KEZ_FUNCTION_TRACE(L"CVJournalViewDetails::DisplayRow");
    const AD<SServerInfo>* serverColumn = row.GetColumnHolder<SServerInfo>(CJournalRow::eColServer);
    const SServerInfo* server = serverColumn ? serverColumn->Get() : nullptr;
    const std::uint16_t rowServerId = server ? server->m_usServerId : 0;
    if (&row == m_pLastRow && row.GetRowUUID() == m_uuidLastRow && rowServerId == m_usLastRowServerId)
        return;
    if (m_usServerId == 0 && rowServerId == 0)
        return;
    m_pLastRow = &row;
    m_uuidLastRow = row.GetRowUUID();
    m_usLastRowServerId = rowServerId;

    const AD<CUUID>* applicationColumn = row.GetColumnHolder<CUUID>(CJournalRow::eColApplicationID);
    const AD<short>* levelColumn = row.GetColumnHolder<short>(CJournalRow::eColAlertLevel);
    const CUUID* application = applicationColumn ? applicationColumn->Get() : nullptr;
    const short* level = levelColumn ? levelColumn->Get() : nullptr;
    if (server != nullptr && application != nullptr && level != nullptr) {
        m_usServerId = server->m_usServerId;
        m_uuidAlertApplication = *application;
        m_sAlertLevel = *level;
    } else {
        m_usServerId = 0;
        m_uuidAlertApplication = CUUID();
        m_sAlertLevel = 0;
    }

    CWaitCursor wait;
    CRichEditCtrl* boxes[] = {&m_reSubject, &m_reDescription, &m_reDetails};
    for (CRichEditCtrl* box : boxes) {
        SetText(*box, L"");
        if (box->GetSafeHwnd())
            box->SetRedraw(FALSE);
    }

    const AD<CTimeVQZA>* dateColumn = row.GetColumnHolder<CTimeVQZA>(CJournalRow::eColDate);
    std::wstring date;
    if (dateColumn && dateColumn->Get())
        DateTexter().GetText(date, *dateColumn->Get());
    SetText(m_edDate, date);

    const AD<CUUID>* systemColumn = row.GetColumnHolder<CUUID>(CJournalRow::eColSystemID);
    const CUUID* systemId = systemColumn ? systemColumn->Get() : nullptr;
    bool properties = false;
    if (systemId == nullptr) {
        SetText(m_edSystemID, L"");
    } else {
        SetText(m_edSystemID, kez::utils::NarrowToWide(systemId->ToString(CUUID::uuidFmt), true));
        properties = !systemId->IsNull() && m_usServerId != 0 && ExistsObjectOrTask(m_usServerId, *systemId);
    }
    if (m_pbSystemID.GetSafeHwnd())
        m_pbSystemID.EnableWindow(properties ? TRUE : FALSE);

    if (m_usServerId != 0) {
        SetText(m_edServer, server->m_pServerName ? *server->m_pServerName : std::wstring());
        SetText(m_edApplication, TextOrEmpty(CVQZServersData::GetpApplicationName(
                                     m_usServerId, CVRowSysApplicationPrimaryKey(m_uuidAlertApplication))));
        const CVRowSysAlertPrimaryKey key(m_uuidAlertApplication, m_sAlertLevel);
        SetText(m_reSubject, TextOrEmpty(CVQZServersData::GetpAlertSubject(m_usServerId, key)));
        SetText(m_reDescription, TextOrEmpty(CVQZServersData::GetpAlertDescription(m_usServerId, key)));
    } else {
        SetText(m_edServer, L"");
        SetText(m_edApplication, L"");
        SetText(m_reSubject, L"");
        SetText(m_reDescription, L"");
    }

    if (const std::wstring* data = row.GetData())
        SetText(m_reDetails, *data);
    else if (dateColumn != nullptr)
        SetText(m_reDetails, kDetailsNotAvailable);

    for (CRichEditCtrl* box : boxes) {
        if (box->GetSafeHwnd()) {
            box->SetRedraw(TRUE);
            box->Invalidate();
        }
    }
}

void CVJournalViewDetails::OnBnClickedPbSystemID()
{
    std::wstring text;
    if (m_edSystemID.GetSafeHwnd())
        m_edSystemID.GetWindowText(text);
    const CUUID uuid(kez::utils::WideToNarrow(text, true).c_str());
    if (m_usServerId != 0 && ConnectedServer(m_usServerId) != nullptr)
        DisplayPropertiesOfUUID(m_usServerId, uuid);
}
