#pragma once

#include "gui/platform/ui/DockablePane.h"

class CDialog;

// A dockable pane whose inner window is a dialog made from a template; the dialog's
// commands reach the frame that owns the pane.
class CPaneDialog : public CDockablePane
{
    DECLARE_SERIAL(CPaneDialog)

public:
    CPaneDialog();
    ~CPaneDialog() override;

    virtual BOOL Create(LPCWSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate, UINT nStyle,
                        UINT nID, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
    using CDockablePane::Create;

    // The dialog inside the pane; null before creation or when the template was missing.
    CDialog* GetDialog() const { return m_pDialog; }
    UINT GetTemplateId() const { return m_nIDTemplate; }

protected:
    LPCWSTR GetDefaultClassName() const override { return L"PaneDialog"; }
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

protected:
    // The template the pane is being created with; 0 outside Create.
    UINT m_nIDTemplate = 0;
    CDialog* m_pDialog = nullptr;
};
