#pragma once

#include "gui/platform/ui/ScrollView.h"

// A scroll view that holds controls, as a dialog does, without a template: whoever makes
// it creates its controls as its children. Its total size is the size it was created
// with (the form's design size) until SetScrollSizes says otherwise, so a window smaller
// than the form scrolls. The background is the dialog colour.
class CFormView : public CScrollView
{
public:
    explicit CFormView(UINT nIDTemplate = 0) : m_nIDHelp(nIDTemplate) {}

    UINT GetTemplateId() const { return m_nIDHelp; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDHelp;
};
