#pragma once

#include "gui/shell/seams/PropertySheetsSeam.h"

// The property sheets of the console: each a CDlgPropertySheet over clones of the rows,
// with the pages the dispatcher asks for.
class CPropertySheets : public IPropertySheets
{
public:
    IPropertySheetWindow* NewSheet(CWnd* pParent, const std::wstring& title, const std::vector<CRowFiles*>& rows,
                                   std::uint32_t key) override;
    bool DoesAtLeastOneDuplicateExist(const CRowFiles& row) override;
};

namespace kez::properties {

// Installs the sheets as the shell's property sheets; Remove puts back the one replaced.
void InstallPropertySheets();
void RemovePropertySheets();

} // namespace kez::properties
