/*
 * Finds the wizard a page belongs to by trying the window's parent first and the property page's
 * own sheet second; if both casts fail, null is returned after the report.
 */
#include "gui/tools/replacerefs/ReplaceReferencesWizardPageBase.h"

#include "base/utilities/KezDebug.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"

CReplaceReferencesWizardSheet* CReplaceReferencesWizardPageBase::GetSheet() const
{
    auto* sheet = dynamic_cast<CReplaceReferencesWizardSheet*>(GetParent());
    if (!sheet)
        sheet = dynamic_cast<CReplaceReferencesWizardSheet*>(CPropertyPage::GetSheet());
    if (!sheet)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the page has no replace-references wizard", true);
    return sheet;
}
