#pragma once

#include "base/abstractdata/RowDbUser.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <string>
#include <vector>

// "Choose user...": the user who takes over the objects of a user to be deleted. Modal; the
// candidates are preselected with the Administrator. After DoModal the opener reads
// m_nChosenUserId (-1: OK without a choice, -2: cancelled) and m_bUseForAll.
class CChooseReplUser : public CDialog
{
public:
    static constexpr UINT IDD = 874;
    static constexpr int IDC_CHK_USE_FOR_ALL = 3581;
    static constexpr int IDC_CB_USERS = 3582;
    static constexpr int IDC_ST_SELECT = 3583;
    static constexpr int IDC_ST_ICON = 3584;
    static constexpr int IDC_ST_OWNS = 3585;
    static constexpr int IDC_ST_IMPORTANT = 3586;
    static constexpr int kNoChoice = -1;
    static constexpr int kCancelled = -2;

    explicit CChooseReplUser(CWnd* pParent = nullptr);
    ~CChooseReplUser() override;

    // The row stays the caller's and must outlive the dialog.
    void AddUser(CRowDbUser* user);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int m_nChosenUserId = kNoChoice;
    int m_bUseForAll = 0;
    std::wstring m_strUserName;
    bool m_bSeveralUsers = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void CreateControls();
    void FillPlaceholders(CStatic& text, const std::wstring& server);
    // The template's texts were measured in another face: each takes the lines it needs here.
    void FitTextsToTheirLines();

    CComboBox m_cbUsers;
    CStatic m_stIcon;
    CStatic m_stOwns;
    CStatic m_stSelect;
    CStatic m_stNote;
    CStatic m_stImportant;
    CCheckButton m_chkUseForAll;
    CButton m_btnOK;
    CButton m_btnCancel;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    std::vector<CRowDbUser*> m_vecCandidates;
};
