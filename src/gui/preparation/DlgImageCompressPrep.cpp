/*
 * Collects the images to compress from the selected and scanned rows and leaves out those that the
 * two options exclude. WriteChosenValue copies the controls into members, which the tests for each
 * row read, so it has to run before rows are registered. RegisterSelectedRow and AddRegisteredRow
 * decide whether a row passes, and RegisterTestedRow records the outcome: refused objects go into
 * m_refused, the others get their folder-link counter. PrepareHandOver comes last; it deletes the
 * rows that are not wanted and writes the compression mode into the remaining ones.
 */
#include "gui/preparation/DlgImageCompressPrep.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/LabelFit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/preparation/VThreadDlgCompressPrepare.h"

#include <algorithm>
#include <new>

namespace {

// Built once, on the first call. The mode list, its label and the scene option are not part of it;
// CreateOptionControls places them.
const SPreparationLayout& CompressLayout()
{
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgImgComprPrep::IDD;
        l.caption = L"Compress images";
        l.width = 196;
        l.height = 137;
        l.exclusive = {CDlgImgComprPrep::IDC_CB_EXCLUSIVE_OBJECTS, 6, 44, 184, 10};
        l.progressGroup = {CDlgImgComprPrep::IDC_GB_PROGRESS, 6, 62, 184, 36};
        l.progressGroupText = L"Scan %s progress";
        l.progressText = {CDlgImgComprPrep::IDC_ST_PROGRESS, 12, 72, 174, 8};
        l.progressTextStyle = SS_PATHELLIPSIS;
        l.progressBar = {CDlgImgComprPrep::IDC_PC_PROGRESS, 11, 81, 172, 12};
        l.autoContinue = {CDlgImgComprPrep::IDC_CB_AUTO_CONTINUE, 6, 106, 78, 10};
        l.start = {CDlgImgComprPrep::IDC_PB_SET, 90, 104, 48, 14};
        l.cancel = {CDlgImgComprPrep::IDC_PB_CANCEL, 142, 104, 48, 14};
        return l;
    }();
    return layout;
}

// Pairs a list text with its mode. The mode travels as item data, so the entries can be reordered
// without changing what is stored.
struct SModeEntry
{
    const wchar_t* text;
    unsigned short mode;
};
constexpr SModeEntry kModes[] = {
    {L"Select automatically", CDlgImgComprPrep::kModeAutomatic},
    {L"DXT1", CDlgImgComprPrep::kModeDxt1},
    {L"DXT5", CDlgImgComprPrep::kModeDxt5},
};

// Counts the objects that refer to one; stops at the second.
bool CountFileLink(const char*, const VDBFD* record, void* userData)
{
    // The return value steers the enumeration: true asks for the next link, false ends it. The
    // first link makes the count 1 and goes on, the second makes it 2 and stops. A null record
    // still counts as a link.
    auto* count = static_cast<int*>(userData);
    // A link from an object that does not exist references nothing.
    if (record != nullptr && record->IsMissing())
        return true;
    return ++*count < 2;
}

// Gives 0 when the row has no usable link column or the column holds no value.
unsigned FolderLinksOf(const CRowFiles& row)
{
    const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(row.FindValue(CRowFiles::eColFolderLinks));
    return links && links->Get() ? *links->Get() : 0;
}

} // namespace

CDlgImgComprPrep::CDlgImgComprPrep(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                   std::vector<CRowFiles*>* prepared, bool suppress)
    : CDlgPreparationBase(parent, finishedMessage, singleItemName, prepared, suppress)
{
    // Called from this constructor's body, so that virtual calls made during the creation reach
    // the overrides of this class.
    CreateModeless();
}

CDlgImgComprPrep::~CDlgImgComprPrep() = default;

const SPreparationLayout& CDlgImgComprPrep::GetLayout() const
{
    return CompressLayout();
}

UINT CDlgImgComprPrep::GetThreadMessageId() const
{
    return CVCompressPrepare::m_uMsg;
}

std::wstring CDlgImgComprPrep::GetOutOfMemoryText() const
{
    return L"Image compression can not be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgImgComprPrep::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Retrieving images can not be done!\n\nReason:\nYou are not logged into the Kez QZ Server '" + serverName +
           L"'!";
}

std::wstring CDlgImgComprPrep::GetNoSessionText() const
{
    return L"Retrieving images can not be done right now!\n\nReason:\nNo worker session could be acquired.\nPlease "
           L"wait until another job is done and then try again.";
}

std::wstring CDlgImgComprPrep::GetDialogCaption() const
{
    if (GetSingleItemName().empty())
        return L"Compress images...";
    return L"Compress images of '" + GetSingleItemName() + L"'...";
}

CVThreadDlgPreparationBase* CDlgImgComprPrep::CreatePreparationThread()
{
    return new (std::nothrow) CVCompressPrepare(this);
}

void CDlgImgComprPrep::CreateOptionControls()
{
    m_stLabel.Create(L"Static", L"Image compression:", WS_CHILD | WS_VISIBLE | SS_LEFT,
                     ::DialogUnitsToPixels(6, 8, 66, 8), this, static_cast<UINT>(IDC_ST_COMPRESSION));
    m_cbMode.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                    ::DialogUnitsToPixels(78, 6, 102, 63), this, static_cast<UINT>(IDC_CB_COMPRESSION));
    m_chkScenes.Create(L"Button", L"Do not compress if used by more than 1 scene", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       ::DialogUnitsToPixels(6, 33, 184, 10), this, static_cast<UINT>(IDC_CB_SCENES));
}

void CDlgImgComprPrep::FillOptionControls()
{
    for (const SModeEntry& entry : kModes) {
        const int index = m_cbMode.AddString(entry.text);
        // A negative index means that the text was not added, so there is no item to attach the
        // mode to.
        if (index >= 0)
            m_cbMode.SetItemData(index, entry.mode);
    }
    // The first entry is preselected, which makes IsOptionUsable true from the start.
    m_cbMode.SetCurSel(0);
    // The label needs more than its template width in this platform's font: it keeps one line
    // and the list starts after it, keeping its right edge.
    const int more = kez::ui::TextShortfall(m_stLabel);
    if (more <= 0)
        return;
    CRect label = kez::ui::GetRectInAncestor(m_stLabel, *this);
    CRect list = kez::ui::GetRectInAncestor(m_cbMode, *this);
    // The list gives up at most half its width. With a list 200 pixels wide, a shortfall of 30
    // moves the edge by 30, but one of 120 moves it by only 100 and the label stays 20 short.
    const int moved = std::min(more, std::max(list.Width() / 2, 0));
    label.right += moved;
    // Only the left edge moves, so the list gets narrower and its right edge stays in line.
    list.left += moved;
    m_stLabel.MoveWindow(label.left, label.top, label.Width(), label.Height(), FALSE);
    m_cbMode.MoveWindow(list.left, list.top, list.Width(), list.Height(), FALSE);
}

// Null entries are passed over. A missing row list counts as having no other objects.
bool CDlgImgComprPrep::HasObjectsOtherThanImagesOrContainers() const
{
    const std::vector<CRowFiles*>* rows = GetPreparedRows();
    if (!rows)
        return false;
    return std::any_of(rows->begin(), rows->end(), [](const CRowFiles* row) {
        return row && row->GetType() != kTypeImage && !IsFolderOrProject(row->GetType());
    });
}

void CDlgImgComprPrep::InitAreaAndOptions()
{
    m_bOtherObjects = HasObjectsOtherThanImagesOrContainers();
    // Only images: nothing to walk, so the progress group goes and the dialog shrinks by it.
    AdaptWindowHeight(IsProgressAreaShown() ? 0 : -CalculateWindowHeightDifference(true));
    CCheckButton& exclusive = GetExclusiveCheck();
    const bool containers = !IsNoContainers();
    // The option concerns folders, so it is offered only when the selection has a folder or
    // project and the dialog is not suppressed. Where offered it starts checked, otherwise it is
    // cleared.
    const bool offered = containers && !IsSuppressed();
    exclusive.EnableWindow(offered ? TRUE : FALSE);
    if (offered)
        exclusive.SetCheck(BST_CHECKED);
    else
        exclusive.SetCheck(BST_UNCHECKED);
    // The scene option needs something besides images and containers in the selection; it starts
    // unchecked in either case.
    m_chkScenes.EnableWindow(m_bOtherObjects ? TRUE : FALSE);
    m_chkScenes.SetCheck(BST_UNCHECKED);
    if (IsProgressAreaShown()) {
        const wchar_t* what = L"subfolder(s)";
        if (m_bOtherObjects)
            what = containers ? L"subfolder(s) and scene(s)" : L"scene(s)";
        // The placeholder is replaced as plain text, not through a format call: "Scan %s progress"
        // becomes, for example, "Scan subfolder(s) and scene(s) progress".
        std::wstring text = GetLayout().progressGroupText;
        if (const std::size_t at = text.find(L"%s"); at != std::wstring::npos)
            text.replace(at, 2, what);
        GetProgressGroup().SetWindowTextW(text.c_str());
    }
}

// A negative difference shortens the dialog: with -40 the window loses 40 pixels at the bottom and
// the three controls below the progress group move up by 40. The shift is relative to the current
// positions, so a second call with the same value would add to the first.
void CDlgImgComprPrep::AdaptWindowHeight(int difference)
{
    const int show = IsProgressAreaShown() ? SW_SHOW : SW_HIDE;
    GetProgressGroup().ShowWindow(show);
    GetProgressText().ShowWindow(show);
    GetProgressBar().ShowWindow(show);
    // The visibility above is set even when no height changes.
    if (difference == 0)
        return;
    RECT window{};
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + difference,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveControlBy(GetAutoContinueCheck(), difference);
    MoveControlBy(GetStartButton(), difference);
    MoveControlBy(GetCancelButton(), difference);
}

// This dialog has no walk option of its own to ask: whenever the progress area is shown there is
// something to scan, and the walk runs.
bool CDlgImgComprPrep::IsWalkChosen() const
{
    return IsProgressAreaShown();
}

bool CDlgImgComprPrep::IsOptionUsable()
{
    return m_cbMode.GetCurSel() != CB_ERR;
}

void CDlgImgComprPrep::WriteChosenValue()
{
    // Needs a selected entry, since without one there is no item data to read; IsOptionUsable
    // tells whether that holds.
    m_usMode = static_cast<unsigned short>(m_cbMode.GetItemData(m_cbMode.GetCurSel()));
    // The conditions under which the option is offered are tested again, so a check mark alone
    // does not turn it on.
    m_bExclusiveOption = !IsSuppressed() && !IsNoContainers() && GetExclusiveCheck().GetCheck() == BST_CHECKED;
    m_bSceneOption = m_chkScenes.IsWindowVisible() && m_chkScenes.GetCheck() == BST_CHECKED;
}

bool CDlgImgComprPrep::RegisterSelectedRow(CRowFiles* row, bool)
{
    if (!row)
        return CDlgPreparationBase::AddRegisteredRow(row, false);
    const std::uint16_t serverId = row->GetServerIndex();
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    // Stays null for a server id outside 1 to 254 or a server that is not connected. The tests
    // then let the object pass.
    CKezDbI* connection = servers && serverId >= 1 && serverId <= 254 ? servers->GetServer(serverId) : nullptr;
    SRoot root{connection, {}};
    if (!IsFolderOrProject(row->GetType())) {
        // A selected object has no walk root above it: with the exclusive-objects option no
        // folder but its own may list it.
        if (FindRegisteredRow(row->GetUUID()))
            return false;
        bool passes = true;
        // The root has no path here, so IsToBeCompressed skips its host-folder test and checks
        // only the scene option. IsInOneFolderOnly takes over the exclusive-objects part.
        if (m_bSceneOption || m_bExclusiveOption)
            passes = IsToBeCompressed(connection, row->GetUUID(), root) &&
                     (!m_bExclusiveOption || !connection || IsInOneFolderOnly(*connection, row->GetUUID()));
        // Not appended, because a selected row is among the prepared rows already.
        return RegisterTestedRow(row, passes, false);
    }
    // Only the host-folder test reads the path.
    if (connection && m_bExclusiveOption && !row->GetUUID().IsNull())
        root.path = connection->GetPathName(row->GetUUID(), true);
    return AddRegisteredRow(row, connection, root, false);
}

// True for no folder or one. The enumeration stops at the second existing folder, since further
// ones cannot change the answer; links from missing folders are not counted.
bool CDlgImgComprPrep::IsInOneFolderOnly(CKezDbI& connection, const CUUID& uuid)
{
    int folders = 0;
    const CVDBFile file(&connection);
    file.EnumFolderLinks(
        uuid,
        [&folders](const char*, const VDBFD* record, void*) {
            if (record && !record->IsMissing())
                ++folders;
            return folders < 2;
        },
        nullptr, eRequestType);
    return folders < 2;
}

bool CDlgImgComprPrep::AddRegisteredRow(CRowFiles* row, CKezDbI* connection, const SRoot& root, bool append)
{
    if (!row)
        return CDlgPreparationBase::AddRegisteredRow(row, false);
    // An object reached by several ways is tested once, against the root that leads to it first;
    // later arrivals get false.
    if (FindRegisteredRow(row->GetUUID()))
        return false;
    bool passes = true;
    // Folders and projects are not tested, and with both options off nothing is read from the
    // server.
    if (!IsFolderOrProject(row->GetType()) && (m_bSceneOption || m_bExclusiveOption))
        passes = IsToBeCompressed(connection, row->GetUUID(), root);
    return RegisterTestedRow(row, passes, append);
}

bool CDlgImgComprPrep::RegisterTestedRow(CRowFiles* row, bool passes, bool append)
{
    // A refused object is registered as well, so that meeting it again counts as a duplicate and
    // does not repeat the tests.
    if (!CDlgPreparationBase::AddRegisteredRow(row, false))
        return false;
    const bool container = IsFolderOrProject(row->GetType());
    if (!passes && !container) {
        // A refused selected row stays among the prepared ones until the hand-over drops it.
        m_refused.insert(row->GetUUID());
        return true;
    }
    // Counts the links beyond the first: an image in three folders gets 2, one in a single folder
    // 0. The cast comes before the subtraction, so a missing link count gives -1 and does not wrap
    // around to a huge unsigned number.
    const int counter = container ? 0 : static_cast<int>(FolderLinksOf(*row)) - 1;
    // A counter already there stays.
    row->AddColumn<int>(kColFolderLinkDecrementCtr, counter);
    // Appended rows come under the rule of PrepareHandOver, which deletes those it does not keep.
    if (append)
        GetPreparedRows()->push_back(row);
    return true;
}

// Each option can refuse the object by itself; an object passes when no active option objects.
// Without a connection nothing can be looked up and it passes.
bool CDlgImgComprPrep::IsToBeCompressed(CKezDbI* connection, const CUUID& uuid, const SRoot& root) const
{
    if (!connection)
        return true;
    // An empty root path lets every host folder through.
    if (m_bExclusiveOption && !root.path.empty()) {
        CVDBFile file(connection);
        // An object that cannot be opened passes this test.
        if (file.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0) == 0 &&
            !AreHostFoldersBelowRoot(root, file, uuid, *connection))
            return false;
    }
    if (m_bSceneOption) {
        int count = 0;
        const CVDBFile file(connection);
        file.EnumFileLinks(uuid, &CountFileLink, &count, 0, 0);
        // One referring object is allowed. CountFileLink stops at 2, so the count says "two or
        // more", not how many there are.
        if (count >= 2)
            return false;
    }
    return true;
}

// One host folder whose path does not begin with the root path makes the answer false. Missing
// folders are left out, and an object without any host folder gives true.
bool CDlgImgComprPrep::AreHostFoldersBelowRoot(const SRoot& root, const CVDBFile& file, const CUUID& uuid,
                                               const CKezDbI& connection)
{
    std::vector<CUUID> folders;
    file.EnumFolderLinks(
        uuid,
        [&folders](const char*, const VDBFD* record, void*) {
            if (record && !record->IsMissing())
                folders.push_back(record->uuid);
            return true;
        },
        nullptr, eRequestType);
    return std::ranges::all_of(folders, [&](const CUUID& folder) {
        return connection.GetPathName(folder, false).compare(0, root.path.size(), root.path) == 0;
    });
}

// Has to run after the last row is registered, because m_refused is complete only then. Folders,
// projects and other objects that are not images are dropped here too.
void CDlgImgComprPrep::PrepareHandOver()
{
    std::vector<CRowFiles*>* rows = GetPreparedRows();
    if (!rows)
        return;
    std::erase_if(*rows, [this](CRowFiles* row) {
        if (!row || row->GetType() != kTypeImage || m_refused.contains(row->GetUUID())) {
            // The list owns its rows, so a dropped one is deleted here. The predicate runs exactly
            // once for each element, so no row is deleted twice, and deleting a null entry does
            // nothing.
            delete row;
            return true;
        }
        row->SetOrAddColumn<unsigned short>(kColCompressionMode, m_usMode);
        return false;
    });
}
