#pragma once

class CDlgPropertyPageBase;
class CDlgPropertySheet;
class CRowFiles;

// The makers of the sheet's pages, one per page, each beside its page. A maker answers a new
// page for the sheet (owned by the caller until added), or null when the page cannot be
// made; the page is then left out.
namespace kez::properties {

CDlgPropertyPageBase* NewPropPageGeneral(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageKeywords(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageRefsAndLinks(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageDuplicates(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageTotalFileSize(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageContent(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageHistory(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageAvailability(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageAssignedAddOns(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageServerGeneral(CDlgPropertySheet* pSheet);
CDlgPropertyPageBase* NewPropPageServerChecksum(CDlgPropertySheet* pSheet);

// Whether the file has at least one duplicate (same checksum and type) on its server; the
// dispatcher offers the Duplicates page only then.
bool DoesAtLeastOneDuplicateExist(const CRowFiles& row);

} // namespace kez::properties
