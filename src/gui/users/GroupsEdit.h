#pragma once

#include "base/abstractdata/RowDbGroup.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVDBGroup;

// The modeless group properties dialog: a new group on a server, one group looked at, or
// one or several groups of one server changed at once. With several groups it shows what
// they share, marks the rest as mixed, and writes back only the fields whose modify box is
// checked, leaving each group's mixed values as they were. It writes through the client
// library and closes; the list learns of the result from the server's notifications. The
// object deletes itself once its window is gone.
class CGroupsEdit : public CResizableDialog
{
public:
    using GroupsByServer = std::map<unsigned short, std::vector<const CRowDbGroup*>>;

    static constexpr UINT IDD = 801;
    static constexpr int IDC_CB_SERVER = 3402;
    static constexpr int IDC_ST_ID = 3300;
    static constexpr int IDC_ED_ID = 3301;
    static constexpr int IDC_ST_ACTIVE = 3305;
    static constexpr int IDC_CB_MODIFY_ACTIVE = 3306;
    static constexpr int IDC_CB_ACTIVE = 3307;
    static constexpr int IDC_ST_NAME = 3302;
    static constexpr int IDC_CB_MODIFY_NAME = 3303;
    static constexpr int IDC_ED_NAME = 3304;
    static constexpr int IDC_GB_RIGHTS = 3403;
    static constexpr int IDC_CB_MODIFY_RIGHTS = 3309;
    static constexpr int IDC_ST_USER = 3310;
    static constexpr int IDC_ST_GROUP = 3317;
    static constexpr int IDC_ST_WORLD = 3318;
    static constexpr int IDC_CB_USER_READ = 3311;
    static constexpr int IDC_CB_GROUP_READ = 3312;
    static constexpr int IDC_CB_WORLD_READ = 3313;
    static constexpr int IDC_CB_USER_WRITE = 3314;
    static constexpr int IDC_CB_GROUP_WRITE = 3315;
    static constexpr int IDC_CB_WORLD_WRITE = 3316;
    static constexpr int IDC_PB_VIEW_MEMBERS = 3140;
    static constexpr UINT kMessageUpdateControls = WM_USER + 0x2000;
    static constexpr UINT kMessageShowUsersOfGroup = WM_USER + 0x2001;

    static constexpr unsigned kModeEdit = 0;
    static constexpr unsigned kModeNew = 1;
    static constexpr unsigned kModeView = 2;
    static constexpr std::uint16_t kSeveralServers = 0x100;
    static constexpr std::uint16_t kCloseOnly = 0x1000;
    static constexpr std::size_t kRightsFlags = 6;
    // The rights bits in the order user read, user write, group read, group write, world
    // read, world write.
    static constexpr std::array<unsigned short, kRightsFlags> kRightsBits = {0x0001, 0x0002, 0x0010,
                                                                             0x0020, 0x0100, 0x0200};

    CGroupsEdit(const unsigned short& serverId, unsigned int mode, CWnd* pParent);
    CGroupsEdit(const std::vector<const CRowDbGroup*>& groups, const unsigned short& serverId, unsigned int mode,
                CWnd* pParent);
    ~CGroupsEdit() override;

    std::size_t SetGroups(const GroupsByServer& groups);
    // For a new group: the blank row.
    void AppendGroup(const CRowDbGroup& group);
    bool CreateModeless();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Fills the library's group from the row and the changes the dialog is to write.
    void FillRAZGroupFromRowDbGroupAndModifications(const CRowDbGroup& row, CVDBGroup& group) const;
    bool IsToEnablePbOK() const;
    void UpdateCaption();
    // Runs the enable rules on the controls.
    void UpdateControlStates();

    // ---- Reactions to the user ----
    void OnEnChangeEdName();
    void OnBnClickedCbActive();
    void OnBnClickedRights();
    void OnBnClickedCbIsToModifyName();
    void OnBnClickedCbIsToModifyActive();
    void OnBnClickedCbIsToModifyAccessRights();
    void OnServerChosen();
    void OnViewMembers();

    unsigned GetMode() const { return m_uiMode & 0x0F; }
    bool IsCloseOnly() const { return (m_uiMode & kCloseOnly) != 0; }
    std::uint16_t GetPreferredServerId() const { return m_usPreferredServerId; }
    std::uint16_t GetSelectedServerId() const;
    const std::wstring& GetInitialName() const { return m_strInitialName; }
    bool IsNameHighlighted() const { return m_setHighlighted.count(IDC_ED_NAME) != 0; }
    const std::vector<std::unique_ptr<CRowDbGroup>>& GetGroups() const { return m_groups; }

protected:
    void PostNcDestroy() override;
    LRESULT OnUpdateControlsMessage(WPARAM wParam, LPARAM lParam);
    void OnClose();
    // Whether a modal loop may ask; tests replace the question.
    virtual int AskSaveChanges();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // Whether the focus may go to the name afterwards.
    bool FillServerCombo();
    void AdaptDlgCtrlsBasedOnGivenGroups();
    void ReadValues();
    void WriteValues();
    void ApplyCloseOnly();
    void LeaveCloseOnlyWhenModified();
    void UpdateHighlight();
    void PostUpdateControls();
    bool IsModified() const;
    bool IsValid() const;
    bool IsNameEditable() const;
    bool HasAdministratorsGroup() const;
    bool IsServerSelected() const;
    void EndModeless(int result);
    bool DoSave();

    bool m_bModeless = false;
    std::uint16_t m_uiMode = 0;
    std::set<int> m_setHighlighted;
    int m_iInitialActive = 1;
    std::wstring m_strInitialName;
    std::array<int, kRightsFlags> m_initialRights = {1, 0, 1, 0, 1, 0};
    std::uint16_t m_usServerId = 0;
    std::uint16_t m_usPreferredServerId = 0;
    std::uint16_t m_usGroupId = 0;
    std::wstring m_strId;
    std::wstring m_strName;
    int m_iActive = 1;
    std::array<int, kRightsFlags> m_rights = {1, 0, 1, 0, 1, 0};
    CWnd* m_pParentView = nullptr;
    bool m_bInitialising = false;

    CComboBox m_cbServer;
    CStatic m_stServer;
    CStatic m_stId;
    CEdit m_edId;
    CStatic m_stActive;
    CCheckButton m_cbModifyActive;
    CCheckButton m_cbActive;
    CStatic m_stName;
    CCheckButton m_cbModifyName;
    CEdit m_edName;
    CStatic m_gbRights;
    CCheckButton m_cbModifyRights;
    std::array<CStatic, 1> m_stClasses;
    std::vector<std::unique_ptr<CStatic>> m_ownedLabels;
    // In the order of the flags.
    std::array<CCheckButton, kRightsFlags> m_cbRights;
    CButton m_pbViewMembers;
    CButton m_pbOK;
    CButton m_pbCancel;

    std::vector<std::unique_ptr<CRowDbGroup>> m_groups;
};
