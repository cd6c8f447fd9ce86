/*
 * Opens property sheets for rows of files, folders, projects or servers, and keeps track of the
 * open ones. A request passes through ShowPropertiesOfSelection, which checks the server, asks the
 * installed IPropertySheets for a sheet, adds the pages PropertyPagesFor chooses, then creates,
 * places and records it. Two maps share one key: m_sheets holds the sheet, m_sheetWindows its
 * window handle, by which closed sheets are recognised later. Closed entries have to be pruned
 * before the maps are used to number, place or notify sheets.
 */
#include "gui/shell/frame/PropertiesDispatcher.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/NotAvailable.h"

#include <QApplication>
#include <QStyle>

#include <memory>

namespace {

// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP, not visible.
constexpr DWORD kSheetStyle = 0x80C82080;
constexpr int kAdministratorsGroup = 1;
constexpr int kSmCyCaption = 4;
constexpr int kSmCySizeFrame = 33;

// The step between stacked sheets: a caption and a sizing frame.
int SheetOffset()
{
    int offset = GetSystemMetrics(kSmCyCaption) + GetSystemMetrics(kSmCySizeFrame);
    // Metrics that add up to nothing are replaced by the Qt style's own sizes, and 24 is the last
    // resort, so the step is always positive and stacked sheets never cover each other exactly.
    if (offset <= 0) {
        if (QStyle* style = QApplication::style())
            offset = style->pixelMetric(QStyle::PM_TitleBarHeight) + style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    }
    return offset > 0 ? offset : 24;
}

// Stands in while no implementation is installed, so callers of GetPropertySheets need no null
// check.
class CNoPropertySheets : public IPropertySheets
{
public:
    bool IsAvailable() override { return false; }
    IPropertySheetWindow* NewSheet(CWnd*, const std::wstring&, const std::vector<CRowFiles*>&, std::uint32_t) override
    {
        return nullptr;
    }
    bool DoesAtLeastOneDuplicateExist(const CRowFiles&) override { return false; }
};

CNoPropertySheets g_noSheets;
IPropertySheets* g_sheets = nullptr;

CKezDbServer* FindServer(unsigned short serverId)
{
    // Server ids run from 1 to 254; any other value is answered with null before the server list
    // is consulted.
    if (serverId < 1 || serverId > 254)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(serverId) : nullptr;
}

bool IsFolderOrProject(const CRowFiles& row)
{
    return row.GetType() == CRowFiles::kTypeFolder || row.GetType() == CRowFiles::kTypeProject;
}

// Adapts the installed sheets to the plain function pointer PropertyPagesFor takes. The context is
// unused because the sheets are reached globally.
bool AskSheets(const CRowFiles& row, void*)
{
    return kez::shell::GetPropertySheets().DoesAtLeastOneDuplicateExist(row);
}

} // namespace

namespace kez::shell {

// Returns the previous pointer so that a caller can put it back; passing null returns to
// g_noSheets.
IPropertySheets* SetPropertySheets(IPropertySheets* p)
{
    IPropertySheets* previous = g_sheets;
    g_sheets = p;
    return previous;
}

IPropertySheets& GetPropertySheets()
{
    return g_sheets ? *g_sheets : g_noSheets;
}

const CUUID& ServerObjectUUID()
{
    static const CUUID uuid(0xEEEEEEEEu, 0xEEEE, 0xEEEE, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    return uuid;
}

// Decides the pages without touching a server or a window: all it needs comes in as arguments. The
// order of the result is the order in which the dispatcher adds the pages. A lone file gets up to
// nine pages, a lone folder or project gets eGeneral and eAssignedAddOns.
std::vector<EPropertyPage> PropertyPagesFor(const std::vector<CRowFiles*>& rows, bool administrator,
                                            bool supportsChecksum, bool (*duplicateExists)(const CRowFiles&, void*),
                                            void* context)
{
    std::vector<EPropertyPage> pages;
    if (rows.empty() || !rows.front())
        return pages;
    const CRowFiles& first = *rows.front();
    // Only the first row is tested, and a server ends the choice here, even when more rows follow.
    if (first.GetUUID() == ServerObjectUUID()) {
        pages.push_back(EPropertyPage::eServerGeneral);
        if (administrator && supportsChecksum)
            pages.push_back(EPropertyPage::eServerChecksum);
        return pages;
    }
    pages.push_back(EPropertyPage::eGeneral);
    // Several rows share nothing but the general page.
    if (rows.size() != 1)
        return pages;
    if (!IsFolderOrProject(first)) {
        pages.push_back(EPropertyPage::eKeywords);
        pages.push_back(EPropertyPage::eRefsAndLinks);
        // The query runs only for a single row that is neither folder nor project; a null callback
        // simply leaves the page out.
        if (duplicateExists && duplicateExists(first, context))
            pages.push_back(EPropertyPage::eDuplicates);
        pages.push_back(EPropertyPage::eTotalFileSize);
        pages.push_back(EPropertyPage::eContent);
        pages.push_back(EPropertyPage::eHistory);
        pages.push_back(EPropertyPage::eAvailability);
    }
    pages.push_back(EPropertyPage::eAssignedAddOns);
    return pages;
}

} // namespace kez::shell

bool CPropertiesServerInfo::IsServerAvailable(unsigned short serverId)
{
    return FindServer(serverId) != nullptr;
}

std::wstring CPropertiesServerInfo::GetDisplayName(unsigned short serverId)
{
    CKezDbServer* server = FindServer(serverId);
    return server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
}

bool CPropertiesServerInfo::IsUserAdministrator(unsigned short serverId)
{
    CKezDbServer* server = FindServer(serverId);
    return server && server->GetUser().GetGroupID() == kAdministratorsGroup;
}

bool CPropertiesServerInfo::SupportsServerChecksum(unsigned short serverId)
{
    CKezDbServer* server = FindServer(serverId);
    return server && server->Supports(CVDBConstants::eFeatureServerChecksum);
}

// A null info selects the built-in implementation, so the methods below use m_pInfo without
// testing it.
CPropertiesDispatcher::CPropertiesDispatcher(IPropertiesServerInfo* info) : m_pInfo(info ? info : &m_defaultInfo) {}

IPropertySheetWindow*
CPropertiesDispatcher::ShowPropertiesOfSelection(CWnd* pParent, const std::vector<CRowFiles*>& rows, CWnd* pMainFrame)
{
    if (rows.empty() || !rows.front())
        return nullptr;
    IPropertySheets& sheets = kez::shell::GetPropertySheets();
    // Tested before the server, so a build without sheets reports that instead of a missing
    // server.
    if (!sheets.IsAvailable()) {
        kez::shell::ReportNotAvailable(L"Properties");
        return nullptr;
    }
    const CRowFiles& first = *rows.front();
    const unsigned short serverId = first.GetServerIndex();
    const bool isServer = first.GetUUID() == kez::shell::ServerObjectUUID();
    const std::wstring& name = first.GetName().GetText();
    if (serverId < 1 || serverId > 254 || !m_pInfo->IsServerAvailable(serverId)) {
        const std::wstring text = isServer
                                      ? L"Sorry,\nthe server '" + name +
                                            L"' is not available anymore.\nThe properties for it cannot be displayed."
                                      : L"Sorry,\nthe server is not available anymore.\nThe properties for '" + name +
                                            L"' cannot be displayed.";
        AfxMessageBox(text.c_str(), MB_OK);
        return nullptr;
    }

    const std::wstring displayName = m_pInfo->GetDisplayName(serverId);
    std::wstring title;
    if (isServer)
        title = L"Properties for server '" + displayName + L"'";
    else if (rows.size() > 1)
        title = L"Properties for multiple objects on server '" + displayName + L"'";
    else
        title = L"Properties for '" + name + L"' on server '" + displayName + L"'";

    // Must precede the key: a closed sheet still in the map would raise the next number and serve
    // as the anchor for placement.
    PruneClosedSheets();
    // One above the highest open key, so open sheets 1 and 3 give 4. A number can come back: if 3
    // has closed, the next sheet is 2.
    const std::uint32_t key = m_sheets.empty() ? 1 : m_sheets.rbegin()->first + 1;
    IPropertySheetWindow* sheet = sheets.NewSheet(pParent, title, rows, key);
    if (!sheet)
        return nullptr;

    // Rights matter for server pages alone, so other rows skip the lookup, and the checksum
    // feature is asked about for administrators only.
    const bool administrator = isServer && m_pInfo->IsUserAdministrator(serverId);
    const bool checksum = administrator && m_pInfo->SupportsServerChecksum(serverId);
    for (EPropertyPage page : kez::shell::PropertyPagesFor(rows, administrator, checksum, &AskSheets, nullptr))
        sheet->AddPage(page);

    // A sheet that fails or vetoes its display is ended before it enters the maps, so its key
    // remains free.
    if (!sheet->Create(pParent, kSheetStyle) || sheet->IsShowVetoed()) {
        sheet->EndDialog(IDCANCEL);
        return nullptr;
    }
    // Has to run before the sheet is recorded, because PlaceSheet takes the last entry of m_sheets
    // as the newest other sheet; recorded first, it would be offset from itself.
    PlaceSheet(*sheet, pMainFrame);
    m_sheets[key] = sheet;
    if (CWnd* pWnd = sheet->GetWnd())
        m_sheetWindows[key] = pWnd->GetSafeHwnd();
    ++m_uiCounter;
    return sheet;
}

IPropertySheetWindow* CPropertiesDispatcher::ShowPropertiesOfRow(CWnd* pParent, CRowFiles* pRow, CWnd* pMainFrame)
{
    return ShowPropertiesOfSelection(pParent, std::vector<CRowFiles*>{pRow}, pMainFrame);
}

// Wraps loose values in a row so that callers without a CRowFiles take the same path as a
// selection.
IPropertySheetWindow* CPropertiesDispatcher::ShowProperties(CWnd* pParent, const CUUID& uuid, const std::wstring& name,
                                                            unsigned short type, unsigned short serverId,
                                                            std::uint64_t sizeAndType, CWnd* pMainFrame)
{
    CRowFiles row(serverId, uuid, name, type, sizeAndType, false);
    return ShowPropertiesOfRow(pParent, &row, pMainFrame);
}

void CPropertiesDispatcher::ForgetPropertySheet(std::uint32_t key)
{
    m_sheets.erase(key);
    m_sheetWindows.erase(key);
}

// Finds closed sheets by their stored handle and never dereferences the sheet pointer, which may
// no longer be valid. Entries without a recorded handle are left to ForgetPropertySheet.
void CPropertiesDispatcher::PruneClosedSheets()
{
    for (auto it = m_sheetWindows.begin(); it != m_sheetWindows.end();) {
        if (it->second && !::IsWindow(it->second)) {
            m_sheets.erase(it->first);
            it = m_sheetWindows.erase(it);
        } else {
            ++it;
        }
    }
}

// Prunes first so that GetWnd is not called on sheets whose windows are known to be gone; those
// without a live window are passed over.
void CPropertiesDispatcher::AttachServerToPropertySheets(unsigned short serverId)
{
    PruneClosedSheets();
    // A sheet may close while it is told; walk a copy.
    const auto sheets = m_sheets;
    for (const auto& [key, sheet] : sheets) {
        CWnd* pWnd = sheet->GetWnd();
        if (pWnd && pWnd->GetSafeHwnd())
            sheet->AttachServer(serverId);
    }
}

void CPropertiesDispatcher::DetachServerFromPropertySheets(unsigned short serverId)
{
    PruneClosedSheets();
    // Copied for the same reason as when attaching: a sheet that closes now may erase its entry.
    const auto sheets = m_sheets;
    for (const auto& [key, sheet] : sheets) {
        CWnd* pWnd = sheet->GetWnd();
        if (pWnd && pWnd->GetSafeHwnd())
            sheet->DetachServer(serverId);
    }
}

// Stacks the sheet one step below and to the right of the newest open one, or centres it on the
// main frame if there is none, and makes it visible, since kSheetStyle does not.
void CPropertiesDispatcher::PlaceSheet(IPropertySheetWindow& sheet, CWnd* pMainFrame) const
{
    CWnd* pWnd = sheet.GetWnd();
    if (!pWnd)
        return;
    RECT own{};
    pWnd->GetWindowRect(&own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    CWnd* pNewest = m_sheets.empty() ? nullptr : m_sheets.rbegin()->second->GetWnd();
    if (pNewest && pNewest->GetSafeHwnd()) {
        RECT newest{};
        pNewest->GetWindowRect(&newest);
        const int offset = SheetOffset();
        pWnd->SetWindowPos(nullptr, newest.left + offset, newest.top + offset, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        return;
    }
    // Starting from the sheet's own size makes both differences zero without a main frame, which
    // puts it at 0,0. With a frame from 100 to 1300 and a width of 400, x is 100 + (1200 - 400) /
    // 2 = 500.
    RECT centre{0, 0, width, height};
    if (pMainFrame && pMainFrame->GetSafeHwnd())
        pMainFrame->GetWindowRect(&centre);
    const int x = centre.left + ((centre.right - centre.left) - width) / 2;
    const int y = centre.top + ((centre.bottom - centre.top) - height) / 2;
    pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}
