#pragma once

#include "base/abstractdata/RowDbUser.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/users/NickEdit.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CCmdUI;
class CKezDbI;
class CKezDbServer;
class CKezDbServerBase;
class CVDBRow;
class CVDBUser;

// A window that opens the user dialog while it shows one server: the dialog preselects
// that server for a new user.
class IUsersEditParent
{
public:
    virtual ~IUsersEditParent() = default;
    // The server shown; 255 when none.
    virtual std::uint16_t GetShownServerId() const = 0;
};

// "Configure users": creates a user, changes one or several users of one server, or shows
// users read-only (also of several servers). Every field of an existing user has a modify box;
// only ticked fields are written, so several users can be changed at once without their
// differing values being overwritten. The dialog writes straight to the server and returns
// nothing to its opener. A password is never read into a field: both password fields start
// empty and a password is written only when one is typed.
//
// Calling order: constructor; SetUsers (edit, view) or, for a new user, AddNewUserRow;
// CreateModeless. GUI thread only.
class CUsersEdit : public CResizableDialog
{
public:
    static constexpr UINT IDD = 803;

    // Mode word: the low four bits, and flags.
    static constexpr std::uint16_t kModeEdit = 0;
    static constexpr std::uint16_t kModeNew = 1;
    static constexpr std::uint16_t kModeView = 2;
    static constexpr std::uint16_t kModeMask = 0x000F;
    static constexpr std::uint16_t kFlagSeveralServers = 0x0100;
    static constexpr std::uint16_t kFlagCloseAppearance = 0x1000;
    // Posted to itself: refresh the enabled state (wParam not 0: post once more first).
    static constexpr UINT WM_UPDATE_CONTROLS = WM_USER + 0x2000;

    enum EControlId : int
    {
        IDC_ED_ID = 3332,
        IDC_ST_ID = 3331,
        IDC_ST_NICKNAME = 3333,
        IDC_CB_MODIFY_NICKNAME = 3334,
        IDC_ED_NICKNAME = 3335,
        IDC_ST_ACTIVE = 3336,
        IDC_CB_MODIFY_ACTIVE = 3337,
        IDC_CB_ACTIVE = 3338,
        IDC_CB_MODIFY_RIGHTS = 3340,
        IDC_ST_USER_RIGHTS = 3341,
        IDC_CB_USER_READ = 3342,
        IDC_CB_GROUP_READ = 3343,
        IDC_CB_WORLD_READ = 3344,
        IDC_CB_USER_WRITE = 3345,
        IDC_CB_GROUP_WRITE = 3346,
        IDC_CB_WORLD_WRITE = 3347,
        IDC_ST_GROUP_RIGHTS = 3348,
        IDC_ST_WORLD_RIGHTS = 3349,
        IDC_ED_FULLNAME = 3356,
        IDC_CB_MODIFY_FULLNAME = 3357,
        IDC_ST_FULLNAME = 3358,
        IDC_CB_GROUP = 3359,
        IDC_CB_MODIFY_GROUP = 3360,
        IDC_ST_GROUP = 3361,
        IDC_ST_USER_SETTINGS = 3363,
        IDC_ST_USER_SETTINGS_COUNT = 3364,
        IDC_PB_DELETE_USER_SETTINGS = 3365,
        IDC_ST_PASSWORD = 3366,
        IDC_CB_MODIFY_PASSWORD = 3367,
        IDC_ED_PASSWORD = 3368,
        IDC_ED_PASSWORD_AGAIN = 3369,
        IDC_CB_SERVER = 3402,
        IDC_GB_RIGHTS = 3403,
    };

    // Codes of ValidateInput and SaveUsers.
    enum EResult : int
    {
        eOk = 0,
        eServerGone = 2,
        eNotAdministrator = 3,
        eNoSession = 4,
        ePasswordMismatch = 5,
        eEmptyNickname = 6,
        eEmptyFullName = 7,
        eNoGroup = 8,
        eNameTaken = 9,
        eAddFailed = 10,
        eUpdateFailed = 11,
        ePasswordFailed = 12,
    };

    // The six rights in the dialog's order, with their bits.
    static constexpr std::array<std::uint16_t, 6> kRightBits = {0x1, 0x2, 0x10, 0x20, 0x100, 0x200};
    static constexpr std::array<int, 6> kRightBoxes = {IDC_CB_USER_READ,   IDC_CB_USER_WRITE, IDC_CB_GROUP_READ,
                                                       IDC_CB_GROUP_WRITE, IDC_CB_WORLD_READ, IDC_CB_WORLD_WRITE};

    // serverId: the server of the users (0: none); mode: kModeEdit, kModeNew or kModeView.
    CUsersEdit(const std::uint16_t& serverId, std::uint32_t mode, CWnd* pParent);
    ~CUsersEdit() override;

    // Takes copies of the rows, server by server in ascending id; answers the number of users.
    int SetUsers(const std::map<std::uint16_t, std::vector<CRowDbUser*>>& users);
    // For a new user: one empty row and the group to preset (0 for none).
    void AddNewUserRow(std::uint16_t presetGroupId);
    // Creates the window; the object deletes itself when the window is gone.
    bool CreateModeless();

    // Sets the Kez user settings count; true when its text changed.
    bool UpdateUserSettingsCount(int count);
    // Row callback collecting the row UUIDs of the user's settings; always continues.
    static bool CollectRowUUID(const CVDBRow* row, void* context);

    std::uint16_t GetMode() const { return m_nMode; }
    bool IsModified();
    bool AreRequiredFieldsFilled();
    bool IsToEnablePbOK();
    // Whether the control is painted as needing attention (empty required field, passwords differ).
    bool IsMarked(int controlId) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Handlers (public for the message map and for tests driving the dialog).
    void OnBnClickedCbActive();
    void OnBnClickedRight();
    void OnEnChangeEdNickname();
    void OnEnChangeEdFullname();
    void OnEnChangePassword();
    void OnBnClickedCbIsToModifyNickname();
    void OnBnClickedCbIsToModifyFullname();
    void OnBnClickedCbIsToModifyPassword();
    void OnBnClickedCbIsToModifyActive();
    void OnBnClickedCbIsToModifyGroup();
    void OnBnClickedCbIsToModifyAccessRights();
    void OnCbnSelAndOk();
    void OnCbnSelAndOkServer();
    void OnBnClickedPbDeleteAllKezUserSettings();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    // The version the server reports; the Kez user settings part depends on it.
    virtual DBVERSION GetServerVersionOf(const CKezDbI& connection) const;

    void OnClose();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnUpdateControls(WPARAM wParam, LPARAM lParam);

    void OnUpdateOK(CCmdUI* pCmdUI);
    void OnUpdateCancel(CCmdUI* pCmdUI);
    void OnUpdateServer(CCmdUI* pCmdUI);
    void OnUpdateSingleUserField(CCmdUI* pCmdUI);
    void OnUpdateActive(CCmdUI* pCmdUI);
    void OnUpdateGroup(CCmdUI* pCmdUI);
    void OnUpdateReadRight(CCmdUI* pCmdUI);
    void OnUpdateWriteRight(CCmdUI* pCmdUI);
    void OnUpdateModifyNickname(CCmdUI* pCmdUI);
    void OnUpdateModifyFullName(CCmdUI* pCmdUI);
    void OnUpdateModifyPassword(CCmdUI* pCmdUI);
    void OnUpdateModifyGroup(CCmdUI* pCmdUI);
    void OnUpdateModifyActive(CCmdUI* pCmdUI);
    void OnUpdateModifyRights(CCmdUI* pCmdUI);
    void OnUpdateDeleteUserSettings(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    bool FillServerCombo();
    void AdaptDlgCtrlsBasedOnGivenUsers();
    bool FillGroupCombo(bool groupRequired);
    bool SetInitialFocus(bool groupOk);
    void SetCloseMode(bool close);
    void UpdateTitle();
    void UpdateMarks();
    void Refresh();
    void PushMembers();
    bool TakeOverGroupRights(std::uint16_t groupId);
    int ValidateInput(CKezDbServerBase* session, CKezDbServer* server);
    int SaveUsers(CKezDbServerBase* session, CKezDbServer* server);
    void FillRAZUserFromRowDbUserAndModifications(const CRowDbUser& row, CVDBUser& user);
    void RenameLoggedInUser(CKezDbServerBase* session, const std::wstring& name);
    void PrepareUserSettings();
    bool BuildUserSettingsSelect(std::string& statement) const;
    // Ends the dialog; a modeless one is destroyed (and deletes itself).
    void EndUsersDialog(int result);

    bool IsNew() const { return (m_nMode & kModeMask) == kModeNew; }
    bool IsView() const { return (m_nMode & kModeMask) == kModeView; }
    bool IsToModifyActive() const;
    bool IsToModifyNickname() const;
    bool IsToModifyFullName() const;
    bool IsToModifyGroup() const;
    bool IsToModifyPassword() const;
    bool IsToModifyAccessRights() const;
    bool AreAccessRightsInDlgChanged() const;
    bool IsServerChosen() const;
    bool HasAdministrator() const;
    std::uint16_t GetSelectedServerId() const;
    std::uint16_t GetSelectedGroupId() const;
    bool IsPasswordTyped() const;

    std::uint16_t m_nMode;
    std::vector<CRowDbUser> m_vecUsers;
    int m_nActive = 1;
    std::wstring m_strId;
    std::wstring m_strNickname;
    std::wstring m_strFullName;
    std::wstring m_strPassword;
    std::wstring m_strPasswordAgain;
    std::array<int, 6> m_anRights = {1, 0, 1, 0, 1, 0};
    std::wstring m_strUserSettings;
    bool m_bModeless = false;
    int m_nActiveLoaded = 1;
    std::wstring m_strNicknameLoaded;
    std::wstring m_strFullNameLoaded;
    // The first user's current password, kept for the password change only; never shown.
    std::wstring m_strPasswordLoaded;
    std::uint16_t m_wGroupIdLoaded = 0;
    std::array<int, 6> m_anRightsLoaded = {1, 0, 1, 0, 1, 0};
    std::uint16_t m_wServerIdGiven;
    std::uint16_t m_wServerId;
    std::set<std::uint16_t> m_setServerIds;
    std::set<int> m_setMarkedIds;
    CBrush m_brushMarked;
    bool m_userSettingsApply = false;
    bool m_bPushing = false;

    CComboBox m_cbServer;
    CCheckButton m_chkModifyNickname;
    CNickEdit m_edNickname;
    CCheckButton m_chkModifyFullName;
    CEdit m_edFullName;
    CCheckButton m_chkModifyGroup;
    CComboBox m_cbGroup;
    CCheckButton m_chkModifyActive;
    CCheckButton m_chkActive;
    CCheckButton m_chkModifyRights;
    std::array<CCheckButton, 6> m_chkRights;
    CButton m_btnDeleteUserSettings;
    CCheckButton m_chkModifyPassword;
    CEdit m_edPassword;
    CEdit m_edPasswordAgain;
    CEdit m_edId;
    CButton m_btnCancel;
    CButton m_btnOK;
    kez::preferences::CGroupBox m_gbRights;
    std::vector<std::unique_ptr<CStatic>> m_statics;
};
