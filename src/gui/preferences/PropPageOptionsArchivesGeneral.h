#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/Kez3ArchiveSearcher.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <set>
#include <string>

class CCmdUI;
class CMenu;

// "Archives::General": the watched folders, in which the archives window looks for archive
// files, each marked when it cannot be accessed or holds no archive. Applying stores them
// and tells the archives window which folders were added and which removed. The auto-close
// time of the set is kept in hidden controls.
class CPropPageOptionsArchivesGeneral : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 879,
        IDC_GB_WATCHED_FOLDERS = 3620,
        IDC_LC_WATCHED_FOLDERS = 3621,
        IDC_PB_ADD = 3622,
        IDC_PB_REMOVE = 3623,
        IDC_GB_BEHAVIOR = 3624,
        IDC_ST_AUTO_CLOSE = 3625,
        IDC_ED_AUTO_CLOSE = 3626,
        IDC_CB_AUTO_CLOSE_UNIT = 3627,
        IDC_PB_SET_DEFAULT = 3628,
        IDR_MENU_FOLDERS = 808,
        ID_FOLDERS_ADD = 33725,
        ID_FOLDERS_REMOVE_SELECTED = 33726,
    };
    static constexpr UINT kTreeIcon = 921;
    // The list's notifications: the Del key, and the request for a row's tool tip.
    static constexpr UINT kNotifyDeleteKey = 33726;
    static constexpr UINT kNotifyToolTipText = 4712;
    // Item data of the unit entries.
    static constexpr DWORD_PTR kUnitMinutes = 1;
    static constexpr DWORD_PTR kUnitHours = 2;
    // Whole-row backgrounds of the folder states.
    static constexpr unsigned long kColorNotAccessible = 0x0083E9;
    static constexpr unsigned long kColorNoArchive = 0x00FFFF;

    static constexpr const wchar_t* kTipNotAccessible =
        L"This folder can not be accessed.\r\nEither it is currently unavailable or\r\nit does not exist at all "
        L"(anymore).";
    static constexpr const wchar_t* kTipNoArchive = L"There are currently no Kez archives in this watched folder.";
    static constexpr const wchar_t* kPickerTitle = L"Please select a folder containing Kez 3.x archives";
    static constexpr const wchar_t* kMsgSpecialFolder =
        L"Sorry,\nthe selected folder is not a valid folder.\n\nYou may not select special folders like 'Favorites' "
        L"or any of the folders under 'Libraries' (e.g. 'Documents', 'Pictures' etc.) directly,\nbut instead you "
        L"need to select a folder listed under those.";
    static constexpr const wchar_t* kMsgDuplicate =
        L"This folder is already in the list of watched folders.\nIt has not been added to it a second time.";
    static constexpr const wchar_t* kMsgInsertFailed = L"Failed to add the selected folder to the list of watched "
                                                       L"folders.";
    static constexpr const wchar_t* kMsgNoFolder =
        L"The selected folder does not exist (anymore) or is no folder.\nIt has not been added to the list of "
        L"watched folders.";
    static constexpr const wchar_t* kMsgLink =
        L"The selected folder is a link to another folder.\nPlease select the folder it leads to instead; the link "
        L"has not been added to the list of watched folders.";
    static constexpr const wchar_t* kMsgUnreadable =
        L"The selected folder can not be read.\nIt has not been added to the list of watched folders.";

    // One watched folder of the list; its whole-row background tells the folder's state.
    class CRowFolder : public CRowForVListCtrl, public CColorable
    {
    public:
        static constexpr std::int32_t kColPath = 1;

        CRowFolder() = default;
        explicit CRowFolder(const std::wstring& path);
        CRow* CreateNew() const override { return new CRowFolder(); }
        CRow* Clone() const override { return new CRowFolder(*this); }
        KEZ_ROW_FORWARD_COLORABLE

        // Null when the row holds no path.
        const std::wstring* GetPath() const;
        void SetBackground(unsigned long color);
        bool HasBackground(unsigned long color) const;
    };

    CPropPageOptionsArchivesGeneral();
    ~CPropPageOptionsArchivesGeneral() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const COptionsArchivesGeneral& GetWorkingOptions() const { return m_options; }
    CVListCtrl& GetFolderList() { return m_lcFolders; }
    // The tool tip of a row by its index; empty for a folder in good state.
    std::wstring GetToolTipOfRow(std::int64_t row) const;

protected:
    // Shows the folder picker; false when it was cancelled. The chosen path may be empty.
    virtual bool ChooseFolder(std::wstring& folder);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnBnClickedAdd();
    void OnBnClickedRemove();
    void OnBnClickedSetDefault();
    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKey(NMHDR* pNMHDR, LRESULT* pResult);
    void OnToolTipText(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnChangeAutoClose();
    void OnCbnSelchangeAutoCloseUnit();
    void OnUpdateRemoveSelected(CCmdUI* pCmdUI);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpList();
    void FillControls();
    void ShowAutoClose();
    // The state of a listed folder (checked for existence first unless just chosen).
    void SetFolderState(CRowFolder& row, const std::wstring& path, bool checkExists);
    void RebuildFoldersFromList();
    void UpdateRemoveButton();
    void UpdateSetDefaultButton();
    void UpdateModified();
    bool BuildContextMenu(CMenu& menu);

    COptionsArchivesGeneral m_options;
    CVKez3ArchiveSearcher m_searcher;
    kez::preferences::CGroupBox m_gbWatchedFolders;
    CVListCtrl m_lcFolders;
    CButton m_pbAdd;
    CButton m_pbRemove;
    kez::preferences::CGroupBox m_gbBehavior;
    CStatic m_stAutoClose;
    CEdit m_edAutoClose;
    CComboBox m_cbAutoCloseUnit;
    CButton m_pbSetDefault;
    bool m_bActivated = false;
};
