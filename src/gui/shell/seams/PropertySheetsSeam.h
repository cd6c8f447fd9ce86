#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CRowFiles;
class CWnd;

// The pages the properties dispatcher puts into a sheet.
enum class EPropertyPage
{
    eServerGeneral,
    eServerChecksum,
    eGeneral,
    eKeywords,
    eRefsAndLinks,
    eDuplicates,
    eTotalFileSize,
    eContent,
    eHistory,
    eAvailability,
    eAssignedAddOns,
};

// One modeless property sheet as the dispatcher drives it. The sheet frees itself: when
// its window is destroyed, or when it is ended before it has one. When its window is
// destroyed it hands its key to CMainFrame::ForgetPropertySheet.
class IPropertySheetWindow
{
public:
    virtual ~IPropertySheetWindow() = default;

    // False when the page could not be made; the page is then left out.
    virtual bool AddPage(EPropertyPage page) = 0;
    // Creates the window modeless as a child of the parent, not yet visible.
    virtual bool Create(CWnd* pParent, DWORD dwStyle) = 0;
    // Whether a page flagged during creation that the sheet cannot be shown.
    virtual bool IsShowVetoed() const = 0;
    // Ends the sheet with the result and frees it.
    virtual void EndDialog(int nResult) = 0;
    // The sheet's window, once created.
    virtual CWnd* GetWnd() = 0;
    // A server logged in, or goes; only a sheet of that server's own pages acts on it.
    virtual void AttachServer(unsigned short serverId) { (void)serverId; }
    virtual void DetachServer(unsigned short serverId) { (void)serverId; }
};

// The property sheets and pages of the objects on a server; filled by the properties
// window. Until it is installed no sheet is available.
class IPropertySheets
{
public:
    virtual ~IPropertySheets() = default;

    // Whether sheets can be made at all; the default's answer is no.
    virtual bool IsAvailable() { return true; }
    // A new sheet for the rows (not owned by it) under the key, or null when none can be
    // made.
    virtual IPropertySheetWindow* NewSheet(CWnd* pParent, const std::wstring& title,
                                           const std::vector<CRowFiles*>& rows, std::uint32_t key) = 0;
    // Whether the object has a duplicate on its server.
    virtual bool DoesAtLeastOneDuplicateExist(const CRowFiles& row) = 0;
};

namespace kez::shell {

// p is not owned and must outlive every use; null installs the default again. Answers
// the one replaced.
IPropertySheets* SetPropertySheets(IPropertySheets* p);
// Never null: the default is not available, makes no sheet and knows of no duplicate.
IPropertySheets& GetPropertySheets();

} // namespace kez::shell
