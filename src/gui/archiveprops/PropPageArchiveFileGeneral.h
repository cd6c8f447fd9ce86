#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <cstdint>
#include <map>
#include <string>

struct SArchiveFileProp;

// The "&General" page of objects inside an archive: what the archive holds of one file (name,
// type, UUID, icon and preview, original name, owner, size, dates, last modifier, folder
// links, rights), of one folder or project (its path and a summary of its contents by type)
// or of several objects (the summary). Read only. It shows what the rows carry first and the
// archive's own data once the properties record is there.
class CVPropPageArchiveFileGeneral : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 946,
        kTreeIcon = 668,
        ID_LINK_PROPERTIES = 32815,
        ID_LINK_SELECT = 32816,

        IDC_ST_PREVIEW = 1149,
        IDC_ST_PATH_LABEL = 1833,
        IDC_ST_PATH = 1839,
        IDC_ST_NAME_LABEL = 1843,
        IDC_ST_ORIGINAL_NAME = 1886,
        IDC_ST_OWNER_LABEL = 1878,
        IDC_ST_OWNER = 1890,
        IDC_ST_SIZE_LABEL = 1829,
        IDC_ST_SIZE = 1836,
        IDC_ST_CREATED_LABEL = 1828,
        IDC_ST_CREATED = 1834,
        IDC_ST_MODIFIED_LABEL = 1052,
        IDC_ST_MODIFIED = 1055,
        IDC_ST_MODIFIED_BY_LABEL = 1056,
        IDC_ST_MODIFIED_BY = 1057,
        IDC_ST_FOLDER_LINKS_LABEL = 1880,
        IDC_ST_FOLDER_LINKS = 1881,
        IDC_TC_FOLDER_LINKS = 1879,
        IDC_ST_USER_RIGHTS = 1882,
        IDC_CB_USER_READ = 1019,
        IDC_ST_CONTAINS_LABEL = 1888,
        IDC_LC_CONTAINS = 1889,
    };
    // The six rights boxes: user read, user write, group read, group write, world read, world
    // write, and their bits in the record's rights word.
    static constexpr int kRightCount = 6;
    static constexpr std::uint16_t kRightBits[kRightCount] = {0x1, 0x2, 0x10, 0x20, 0x100, 0x200};

    // One folder or project that lists the object.
    struct SFolderLink
    {
        CUUID folder;
        unsigned short type = 1;
    };

    explicit CVPropPageArchiveFileGeneral(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileGeneral() override;
    CVPropPageArchiveFileGeneral(const CVPropPageArchiveFileGeneral&) = delete;
    CVPropPageArchiveFileGeneral& operator=(const CVPropPageArchiveFileGeneral&) = delete;

    BOOL OnInitDialog() override;
    BOOL OnApply() override { return TRUE; }
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnFileProperties() override;
    // Shows the record; false before it arrived or without windows.
    bool OnFilePropertiesArrived();

    // A folder-links tree item of a link path ("/a/b/scene" gives "a\b (scene)", "/scene"
    // gives "\ (scene)"); false, no text, for a path without a separator.
    static bool FolderLinkItemText(const std::wstring& linkPath, std::wstring& text);
    // What Ctrl+C copies of an item: "a\b (scene)" gives "a\b\scene".
    static std::wstring CopiedLinkText(const std::wstring& itemText);
    // The folder's name in an item text: before the last " (", after the last '/' or '\'.
    static std::wstring FolderNameOfItem(const std::wstring& itemText);
    // The contents summary of per-type totals, as the Size row shows it.
    static std::wstring ContentsSummary(const SArchiveFileProp& prop);

    const std::map<HTREEITEM, SFolderLink>& GetFolderLinks() const { return m_mapTreeLinks; }
    const std::map<unsigned short, std::wstring>& GetTypeNames() const { return m_mapTypeNames; }

    // Controls.
    SPropPageHeader m_header;
    CStatic m_stPreview;
    CPropLabel m_stPathLabel;
    CStatic m_stPath;
    CPropLabel m_stNameLabel;
    CStatic m_stOriginalName;
    CPropLabel m_stOwnerLabel;
    CStatic m_stOwner;
    CPropLabel m_stSizeLabel;
    CStatic m_stSize;
    CPropLabel m_stCreatedLabel;
    CStatic m_stCreated;
    CPropLabel m_stModifiedLabel;
    CStatic m_stModified;
    CPropLabel m_stModifiedByLabel;
    CStatic m_stModifiedBy;
    CPropLabel m_stFolderLinksLabel;
    CStatic m_stFolderLinks;
    CTreeCtrl m_tcFolderLinks;
    CPropLabel m_stRightsLabels[3];
    CCheckButton m_cbRights[kRightCount];
    CPropLabel m_stContainsLabel;
    CVListCtrl m_lcContains{true};

    // The tree's context menu and its commands.
    void OnFolderLinkRClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFolderLinkDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLinkProperties();
    void OnLinkSelect();
    void CopyFolderLinkToClipboard();

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    enum class EKind
    {
        eFile,
        eContainer,
        eSeveral
    };

    void CreateControls();
    void LayOut();
    void InitFromSelection();
    void ShowMultipleSelection();
    void ShowContainerIcon();
    void ShowFileIcon(const SArchiveFileProp& prop);
    void FillContents(const SArchiveFileProp& prop);
    bool AddFolderLinkItem(const CUUID& folder, const std::wstring& linkPath, unsigned short type);
    HTREEITEM ChosenItem() const;

    EKind m_kind = EKind::eFile;
    std::map<unsigned short, std::wstring> m_mapTypeNames;
    std::map<HTREEITEM, SFolderLink> m_mapTreeLinks;
    CBitmap m_bmpPreview;
};
