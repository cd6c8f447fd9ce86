#include "gui/preferences/PropSheetOptions.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/MessageBox.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/WindowPlace.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/DeployAgentRows.h"
#include "gui/preferences/LoginDialogServers.h"
#include "gui/preferences/OptionsPageHelpers.h"
#include "gui/preferences/PropPageOptionsAgentsDeploy.h"
#include "gui/preferences/PropPageOptionsArchivesExport.h"
#include "gui/preferences/PropPageOptionsArchivesGeneral.h"
#include "gui/preferences/PropPageOptionsArchivesImport.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropPageOptionsGeneralDDC.h"
#include "gui/preferences/PropPageOptionsGeneralLogin.h"
#include "gui/preferences/PropPageOptionsGeneralLook.h"
#include "gui/preferences/PropPageOptionsGeneralStartup.h"
#include "gui/preferences/PropPageOptionsGeneralTimeouts.h"
#include "gui/preferences/PropPageOptionsImportGeneral.h"
#include "gui/preferences/PropPageOptionsKez.h"
#include "gui/preferences/PropPageOptionsLoginProfiles.h"
#include "gui/preferences/PropPageOptionsMonitorWarnings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

template <class Page> CPropPageOptionsBase* MakePage()
{
    return new Page;
}

// The pages in index order; an index without an entry has no page.
constexpr CPropSheetOptions::SPageEntry kPageTable[] = {
    {CPropSheetOptions::ePageGeneralLogin, &MakePage<CPropPageOptionsGeneralLogin>},
    {CPropSheetOptions::ePageLoginProfiles, &MakePage<CPropPageOptionsLoginProfiles>},
    {CPropSheetOptions::ePageGeneralTimeouts, &MakePage<CPropPageOptionsGeneralTimeouts>},
    {CPropSheetOptions::ePageGeneralDDC, &MakePage<CPropPageOptionsGeneralDDC>},
    {CPropSheetOptions::ePageGeneralStartup, &MakePage<CPropPageOptionsGeneralStartup>},
    {CPropSheetOptions::ePageGeneralLook, &MakePage<CPropPageOptionsGeneralLook>},
    {CPropSheetOptions::ePageImportGeneral, &MakePage<CPropPageOptionsImportGeneral>},
    {CPropSheetOptions::ePageKez, &MakePage<CPropPageOptionsKez>},
    {CPropSheetOptions::ePageMonitorWarnings, &MakePage<CPropPageOptionsMonitorWarnings>},
    {CPropSheetOptions::ePageAgentsDeploy, &MakePage<CPropPageOptionsAgentsDeploy>},
    {CPropSheetOptions::ePageArchivesGeneral, &MakePage<CPropPageOptionsArchivesGeneral>},
    {CPropSheetOptions::ePageArchivesImport, &MakePage<CPropPageOptionsArchivesImport>},
    {CPropSheetOptions::ePageArchivesExport, &MakePage<CPropPageOptionsArchivesExport>},
};

// Window styles of the sheet's template.
constexpr DWORD kDsModalFrame = 0x80;
constexpr DWORD kDsContextHelp = 0x2000;

} // namespace

const unsigned CPropSheetOptions::kWindowId = IDW_MANAGED_PREFERENCES;

BEGIN_MESSAGE_MAP(CPropSheetOptions, CVPropSheetBase)
ON_WM_CLOSE()
ON_COMMAND(ID_APPLY_NOW, &CPropSheetOptions::OnApplyNow)
END_MESSAGE_MAP()

namespace {

std::span<const CPropSheetOptions::SPageEntry> g_pageTable = kPageTable;

} // namespace

std::span<const CPropSheetOptions::SPageEntry> CPropSheetOptions::GetPageTable()
{
    return g_pageTable;
}

std::span<const CPropSheetOptions::SPageEntry> CPropSheetOptions::SetPageTable(std::span<const SPageEntry> table)
{
    const std::span<const SPageEntry> previous = g_pageTable;
    g_pageTable = table.empty() ? std::span<const SPageEntry>(kPageTable) : table;
    return previous;
}

CPropSheetOptions::CPropSheetOptions(CWnd* pParent, int page)
    : CVPropSheetBase(L"Preferences", pParent, 0, /*bWizard=*/false, /*bTree=*/true, /*bResizable=*/false,
                      /*bViewOnly=*/false, /*bKeepButtons=*/false, 0),
      IVWindowManaged(&kWindowId, &m_hWnd), m_pAutoLoginServers(std::make_unique<CAutoLoginServers>())
{
    // An editing sheet: OK, Cancel and Apply.
    m_psh.dwFlags &= ~PSH_NOAPPLYNOW;
    SetTreeWidth(kTreeWidth);
    for (const SPageEntry& entry : GetPageTable()) {
        if (entry.index < 0 || entry.index >= ePageCount || !entry.create || m_pages[entry.index])
            continue;
        if (CPropPageOptionsBase* created = entry.create()) {
            m_pages[entry.index] = created;
            AddPage(created);
        }
    }
    const int start = page >= 0 && page < ePageCount ? GetPageIndex(m_pages[page]) : -1;
    SetActivePage(start >= 0 ? start : 0);
}

CPropSheetOptions::~CPropSheetOptions()
{
    ClearDeployAgentRows();
}

CPropSheetOptions* CPropSheetOptions::Display(CWnd* pParent, int page)
{
    if (CVWindowsManager::FindManagedWindow(&kWindowId)) {
        auto* open = dynamic_cast<CPropSheetOptions*>(CVWindowsManager::GetManagedWnd(&kWindowId));
        if (open) {
            open->SelectOptionsPage(page);
            CVWindowsManager::ActivateManagedWindow(&kWindowId);
        }
        return open;
    }
    auto* sheet = new CPropSheetOptions(pParent, page);
    if (sheet->GetPageCount() > 0 &&
        sheet->Create(pParent, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | kDsModalFrame | kDsContextHelp, 0))
        return sheet;
    // Not made: the sheet and its pages go, nothing is shown.
    std::vector<CPropertyPage*> pages;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        pages.push_back(sheet->GetPage(i));
    for (CPropertyPage* created : pages)
        delete created;
    delete sheet;
    return nullptr;
}

CPropPageOptionsBase* CPropSheetOptions::GetOptionsPage(int index) const
{
    return index >= 0 && index < ePageCount ? m_pages[index] : nullptr;
}

bool CPropSheetOptions::SelectOptionsPage(int index)
{
    const int page = GetPageIndex(GetOptionsPage(index));
    return page >= 0 && SetActivePage(page) != FALSE;
}

BOOL CPropSheetOptions::OnInitDialog()
{
    const BOOL result = CVPropSheetBase::OnInitDialog();
    // The main window's icons, when there is an application to have them.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (QWidget* widget = GetWidget()) {
        widget->resize(widget->width() + kExtraWidth, widget->height() + kExtraHeight);
        QRect area;
        if (CWnd* parent = GetParent(); parent && parent->GetWidget())
            area = parent->GetWidget()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid()) {
            QRect frame = widget->frameGeometry();
            frame.moveCenter(area.center());
            widget->move(frame.topLeft());
        }
    }
    // Where and as large as it was left, once it has been closed.
    kez::controls::KeepWindowPlace(*this, GetWindowStateKey());
    return result;
}

bool CPropSheetOptions::ValidatePages()
{
    for (CPropPageOptionsBase* page : m_pages) {
        if (page && !page->OnValidate())
            return false;
    }
    return true;
}

bool CPropSheetOptions::ApplyPages()
{
    for (CPropPageOptionsBase* page : m_pages) {
        if (!page)
            continue;
        if (!page->OnApply())
            return false;
        page->SetModified(FALSE);
    }
    return true;
}

void CPropSheetOptions::OnOK()
{
    if (ValidatePages() && ApplyPages())
        CVPropSheetBase::OnOK();
}

void CPropSheetOptions::OnApplyNow()
{
    if (ValidatePages())
        ApplyPages();
}

void CPropSheetOptions::OnClose()
{
    if (IsButtonEnabled(ID_APPLY_NOW)) {
        const int answer =
            AfxMessageBox(L"You have done modifications to the preferences.\nDo you want to discard them?",
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST);
        if (answer != IDYES) {
            if (QWidget* widget = GetWidget()) {
                widget->activateWindow();
                widget->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
    CVPropSheetBase::OnClose();
}

void CPropSheetOptions::PostNcDestroy()
{
    ClearDeployAgentRows();
    m_pages.fill(nullptr);
    CVPropSheetBase::PostNcDestroy();
}

void CPropSheetOptions::LoadAutoLoginServers()
{
    if (m_bServersSetByPage)
        return;
    if (CAutoLoginServers* servers = kez::preferences::GetLoginDialogServers()) {
        CWaitCursor wait;
        *m_pAutoLoginServers = *servers;
    }
}

void CPropSheetOptions::SetAutoLoginServers(CVListCtrl& list)
{
    m_bServersSetByPage = true;
    {
        CWaitCursor wait;
        *m_pAutoLoginServers = CAutoLoginServers(list);
    }
    if (CPropPageOptionsBase* profiles = GetOptionsPage(ePageLoginProfiles))
        profiles->OnAutoLoginServersChanged();
}

void CPropSheetOptions::LoadDeployAgents()
{
    if (m_bAgentsLoaded)
        return;
    const std::vector<CVAgent> agents = CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecAgents;
    SetDeployAgents(agents, true);
}

void CPropSheetOptions::SetDeployAgents(const std::vector<CVAgent>& agents, bool check)
{
    CWaitCursor wait;
    m_bAgentsLoaded = true;
    if (!check)
        MarkDeployAgentsStale();
    ClearDeployAgentRows();
    kez::preferences::IDeployAgentRows* rows = kez::preferences::GetDeployAgentRows();
    if (!rows)
        return;
    if (check)
        rows->BeginChecks();
    for (const CVAgent& agent : agents) {
        CVAgent shown = agent;
        bool notAnswering = false;
        if (check) {
            std::wstring name;
            notAnswering = !rows->CheckAgent(agent, name);
            shown.m_strName = name;
        } else {
            notAnswering = agent.m_strName == kNotAnswering;
        }
        if (std::unique_ptr<CRowForVListCtrl> row = rows->CreateRow(shown, notAnswering))
            m_deployAgentRows.push_back(std::move(row));
    }
    if (check)
        rows->EndChecks();
}

CRowForVListCtrl* CPropSheetOptions::AddDeployAgent(const CVAgent& agent)
{
    kez::preferences::IDeployAgentRows* rows = kez::preferences::GetDeployAgentRows();
    std::unique_ptr<CRowForVListCtrl> row = rows ? rows->CreateRow(agent, agent.m_strName == kNotAnswering) : nullptr;
    CRowForVListCtrl* added = row.get();
    if (row)
        m_deployAgentRows.push_back(std::move(row));
    MarkDeployAgentsStale();
    return added;
}

std::vector<CRowForVListCtrl*> CPropSheetOptions::GetDeployAgentRows() const
{
    std::vector<CRowForVListCtrl*> rows;
    rows.reserve(m_deployAgentRows.size());
    for (const auto& row : m_deployAgentRows)
        rows.push_back(row.get());
    return rows;
}

CPropPageOptionsLoginProfiles* CPropSheetOptions::GetLoginProfilesPage() const
{
    return dynamic_cast<CPropPageOptionsLoginProfiles*>(GetOptionsPage(ePageLoginProfiles));
}

bool CPropSheetOptions::GetLoginProfiles(COptionsLoginProfiles** ppProfiles)
{
    CPropPageOptionsBase* page = GetOptionsPage(ePageLoginProfiles);
    COptionsLoginProfiles* profiles = page ? page->GetWorkingLoginProfiles() : nullptr;
    if (ppProfiles)
        *ppProfiles = profiles;
    return profiles != nullptr;
}

void CPropSheetOptions::ClearDeployAgentRows()
{
    m_deployAgentRows.clear();
}

void CPropSheetOptions::MarkDeployAgentsStale()
{
    if (CPropPageOptionsBase* profiles = GetOptionsPage(ePageLoginProfiles))
        profiles->OnDeployAgentsChanged();
}
