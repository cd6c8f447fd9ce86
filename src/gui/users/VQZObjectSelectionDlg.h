#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <set>
#include <string>

class CKezDbServerBase;
class CRowFiles;
struct VDBFD;

// "Select folder/project": the folder and project tree of one server, each level loaded on
// its first opening, opened down to a start object. After IDOK the results hold the chosen
// folder or project and its path ("Top\Middle\Leaf"); until an item is selected they hold the
// start values. Built for folders and projects with single selection only.
class CVQZObjectSelectionDlg : public CResizableDialog
{
public:
    static constexpr UINT IDD = 640;
    static constexpr int IDC_ST_OBJECTS = 2814;
    static constexpr int IDC_TC_OBJECTS = 2809;
    static constexpr int IDC_ST_SELECTED = 2813;
    static constexpr int IDC_ED_SELECTED = 2812;
    // What each level's enumeration delivers: name, type and size (a container's child count).
    static constexpr std::uint32_t kEnumRequest = 0x400046;
    // Parent chains longer than this are taken as broken.
    static constexpr int kMaxDepth = 1024;

    // kind: 0 folders and projects, 1 folders only, 2 projects only.
    CVQZObjectSelectionDlg(CWnd* pParent, const std::uint16_t* serverId, const CUUID* startObject,
                           const bool* foldersProjects, const std::uint16_t* kind, const bool* multiSelection);
    ~CVQZObjectSelectionDlg() override;

    const CUUID& GetSelectedObject() const { return m_uuidSelected; }
    std::uint32_t GetSelectedType() const { return m_uiSelectedType; }
    const std::wstring& GetPath() const { return m_strPath; }
    const std::wstring& GetName() const { return m_strName; }
    // The selector handed to each enumeration: 1 folders, 2 projects, 3 both.
    int GetKindMask() const;

    CVTreeCtrlEx& GetTree() { return m_tcObjects; }

    BOOL OnInitDialog() override;

    void OnItemexpandingTcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangedTcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteitemTcObjects(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();

    // The number of children enumerated below parent into the current insertion item; -2
    // without a connection.
    virtual int CallEnumTree(CKezDbServerBase* connection, const CUUID& parent);

    DECLARE_MESSAGE_MAP()

private:
    static bool EnumTreeCallback(const char* folderPath, const VDBFD* record, void* userData);
    bool InsertTreeItem(const VDBFD& record);
    void CreateControls();
    void FillTcObjects(CKezDbServerBase* connection);
    void OpenDownToStartObject(CKezDbServerBase& connection);
    void DoSortChildrenOfItemOfTcObjects(HTREEITEM item);
    const CRowFiles* GetItemRow(HTREEITEM item) const;
    std::wstring GetCompleteObjectSelected(HTREEITEM item, const std::wstring& leaf) const;
    std::wstring GetCompleteTreePath(HTREEITEM item, const std::wstring& leaf, const std::wstring& separator) const;
    static int CompareRowsByName(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    const std::uint16_t m_usServerId;
    const CUUID m_uuidStart;
    const bool m_bFoldersProjects;
    const std::uint16_t m_usKind;
    const bool m_bMultiSelection;

    CUUID m_uuidSelected;
    std::uint32_t m_uiSelectedType = 0;
    std::wstring m_strPath;
    std::wstring m_strName;

    CStatic m_stObjects;
    CVTreeCtrlEx m_tcObjects;
    CStatic m_stSelected;
    CEdit m_edSelected;
    CButton m_pbOK;
    CButton m_pbCancel;
    HTREEITEM m_hInsertUnder = TVI_ROOT;
    // The session borrowed while the dialog opens; the levels loaded meanwhile use it.
    CKezDbServerBase* m_pOpeningSession = nullptr;
    std::set<HTREEITEM> m_loaded;
};
