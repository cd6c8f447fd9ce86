/*
 * Fills the general page for one file, one folder or project, or several objects. OnInitDialog
 * creates the controls, settles m_kind once, and LayOut shows the rows that belong to that kind.
 * The texts come in two passes: InitFromSelection uses the sheet's first row, then
 * OnFilePropertiesArrived replaces and completes them from the sheet's record, at once or when
 * OnFileProperties announces it. The folder links tree and m_mapTreeLinks are filled together; the
 * menu commands and the double-click take the folder behind an item from that map, while copying
 * works from the item's text.
 */
#include "gui/archiveprops/PropPageArchiveFileGeneral.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/ArchiveRowTexts.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/ObjectIconBitmap.h"
#include "base/abstractdata/RowFileSummary.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ObjectIcon.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

using kez::properties::CreatePageControl;
using kez::properties::PlacePageControl;
using namespace kez::properties::general_grid;

constexpr int kPageHeight = 300;

// A type id by the names of the record's per-type totals: empty for 0, "<id>" for one the
// totals do not name.
class ADTexterDataTypeNameFromIdFixed
{
public:
    // The map is pointed to, not copied, so it must outlive this object; names added to it later
    // are found without making a new texter.
    explicit ADTexterDataTypeNameFromIdFixed(const std::map<unsigned short, std::wstring>* names) : m_pNames(names) {}
    std::wstring& GetText(std::wstring& out, const unsigned short& typeId) const
    {
        out.clear();
        if (typeId == 0)
            return out;
        if (m_pNames) {
            const auto found = m_pNames->find(typeId);
            if (found != m_pNames->end())
                return out = found->second;
        }
        return out = L"<" + KezUtilities::FormatNumber(typeId) + L">";
    }

private:
    const std::map<unsigned short, std::wstring>* m_pNames;
};

// Serves the row's dates and the record's alike, so the second pass does not change their format.
std::wstring DateText(std::int64_t time)
{
    std::wstring text;
    ADTexterDataLocaleDateTime(true, false, false, L" ", L"", L"N/A", true, false, false)
        .GetText(text, CTimeVQZA(time));
    return text;
}

} // namespace

// The two link commands come from the popup menu of OnFolderLinkRClick, which names this page as
// its owner.
BEGIN_MESSAGE_MAP(CVPropPageArchiveFileGeneral, CVPropPageArchiveFileBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_RCLICK, CVPropPageArchiveFileGeneral::IDC_TC_FOLDER_LINKS,
          &CVPropPageArchiveFileGeneral::OnFolderLinkRClick)
ON_NOTIFY(NM_DBLCLK, CVPropPageArchiveFileGeneral::IDC_TC_FOLDER_LINKS,
          &CVPropPageArchiveFileGeneral::OnFolderLinkDblClk)
ON_COMMAND(CVPropPageArchiveFileGeneral::ID_LINK_PROPERTIES, &CVPropPageArchiveFileGeneral::OnLinkProperties)
ON_COMMAND(CVPropPageArchiveFileGeneral::ID_LINK_SELECT, &CVPropPageArchiveFileGeneral::OnLinkSelect)
END_MESSAGE_MAP()

CVPropPageArchiveFileGeneral::CVPropPageArchiveFileGeneral(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'G', IDD, L"&General", kTreeIcon)
{
    // The page's size is fixed in dialog units and turned into pixels here, before the page has a
    // window.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
}

CVPropPageArchiveFileGeneral::~CVPropPageArchiveFileGeneral() = default;

// ---- Texts ----

bool CVPropPageArchiveFileGeneral::FolderLinkItemText(const std::wstring& linkPath, std::wstring& text)
{
    // Puts the folder first and the object's name in brackets: "/Docs/Plans/Budget" becomes
    // "Docs\Plans (Budget)". Both kinds of slash are accepted, because they are made equal before
    // the split.
    std::wstring path = linkPath;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const std::size_t last = path.rfind(L'\\');
    // A path without a separator names no folder; the false makes AddFolderLinkItem leave it out
    // of the tree.
    if (last == std::wstring::npos) {
        text.clear();
        return false;
    }
    const std::wstring name = path.substr(last + 1);
    std::wstring folder = path.substr(0, last);
    folder.erase(0, folder.find_first_not_of(L'\\') == std::wstring::npos ? folder.size()
                                                                          : folder.find_first_not_of(L'\\'));
    if (folder.empty())
        folder = L"\\";
    text = folder + L" (" + name + L")";
    return true;
}

std::wstring CVPropPageArchiveFileGeneral::CopiedLinkText(const std::wstring& itemText)
{
    const std::size_t open = itemText.find(L" (");
    if (open == std::wstring::npos)
        return itemText;
    // Turns the display form back into a path: "Docs\Plans (Budget)" is joined to
    // "Docs\Plans\Budget)" and then cut at the bracket.
    std::wstring joined = itemText.substr(0, open) + L"\\" + itemText.substr(open + 2);
    const std::size_t close = joined.find(L')');
    if (close != std::wstring::npos)
        joined.resize(close);
    return joined;
}

std::wstring CVPropPageArchiveFileGeneral::FolderNameOfItem(const std::wstring& itemText)
{
    std::wstring text = itemText;
    // Searched from the end, so brackets in the folder's own name stay: "Docs\Plans (old)
    // (Budget)" is cut to "Docs\Plans (old)" and gives "Plans (old)".
    const std::size_t open = text.rfind(L" (");
    if (open != std::wstring::npos)
        text.resize(open);
    const std::size_t separator = text.find_last_of(L"/\\");
    return separator == std::wstring::npos ? text : text.substr(separator + 1);
}

std::wstring CVPropPageArchiveFileGeneral::ContentsSummary(const SArchiveFileProp& prop)
{
    // Folders and projects are counted but add nothing to the size, which sums the totals of the
    // remaining types.
    kez::properties::SContentsCounts counts;
    for (const auto& [type, totals] : prop.m_mapTypeStatistics) {
        if (type == CRowFiles::kTypeFolder)
            counts.folders += totals.m_ui64Count;
        else if (type == CRowFiles::kTypeProject)
            counts.projects += totals.m_ui64Count;
        else {
            counts.files += totals.m_ui64Count;
            counts.size += totals.m_ui64TotalSize;
        }
    }
    return kez::properties::ContentsSummaryText(counts, false);
}

// ---- Controls and layout ----

void CVPropPageArchiveFileGeneral::CreateControls()
{
    // The controls of all kinds are created here, whatever is selected, so the fill methods can
    // set a text without asking whether its control exists. Place and visibility are left to
    // LayOut.
    m_header.Create(*this, kPageWidth);
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    CreatePageControl(m_stPreview, *this, L"Static", L"", SS_BITMAP, IDC_ST_PREVIEW);
    CreatePageControl(m_stPathLabel, *this, L"Static", L"Path:", label, IDC_ST_PATH_LABEL);
    CreatePageControl(m_stPath, *this, L"Static", L"", label | SS_PATHELLIPSIS, IDC_ST_PATH);
    CreatePageControl(m_stNameLabel, *this, L"Static", L"Original name:", label, IDC_ST_NAME_LABEL);
    CreatePageControl(m_stOriginalName, *this, L"Static", L"", label, IDC_ST_ORIGINAL_NAME);
    CreatePageControl(m_stOwnerLabel, *this, L"Static", L"Owner:", label, IDC_ST_OWNER_LABEL);
    CreatePageControl(m_stOwner, *this, L"Static", L"", label, IDC_ST_OWNER);
    CreatePageControl(m_stSizeLabel, *this, L"Static", L"Size:", label, IDC_ST_SIZE_LABEL);
    CreatePageControl(m_stSize, *this, L"Static", L"", label, IDC_ST_SIZE);
    CreatePageControl(m_stCreatedLabel, *this, L"Static", L"Created:", label, IDC_ST_CREATED_LABEL);
    CreatePageControl(m_stCreated, *this, L"Static", L"", label, IDC_ST_CREATED);
    CreatePageControl(m_stModifiedLabel, *this, L"Static", L"Modified:", label, IDC_ST_MODIFIED_LABEL);
    CreatePageControl(m_stModified, *this, L"Static", L"", label, IDC_ST_MODIFIED);
    CreatePageControl(m_stModifiedByLabel, *this, L"Static", L"Modified by:", label, IDC_ST_MODIFIED_BY_LABEL);
    CreatePageControl(m_stModifiedBy, *this, L"Static", L"", label, IDC_ST_MODIFIED_BY);
    CreatePageControl(m_stFolderLinksLabel, *this, L"Static", L"Folder links:", label, IDC_ST_FOLDER_LINKS_LABEL);
    CreatePageControl(m_stFolderLinks, *this, L"Static", L"", label, IDC_ST_FOLDER_LINKS);
    CreatePageControl(m_tcFolderLinks, *this, L"SysTreeView32", L"",
                      WS_TABSTOP | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT, IDC_TC_FOLDER_LINKS);
    // The ids of the three labels must follow one another, as they are counted up from
    // IDC_ST_USER_RIGHTS.
    const wchar_t* rightsTexts[3] = {L"User rights:", L"Group rights:", L"World rights:"};
    for (int i = 0; i < 3; ++i)
        CreatePageControl(m_stRightsLabels[i], *this, L"Static", rightsTexts[i], label,
                          IDC_ST_USER_RIGHTS + static_cast<UINT>(i));
    // User, group and world read are 1019 to 1021, their writes 1022 to 1024; never enabled.
    for (int i = 0; i < kRightCount; ++i)
        CreatePageControl(m_cbRights[i], *this, L"Button", i % 2 == 0 ? L"Read" : L"Write", WS_DISABLED,
                          IDC_CB_USER_READ + static_cast<UINT>(i / 2 + (i % 2) * 3));
    // With LVS_OWNERDATA the list holds no items of its own and shows nothing until it is told
    // their number, which FillContents does.
    CreatePageControl(m_stContainsLabel, *this, L"Static", L"Contains:", label, IDC_ST_CONTAINS_LABEL);
    CreatePageControl(m_lcContains, *this, L"SysListView32", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_CONTAINS);
}

// The visible rows top to bottom, each a label and its value, then the rights rows; what a
// kind does not show is hidden.
void CVPropPageArchiveFileGeneral::LayOut()
{
    // A row with a null label is the tall list or tree: it starts in the label column, and its
    // height above kRowHeight marks it as the part that grows.
    struct SRow
    {
        CWnd* label;
        CWnd* value;
        int height;
    };
    const bool file = m_kind == EKind::eFile;
    // A file's values end at 200, since the preview begins at 204; the other kinds run up to 7
    // units from the page's edge.
    const int valueWidth = (file ? 200 : kPageWidth - 7) - kValueX;
    std::vector<SRow> rows;
    if (m_kind == EKind::eContainer)
        rows.push_back({&m_stPathLabel, &m_stPath, kRowHeight});
    if (m_kind != EKind::eSeveral) {
        rows.push_back({&m_stNameLabel, &m_stOriginalName, kRowHeight});
        rows.push_back({&m_stOwnerLabel, &m_stOwner, kRowHeight});
    }
    if (file)
        rows.push_back({&m_stSizeLabel, &m_stSize, kRowHeight});
    if (m_kind != EKind::eSeveral)
        rows.push_back({&m_stCreatedLabel, &m_stCreated, kRowHeight});
    if (file) {
        rows.push_back({&m_stModifiedLabel, &m_stModified, kRowHeight});
        rows.push_back({&m_stModifiedByLabel, &m_stModifiedBy, kRowHeight});
        rows.push_back({&m_stFolderLinksLabel, &m_stFolderLinks, kRowHeight});
        rows.push_back({nullptr, &m_tcFolderLinks, 110});
    } else {
        // m_stSize has two uses: a file's size beside "Size:", and for the other kinds the
        // contents summary beside "Contains:".
        rows.push_back({&m_stContainsLabel, &m_stSize, kRowHeight});
        rows.push_back({nullptr, &m_lcContains, 110});
    }

    // The anchors are built up anew, as they depend on which rows this kind has.
    RemoveAllAnchors();
    std::set<CWnd*> shown;
    int y = kFirstRowY;
    for (const SRow& row : rows) {
        if (row.label) {
            PlacePageControl(*row.label, kLabelX, y + 2, kValueX - kLabelX - 2, 8);
            shown.insert(row.label);
            AddAnchor(row.label, TOP_LEFT);
        }
        const int x = row.label ? kValueX : kLabelX;
        // A value without a label starts further left and is wider by the same distance, so its
        // right edge stays in line with the rows above, at 200 for a file.
        const int width = valueWidth + (row.label ? 0 : kValueX - kLabelX);
        PlacePageControl(*row.value, x, row.height > kRowHeight ? y : y + 2, width,
                         row.height > kRowHeight ? row.height - 2 : 8);
        shown.insert(row.value);
        // The tall control is the last row, so it can take up the page's extra height; the rights
        // rows below it hang on the bottom edge and move down with it.
        if (row.height > kRowHeight)
            AddAnchor(row.value, TOP_LEFT, BOTTOM_RIGHT);
        else
            AddAnchor(row.value, TOP_LEFT, TOP_RIGHT);
        y += row.height;
    }
    // The rows lie 12 units apart with boxes 10 high, which leaves a gap of 2. Index 2 * i is the
    // read box of a row and 2 * i + 1 its write box.
    for (std::size_t i = 0; i < 3; ++i) {
        const int rowY = y + 2 + static_cast<int>(i) * 12;
        CCheckButton& read = m_cbRights[2 * i];
        CCheckButton& write = m_cbRights[2 * i + 1];
        PlacePageControl(m_stRightsLabels[i], kLabelX, rowY + 2, kValueX - kLabelX - 2, 8);
        PlacePageControl(read, kValueX, rowY, 50, 10);
        PlacePageControl(write, kValueX + 55, rowY, 50, 10);
        AddAnchor(&m_stRightsLabels[i], BOTTOM_LEFT);
        AddAnchor(&read, BOTTOM_LEFT);
        AddAnchor(&write, BOTTOM_LEFT);
    }
    // A row control must be in this list to be hidden for the kinds that do not use it, so a new
    // one has to be added here as well as to the rows.
    CWnd* all[] = {&m_stPathLabel,       &m_stPath,          &m_stNameLabel,        &m_stOriginalName,
                   &m_stOwnerLabel,      &m_stOwner,         &m_stSizeLabel,        &m_stSize,
                   &m_stCreatedLabel,    &m_stCreated,       &m_stModifiedLabel,    &m_stModified,
                   &m_stModifiedByLabel, &m_stModifiedBy,    &m_stFolderLinksLabel, &m_stFolderLinks,
                   &m_tcFolderLinks,     &m_stContainsLabel, &m_lcContains};
    for (CWnd* control : all)
        control->ShowWindow(shown.contains(control) ? SW_SHOW : SW_HIDE);
    // Other kinds have no preview, and their values use its space.
    if (file) {
        PlacePageControl(m_stPreview, 204, kFirstRowY, 90, 70);
        AddAnchor(&m_stPreview, TOP_RIGHT);
    }
    m_stPreview.ShowWindow(file ? SW_SHOW : SW_HIDE);
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
}

BOOL CVPropPageArchiveFileGeneral::OnInitDialog()
{
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    // After a failed load the controls exist but are neither placed nor filled.
    if (IsLoadFailed())
        return TRUE;
    // Under an application object of another class the tree simply has no icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_tcFolderLinks.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    const CRowFiles* row = FirstRow();
    const bool container =
        row && (row->GetType() == CRowFiles::kTypeFolder || row->GetType() == CRowFiles::kTypeProject);
    // The number of rows goes before the type: two folders are eSeveral, not eContainer. Without a
    // row the result is eFile. LayOut and InitFromSelection both read m_kind, so it must be
    // settled first.
    m_kind = RowCount() > 1 ? EKind::eSeveral : (container ? EKind::eContainer : EKind::eFile);

    SetFontColorForHeaderDescriptors(&m_header.stNameLabel, &m_header.stTypeLabel, &m_header.stUUIDLabel);
    for (CPropLabel* label : {&m_stPathLabel, &m_stNameLabel, &m_stOwnerLabel, &m_stSizeLabel, &m_stCreatedLabel,
                              &m_stModifiedLabel, &m_stModifiedByLabel, &m_stFolderLinksLabel, &m_stRightsLabels[0],
                              &m_stRightsLabels[1], &m_stRightsLabels[2], &m_stContainsLabel})
        label->SetTextColor(kPropLabelColor, true);
    // The type column gets the address of m_mapTypeNames, which is still empty here; FillContents
    // adds the names along with the rows.
    if (m_kind != EKind::eFile)
        kez::properties::SetUpContentsColumns(
            m_lcContains,
            ADTexter<unsigned short, ADTexterDataTypeNameFromIdFixed>(ADTexterDataTypeNameFromIdFixed(&m_mapTypeNames)),
            ADLesser<unsigned short, ADLesserDataTypeNameFromId>(ADLesserDataTypeNameFromId(0)));
    LayOut();
    InitFromSelection();
    // Has to be a control that LayOut shows for this kind.
    m_pWndLastFocus = m_kind == EKind::eFile ? static_cast<CWnd*>(&m_tcFolderLinks) : &m_lcContains;
    return TRUE;
}

void CVPropPageArchiveFileGeneral::InitFromSelection()
{
    // Emptied first, so a value that neither pass supplies is blank.
    for (CWnd* text : std::initializer_list<CWnd*>{&m_stPath, &m_stCreated, &m_stModified, &m_stModifiedBy, &m_stSize,
                                                   &m_stFolderLinks})
        text->SetWindowTextW(L"");
    const CRowFiles* row = FirstRow();
    if (!row)
        return;
    // With several objects the first row would speak for one of them, so its texts are not used.
    if (m_kind != EKind::eSeveral) {
        m_header.stName.SetWindowTextW(row->GetName().GetText().c_str());
        m_header.stType.SetWindowTextW(GetArchiveTypeNameText(*row).c_str());
        m_header.edUUID.SetWindowTextW(kez::utils::Utf8ToWide(row->GetUUID().ToString_8_4_4_4_12().c_str()).c_str());
        m_stOwner.SetWindowTextW(GetArchiveOwnerText(*row).c_str());
        if (row->HasDateCreated() && row->GetDateCreated().IsSet())
            m_stCreated.SetWindowTextW(DateText(row->GetDateCreated().GetTime()).c_str());
    }
    if (m_kind != EKind::eFile) {
        m_stNameLabel.SetWindowTextW(L"Name:");
        ShowContainerIcon();
    }
    if (m_kind == EKind::eSeveral)
        ShowMultipleSelection();
    // Returns at once if the record is not there yet; the same filling then runs from
    // OnFileProperties.
    OnFilePropertiesArrived();
}

void CVPropPageArchiveFileGeneral::ShowMultipleSelection()
{
    for (CWnd* text : std::initializer_list<CWnd*>{&m_stOriginalName, &m_stPath, &m_stCreated, &m_header.stName,
                                                   &m_header.stType, &m_header.edUUID})
        text->SetWindowTextW(kez::properties::kMultiSelectionText);
    m_stOriginalName.EnableWindow(FALSE);
}

void CVPropPageArchiveFileGeneral::ShowContainerIcon()
{
    // The icon depends on the number of rows and the first row's type; type 0 is passed when there
    // is no row.
    const CRowFiles* row = FirstRow();
    auto* bitmap = new CBitmap;
    bitmap->CreateFromPixmap(
        kez::ui::LoadIconPixmap(kez::properties::ContainerIconId(RowCount(), row ? row->GetType() : 0),
                                KezAD::kObjectIconSide, KezAD::kObjectIconSide));
    ShowHeaderBitmap(m_header, bitmap);
}

void CVPropPageArchiveFileGeneral::ShowFileIcon(const SArchiveFileProp& prop)
{
    // The stored icon, or the icon of the object's kind when the archive holds none.
    KezObjectIcon::SMarks marks;
    // More than one stored path means that the object is linked more than once.
    marks.multiLinked = prop.m_vecPaths.size() > 1;
    const QPixmap icon =
        KezObjectIcon::Draw(&prop.m_Icon, prop.m_usType, marks, KezAD::kObjectIconSide, KezAD::kObjectIconSide);
    // If nothing could be drawn, the header keeps the icon it has.
    if (!icon.isNull()) {
        auto* bitmap = new CBitmap;
        bitmap->CreateFromPixmap(icon);
        ShowHeaderBitmap(m_header, bitmap);
    }
    // The static control refers to the bitmap and does not copy it, so the bitmap is a member and
    // lives until OnDestroy.
    if (kez::properties::DrawPreviewBitmap(prop.m_Preview, m_bmpPreview))
        m_stPreview.SetBitmap(m_bmpPreview);
}

void CVPropPageArchiveFileGeneral::OnFileProperties()
{
    OnFilePropertiesArrived();
}

// May run more than once: the texts are set anew, and the links and contents are emptied before
// they are filled. False means that the record, the links tree or the first row was not there and
// nothing was changed.
bool CVPropPageArchiveFileGeneral::OnFilePropertiesArrived()
{
    if (!CanFill() || !m_tcFolderLinks.GetSafeHwnd())
        return false;
    const SArchiveFileProp& prop = GetArchiveSheet().GetFileProp();
    const CRowFiles* row = FirstRow();
    if (!row)
        return false;

    if (m_kind == EKind::eFile)
        ShowFileIcon(prop);
    else
        ShowContainerIcon();
    if (m_kind != EKind::eSeveral) {
        m_header.stName.SetWindowTextW(row->GetName().GetText().c_str());
        m_header.stType.SetWindowTextW(GetArchiveTypeNameText(*row).c_str());
        m_header.edUUID.SetWindowTextW(kez::utils::Utf8ToWide(prop.m_Uuid.ToString_8_4_4_4_12().c_str()).c_str());
        if (m_kind == EKind::eContainer && !prop.m_vecPaths.empty()) {
            // The link path from its first '/' up to its last one: the folder it lies in.
            const std::wstring& link = prop.m_vecPaths.front().m_Path;
            // For "Archive/Docs/Plans/Q1" the slashes are at 7 and 18, so the 11 characters
            // "/Docs/Plans" follow the root. With a single slash both positions are equal and the
            // root stands alone.
            const std::size_t first = link.find(L'/');
            const std::size_t last = link.rfind(L'/');
            const std::wstring within = first == std::wstring::npos ? std::wstring() : link.substr(first, last - first);
            m_stPath.SetWindowTextW((prop.m_Root + within).c_str());
        }
    } else {
        ShowMultipleSelection();
    }

    // The number is the fallback for a record without an owner name.
    wchar_t owner[16];
    std::swprintf(owner, 16, L"%u", static_cast<unsigned>(prop.m_usOwner));
    m_stOwner.SetWindowTextW(prop.m_OwnerName.empty() ? owner : prop.m_OwnerName.c_str());
    // An id that the record's user list does not know gives null and is shown as "N/A".
    const CAUser* modifier = prop.m_Users.GetUser(prop.m_usModifiedBy);
    m_stModifiedBy.SetWindowTextW(modifier ? kez::utils::FromUtf8(modifier->Name()).c_str() : L"N/A");
    if (m_kind != EKind::eSeveral) {
        std::wstring original;
        if (!prop.m_vecPaths.empty()) {
            // The original name is the last part of the first stored path, whereas the header
            // shows the name from the row.
            original = prop.m_vecPaths.front().m_Path;
            std::replace(original.begin(), original.end(), L'/', L'\\');
            const std::size_t last = original.rfind(L'\\');
            if (last != std::wstring::npos)
                original.erase(0, last + 1);
        }
        m_stOriginalName.SetWindowTextW(original.c_str());
        m_stCreated.SetWindowTextW(DateText(prop.m_i64Created).c_str());
    }
    m_stModified.SetWindowTextW(DateText(prop.m_i64Modified).c_str());
    // The per-type totals decide. Where there are none, a file shows its own size and the other
    // kinds keep the text they have.
    if (!prop.m_mapTypeStatistics.empty())
        FillContents(prop);
    else if (m_kind == EKind::eFile)
        m_stSize.SetWindowTextW(kez::properties::SizeWithBytesText(prop.m_ui64Size).c_str());

    m_tcFolderLinks.DeleteAllItems();
    // The keys are item handles, which mean nothing once the items are deleted, so tree and map
    // are emptied together.
    m_mapTreeLinks.clear();
    for (const SArchiveFilePathEntry& path : prop.m_vecPaths)
        AddFolderLinkItem(path.m_Folder, path.m_Path, path.m_usParentType);
    KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(prop.m_vecPaths.size()), &m_stFolderLinks);

    // kRightBits must follow the order of the boxes, read before write for user, group and world:
    // index 3 is the group's write right.
    for (int i = 0; i < kRightCount; ++i)
        m_cbRights[i].SetCheck((prop.m_usRights & kRightBits[i]) ? 1 : 0);
    return true;
}

void CVPropPageArchiveFileGeneral::FillContents(const SArchiveFileProp& prop)
{
    m_stSize.ShowWindow(SW_SHOW);
    m_lcContains.DeleteAllRows(false, true);
    for (const auto& [key, totals] : prop.m_mapTypeStatistics) {
        const auto type = static_cast<unsigned short>(totals.m_uiType);
        // The type column takes its text from this map, so the name has to be there before the row
        // is drawn.
        m_mapTypeNames[type] = totals.m_Text;
        // Folders and projects get size 0 here, in line with the summary, which leaves them out of
        // its sum.
        auto* row = new CRowFileSummary(
            type, static_cast<unsigned int>(totals.m_ui64Count),
            type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject ? 0 : totals.m_ui64TotalSize);
        row->SetImageSmall(kez::explore::GetImageIndexForObjectType(type));
        // The list takes over the rows it accepts; a refused one still belongs to this method and
        // would leak if it were not deleted.
        if (!m_lcContains.AddRow(row, false))
            delete row;
    }
    // The virtual list learns its length here.
    m_lcContains.SetItemCountEx(static_cast<int>(m_lcContains.GetRowCount()));
    m_lcContains.Sort(false);
    m_lcContains.SetRedraw(TRUE);
    m_lcContains.Invalidate();
    m_stSize.SetWindowTextW(ContentsSummary(prop).c_str());
}

// ---- Folder links ----

bool CVPropPageArchiveFileGeneral::AddFolderLinkItem(const CUUID& folder, const std::wstring& linkPath,
                                                     unsigned short type)
{
    std::wstring text;
    // Without a folder part no item is made, and the path gets no entry in m_mapTreeLinks either.
    if (!FolderLinkItemText(linkPath, text))
        return false;
    const int image = kez::explore::GetImageIndexForObjectType(type);
    // TVI_SORT orders the items by text and not as in the record, so the map uses the handle and
    // not a position.
    HTREEITEM item = m_tcFolderLinks.InsertItem(text.c_str(), image, image, TVI_ROOT, TVI_SORT);
    if (!item)
        return false;
    m_tcFolderLinks.SetItemData(item, type);
    // The item's text cannot lead back to the folder; its id and type for the link commands come
    // from here.
    m_mapTreeLinks[item] = SFolderLink{folder, type};
    return true;
}

HTREEITEM CVPropPageArchiveFileGeneral::ChosenItem() const
{
    // During a right-click the tree marks the item under the cursor as drop target without
    // selecting it, so this mark goes before the selection.
    HTREEITEM item = m_tcFolderLinks.GetDropHilightItem();
    return item ? item : m_tcFolderLinks.GetSelectedItem();
}

void CVPropPageArchiveFileGeneral::OnFolderLinkRClick(NMHDR*, LRESULT* pResult)
{
    // Nonzero tells the tree that the click has been dealt with.
    if (pResult)
        *pResult = 1;
    // The cursor's position is in screen coordinates: the menu takes it as it is, while the hit
    // test needs it relative to the tree.
    const QPoint position = QCursor::pos();
    POINT local{position.x(), position.y()};
    m_tcFolderLinks.ScreenToClient(&local);
    // A click beside the items leaves the selection alone, and the menu then applies to the item
    // selected before.
    if (HTREEITEM hit = m_tcFolderLinks.HitTest(CPoint(local.x, local.y)))
        m_tcFolderLinks.SelectItem(hit);
    HTREEITEM item = ChosenItem();
    const auto found = item ? m_mapTreeLinks.find(item) : m_mapTreeLinks.end();
    if (found == m_mapTreeLinks.end()) {
        AfxMessageBox(kez::properties::kNoFolderLinksMessage, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        return;
    }
    // The menu commands read the selected item when they run, so the chosen item must be the
    // selected one before the menu opens.
    m_tcFolderLinks.SelectItem(item);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const std::wstring name = FolderNameOfItem(m_tcFolderLinks.GetItemText(item));
    menu.AppendMenu(MF_STRING, ID_LINK_SELECT, L"Select in &archives view");
    menu.AppendMenu(MF_STRING, ID_LINK_PROPERTIES,
                    kez::properties::FolderLinkPropertiesText(found->second.type, name).c_str());
    // The default entry does the same as a double-click.
    menu.SetDefaultItem(ID_LINK_SELECT);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, position.x(), position.y(), this);
}

void CVPropPageArchiveFileGeneral::OnFolderLinkDblClk(NMHDR*, LRESULT* pResult)
{
    // Without a selected item the result stays untouched and the tree handles the double-click by
    // itself.
    if (!m_tcFolderLinks.GetSelectedItem())
        return;
    if (pResult)
        *pResult = 1;
    OnLinkSelect();
}

void CVPropPageArchiveFileGeneral::OnLinkSelect()
{
    HTREEITEM item = m_tcFolderLinks.GetSelectedItem();
    // An item that is not in the map belongs to no known folder, and the command ends without a
    // message.
    const auto found = item ? m_mapTreeLinks.find(item) : m_mapTreeLinks.end();
    const CRowFiles* row = FirstRow();
    if (found == m_mapTreeLinks.end() || !row)
        return;
    // The object's id alone would not tell which of its links is meant, so the folder's id goes
    // with it.
    GetArchiveSheet().SelectInArchivesView(row->GetUUID(), found->second.folder);
}

void CVPropPageArchiveFileGeneral::OnLinkProperties()
{
    HTREEITEM item = m_tcFolderLinks.GetSelectedItem();
    const auto found = item ? m_mapTreeLinks.find(item) : m_mapTreeLinks.end();
    if (found == m_mapTreeLinks.end())
        return;
    const unsigned short type = found->second.type;
    const std::wstring name = FolderNameOfItem(m_tcFolderLinks.GetItemText(item));
    // The link knows the folder's id, name and type but has no row for it, so one is put together
    // from these three, with 0 for the rest.
    CRowFiles row(0, found->second.folder.GetGUID(), name, type, 0, false);
    // Projects are told apart here; a parent of another type is labelled "Folder".
    SetArchiveTypeNameText(row, type == CRowFiles::kTypeProject ? L"Project" : L"Folder");
    const SFilePathParts& archive = GetArchiveSheet().GetArchivePath();
    const std::wstring title = L"Properties for '" + name + L"' in archive '" + archive.GetFullPath() + L"'";
    kez::shell::GetArchiveFileProperties().DisplayRow(archive, row, title, AfxGetMainWnd());
}

void CVPropPageArchiveFileGeneral::CopyFolderLinkToClipboard()
{
    if (HTREEITEM item = ChosenItem())
        ClipboardUtility::CopyTextToClipboard(CopiedLinkText(m_tcFolderLinks.GetItemText(item)),
                                              m_tcFolderLinks.GetSafeHwnd());
}

BOOL CVPropPageArchiveFileGeneral::PreTranslateMessage(MSG* pMsg)
{
    // Taken over just when the links tree has the focus and there is an item to copy. Otherwise
    // the key goes on to the base class, so other controls keep their own Ctrl+C.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        m_tcFolderLinks.GetSafeHwnd() && CWnd::GetFocus() == &m_tcFolderLinks && ChosenItem()) {
        CopyFolderLinkToClipboard();
        return TRUE;
    }
    return CDlgPropertyPageBase::PreTranslateMessage(pMsg);
}

BOOL CVPropPageArchiveFileGeneral::OnKillActive()
{
    // The base gets its turn in either case, but after a failed load its refusal is overruled, so
    // the page can still be left.
    const BOOL result = CDlgPropertyPageBase::OnKillActive();
    return IsLoadFailed() ? TRUE : result;
}

void CVPropPageArchiveFileGeneral::OnDestroy()
{
    // The controls must let go of the bitmaps before m_bmpPreview is deleted, or the preview would
    // refer to a dead one. The base comes last, when the page's own rows and pictures are already
    // released.
    m_header.stIcon.SetBitmap(nullptr);
    m_stPreview.SetBitmap(nullptr);
    m_bmpPreview.DeleteObject();
    m_lcContains.DeleteAllRows(false, false);
    CDlgPropertyPageBase::OnDestroy();
}

namespace kez::archiveprops {

// The page is made with new and not kept here, so its lifetime is up to the caller.
CDlgPropertyPageBase* NewArchiveFilePageGeneral(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileGeneral(sheet);
}

} // namespace kez::archiveprops
