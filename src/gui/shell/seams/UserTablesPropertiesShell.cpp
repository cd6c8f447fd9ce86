/*
 * Passes each request for a property sheet to the handler stored for it, or shows an information
 * box when there is none. The two handlers are independent, so one kind of sheet can open while
 * the other is still reported as unavailable.
 */
#include "gui/shell/seams/UserTablesPropertiesShell.h"

#include "base/platform/win/MessageBox.h"

namespace kez::shell {

namespace {

constexpr wchar_t kPropertiesNotShown[] = L"Sorry,\nthe properties cannot be shown in this version.";

} // namespace

void CUserTablesPropertiesShell::ShowProperties(CWnd* parent, unsigned short serverId, const CUUID& uuid,
                                                std::uint16_t type, std::uint64_t size, const std::wstring& name)
{
    // Calling an empty std::function would throw, hence the test.
    if (m_properties)
        m_properties(parent, serverId, uuid, type, size, name);
    else
        ::AfxMessageBox(kPropertiesNotShown, MB_OK | MB_ICONINFORMATION);
}

void CUserTablesPropertiesShell::DisplayDeployTask(CWnd* parent, const CKezDbServerBase& server, const CUUID& task)
{
    if (m_deployTask)
        m_deployTask(parent, server, task);
    else
        ::AfxMessageBox(kPropertiesNotShown, MB_OK | MB_ICONINFORMATION);
}

} // namespace kez::shell
