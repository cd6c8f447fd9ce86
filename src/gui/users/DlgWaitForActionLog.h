#pragma once

// The notice a deletion shows over the users list while it waits for the set-owner action
// log it opened: modeless, centred on the list, with the information icon. The operator
// cannot close it (OK and Cancel do nothing); the list destroys it when the wait ends.

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"

class CDlgWaitForActionLog : public CDialog
{
public:
    static constexpr UINT IDD = 875;
    static constexpr int IDC_ST_ICON = 3584;
    static constexpr int IDC_ST_TEXT = 3587;
    static constexpr const wchar_t* kText =
        L"You need to execute and close the set-owner action-log\nbefore you can continue.";

    // Create (IDD, the same parent) makes the window and shows it.
    explicit CDlgWaitForActionLog(CWnd* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    CStatic& GetTextControl() { return m_stText; }
    CStatic& GetIconControl() { return m_stIcon; }

private:
    CWnd* m_pParent = nullptr;
    CStatic m_stIcon;
    CStatic m_stText;
};
