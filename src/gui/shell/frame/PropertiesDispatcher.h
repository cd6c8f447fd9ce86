#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "gui/shell/seams/PropertySheetsSeam.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRowFiles;
class CWnd;

// What the dispatcher asks about the server of a selection.
class IPropertiesServerInfo
{
public:
    virtual ~IPropertiesServerInfo() = default;
    // False when no logged-in server has the id.
    virtual bool IsServerAvailable(unsigned short serverId) = 0;
    virtual std::wstring GetDisplayName(unsigned short serverId) = 0;
    // The logged-in user belongs to the administrators group.
    virtual bool IsUserAdministrator(unsigned short serverId) = 0;
    virtual bool SupportsServerChecksum(unsigned short serverId) = 0;
};

// Answers from the registry of logged-in servers.
class CPropertiesServerInfo : public IPropertiesServerInfo
{
public:
    bool IsServerAvailable(unsigned short serverId) override;
    std::wstring GetDisplayName(unsigned short serverId) override;
    bool IsUserAdministrator(unsigned short serverId) override;
    bool SupportsServerChecksum(unsigned short serverId) override;
};

namespace kez::shell {

// The UUID of a row that stands for its server itself.
const CUUID& ServerObjectUUID();

// The pages of a sheet for the rows, in order (the rows are one server's, the first is
// not null). duplicateExists is asked only for a single file.
std::vector<EPropertyPage> PropertyPagesFor(const std::vector<CRowFiles*>& rows, bool administrator,
                                            bool supportsChecksum, bool (*duplicateExists)(const CRowFiles&, void*),
                                            void* context);

} // namespace kez::shell

// Opens the property sheets of every "Properties" command: title and pages from the
// selection, the sheet modeless and placed below and right of the newest open one, and
// keeps the table of open sheets. UI thread only. The main frame holds one.
class CPropertiesDispatcher
{
public:
    // info, when given, is not owned and must outlive the dispatcher.
    explicit CPropertiesDispatcher(IPropertiesServerInfo* info = nullptr);
    CPropertiesDispatcher(const CPropertiesDispatcher&) = delete;
    CPropertiesDispatcher& operator=(const CPropertiesDispatcher&) = delete;

    // The sheet opened, or null: an empty selection, no sheets at all (with the box saying
    // so), a vanished server (with its box), no sheet made, or a sheet its pages vetoed. pMainFrame centres the first
    // sheet.
    IPropertySheetWindow* ShowPropertiesOfSelection(CWnd* pParent, const std::vector<CRowFiles*>& rows,
                                                    CWnd* pMainFrame);
    IPropertySheetWindow* ShowPropertiesOfRow(CWnd* pParent, CRowFiles* pRow, CWnd* pMainFrame);
    IPropertySheetWindow* ShowProperties(CWnd* pParent, const CUUID& uuid, const std::wstring& name,
                                         unsigned short type, unsigned short serverId, std::uint64_t sizeAndType,
                                         CWnd* pMainFrame);
    // Nothing for a key not in the table.
    void ForgetPropertySheet(std::uint32_t key);
    // Tells every open sheet whose window exists that the server logged in or goes.
    void AttachServerToPropertySheets(unsigned short serverId);
    void DetachServerFromPropertySheets(unsigned short serverId);

    const std::map<std::uint32_t, IPropertySheetWindow*>& GetOpenSheets() const { return m_sheets; }

private:
    void PlaceSheet(IPropertySheetWindow& sheet, CWnd* pMainFrame) const;

    IPropertiesServerInfo* m_pInfo;
    CPropertiesServerInfo m_defaultInfo;
    // Forgets the sheets whose window is gone without their ForgetPropertySheet (a sheet that
    // reached another main frame, or none): their objects are freed, only the handle is asked.
    void PruneClosedSheets();

    std::map<std::uint32_t, IPropertySheetWindow*> m_sheets;
    // The window of each sheet when it was placed; a handle is never reused.
    std::map<std::uint32_t, HWND> m_sheetWindows;
    // Sheets opened so far.
    std::uint32_t m_uiCounter = 0;
};
