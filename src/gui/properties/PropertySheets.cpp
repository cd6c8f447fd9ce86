/*
 * Serves the shell's requests for property windows by building a CDlgPropertySheet per request.
 * Installing puts the one static provider in the shell's slot and keeps the previous one until
 * removal.
 */
#include "gui/properties/PropertySheets.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropertyPageMakers.h"

namespace {

CPropertySheets g_sheets;
IPropertySheets* g_replaced = nullptr;
bool g_sheetsInstalled = false;

} // namespace

IPropertySheetWindow* CPropertySheets::NewSheet(CWnd* pParent, const std::wstring& title,
                                                const std::vector<CRowFiles*>& rows, std::uint32_t key)
{
    std::vector<CRow*> list(rows.begin(), rows.end());
    auto* sheet = new CDlgPropertySheet(pParent, title, list, static_cast<int>(key));
    // A sheet that ended up with no rows is deleted here, and the caller gets null instead of a
    // window.
    if (sheet->m_vecRows.empty()) {
        delete sheet;
        return nullptr;
    }
    return &sheet->GetSheetWindow();
}

bool CPropertySheets::DoesAtLeastOneDuplicateExist(const CRowFiles& row)
{
    return kez::properties::DoesAtLeastOneDuplicateExist(row);
}

namespace kez::properties {

void InstallPropertySheets()
{
    // A second install would record g_sheets as its own predecessor, and removal could not bring
    // back the first one.
    if (g_sheetsInstalled)
        return;
    g_replaced = kez::shell::SetPropertySheets(&g_sheets);
    g_sheetsInstalled = true;
}

void RemovePropertySheets()
{
    if (!g_sheetsInstalled)
        return;
    kez::shell::SetPropertySheets(g_replaced);
    g_replaced = nullptr;
    g_sheetsInstalled = false;
}

} // namespace kez::properties
