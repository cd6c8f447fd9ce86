#pragma once

#include "gui/platform/ui/ScrollView.h"

#include <vector>

// A scroll view that holds controls, as a dialog does, without a template: whoever makes
// it creates its controls as its children. Its total size is the size it was created
// with (the form's design size) until SetScrollSizes says otherwise, so a window smaller
// than the form scrolls. The background is the dialog colour. At its initial update the
// form fits its labels to their texts as a dialog does, and grows wider (its total size)
// where a drop-down list or read-only field at its edge shows its text cut.
class CFormView : public CScrollView
{
public:
    explicit CFormView(UINT nIDTemplate = 0) : m_nIDHelp(nIDTemplate) {}

    UINT GetTemplateId() const { return m_nIDHelp; }

    void OnInitialUpdate() override;

    // Fits the controls to their texts as OnInitialUpdate does; answers those that changed.
    std::vector<CWnd*> FitControlsToText();

protected:
    // The controls FitControlsToText moved or sized.
    virtual void OnControlsFitted(const std::vector<CWnd*>& controls) { (void)controls; }
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDHelp;
};
