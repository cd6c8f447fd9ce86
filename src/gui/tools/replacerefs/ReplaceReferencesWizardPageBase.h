#pragma once

#include "gui/platform/ui/PropertyPage.h"

class CReplaceReferencesWizardSheet;

// A page of the replace-references wizard: it reaches the wizard through its parent window.
class CReplaceReferencesWizardPageBase : public CPropertyPage
{
public:
    using CPropertyPage::CPropertyPage;

    // The wizard the page's window belongs to; null, reported as a failed assertion, when
    // the page's parent is no such wizard.
    CReplaceReferencesWizardSheet* GetSheet() const;
};
