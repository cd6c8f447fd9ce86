/*
 * Lets the user pick a kez archive and import it into a folder of a server on a worker thread. The
 * view edits the one SFilePathParts that the frame holds; the frame builds the thread from that
 * path, the two check boxes and the archive's password. The thread answers through registered
 * window messages, and the frame turns these into captions and enabled states of the view's
 * controls. Since the thread works with members of the frame, it must be stopped and waited for
 * before the frame goes away. A registry shared by the frames finds them by server.
 */
#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"

#include "base/archives/VQZMArchive.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/archiveswindow/transfer/ArchiveTransferTexts.h"
#include "gui/archiveswindow/transfer/ArchiveTransferThread.h"
#include "gui/archiveswindow/transfer/TransferDialogTexts.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Also put back by OnMessageNoSession, so that the button offers a new import after a session
// error.
constexpr const wchar_t* kImport = L"Import";
constexpr const wchar_t* kNoteCaption = L"Note:";
// Set when the label is created and again once an error text has had its turn in the same label.
constexpr const wchar_t* kImportNoteText =
    L"Imported objects will not appear automatically in the explorer. Press 'F5' to refresh.";

// A missing server list and an unknown id both give an empty string, so the window title then
// reads: Import archive to server ''.
std::wstring ServerName(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* name = servers != nullptr ? servers->GetServerName(serverId) : nullptr;
    return name != nullptr ? *name : std::wstring();
}

// The exact text in the list, letter case ignored; -1 when absent.
int FindNoCase(const CComboBox& list, const std::wstring& text)
{
    // The first match in list order wins. With "C:\Data" at index 2, a search for "c:\data" gives
    // 2, so a caller that cares about the spelling has to compare the listed text itself, as the
    // browse handler does.
    for (int i = 0; i < list.GetCount(); ++i) {
        std::wstring item;
        list.GetLBText(i, item);
        if (EqualsNoCase(item, text))
            return i;
    }
    return -1;
}

// The forbidden characters of a name, or an empty one.
bool IsAcceptableName(const std::wstring& name)
{
    // True for a name with at least one character and none of the listed ones. "a.b" passes; "a:b"
    // and "x\a.b" fail, so a name that still carries a folder is refused as well.
    return !name.empty() && name.find_first_of(L":\\/|*\"?<>") == std::wstring::npos;
}

} // namespace

// ---- The searcher ----

bool CFileSearcherKez3xArchives::OnFileFound(const std::wstring&, const SFileSearcher::SFoundFile& file)
{
    // Folders are turned away before anything is recorded, so one whose name fits the search
    // pattern cannot become the preselected archive.
    if ((file.attributes & SFileSearcher::g_dwAttributeDirectory) != 0)
        return false;
    m_names.insert(file.name);
    // Strictly later wins: of two files with the same time, the one reported first stays. Since
    // the mark starts at 0 after a reset, a file with time 0 gets into m_names but does not become
    // the last written one.
    if (file.written > m_lastWritten) {
        m_lastWritten = file.written;
        m_strLastWritten = file.name;
    }
    if (file.accessed > m_lastAccessed) {
        m_lastAccessed = file.accessed;
        m_strLastAccessed = file.name;
    }
    return true;
}

// Names and times must go together. If a time of 900 were left over from one folder, a newest file
// of 700 in the next folder would not beat it, and m_strLastWritten would stay empty.
void CFileSearcherKez3xArchives::ResetResults()
{
    m_names.clear();
    m_strLastWritten.clear();
    m_lastWritten = 0;
    m_strLastAccessed.clear();
    m_lastAccessed = 0;
}

// ---- The view ----

BEGIN_MESSAGE_MAP(CVViewArchiveImport, CVResizableFormViewWithNoScrollbars)
ON_CONTROL(CBN_SELCHANGE, CVViewArchiveImport::IDC_CB_ARCHIVE_PATH, &CVViewArchiveImport::OnCbnSelchangeCbArchivePath)
ON_CONTROL(CBN_SELCHANGE, CVViewArchiveImport::IDC_CB_ARCHIVE_NAME, &CVViewArchiveImport::OnCbnSelchangeCbArchiveName)
ON_COMMAND(CVViewArchiveImport::IDC_PB_BROWSE, &CVViewArchiveImport::OnBnClickedPbBrowse)
ON_COMMAND(CVViewArchiveImport::IDC_PB_IMPORT, &CVViewArchiveImport::OnBnClickedPbImport)
ON_COMMAND(CVViewArchiveImport::IDC_CB_BY_NAME, &CVViewArchiveImport::OnBnClickedCbCheckForExistingByName)
ON_COMMAND(CVViewArchiveImport::IDC_PB_CANCEL, &CVViewArchiveImport::OnBnClickedPbCancel)
END_MESSAGE_MAP()

CVViewArchiveImport::CVViewArchiveImport() : CVViewWithFrameSimpleBase<CVFrameArchiveImport>(IDD) {}

CVViewArchiveImport::~CVViewArchiveImport() = default;

BOOL CVViewArchiveImport::PreCreateWindow(CREATESTRUCT& cs)
{
    return CVResizableFormViewWithNoScrollbars::PreCreateWindow(cs);
}

namespace {
// The form in dialog units: the controls end at 234 across and 124 down.
constexpr int kImportFormWidth = 240;
constexpr int kImportFormHeight = 130;
} // namespace

// Builds the form in code. Coordinates are dialog units, converted to pixels for each control, and
// the two anchors say which corners of the form the control's own corners follow when the window
// is resized.
void CVViewArchiveImport::CreateControls()
{
    auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y,
                        int cx, int cy, ANCHOR topLeft, ANCHOR bottomRight) {
        // The window has to exist before AddAnchor, which finds it by its id.
        control.Create(className, text, WS_CHILD | style, ::DialogUnitsToPixels(x, y, cx, cy), this, id);
        AddAnchor(id, topLeft, bottomRight);
    };
    const DWORD visible = WS_VISIBLE;
    // CBS_DROPDOWNLIST allows no typing, so folder and name come from the filled lists or from the
    // browse dialog.
    const DWORD list = visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    place(m_stFolder, L"Static", L"Folder:", visible, IDC_ST_FOLDER, 6, 8, 42, 8, TOP_LEFT, TOP_LEFT);
    place(m_cbArchivePath, L"ComboBox", L"", list, IDC_CB_ARCHIVE_PATH, 48, 6, 132, 30, TOP_LEFT, TOP_RIGHT);
    place(m_pbBrowse, L"Button", L"Browse...", visible | WS_TABSTOP, IDC_PB_BROWSE, 186, 6, 48, 14, TOP_RIGHT,
          TOP_RIGHT);
    place(m_stName, L"Static", L"Name:", visible, IDC_ST_NAME, 6, 28, 42, 8, TOP_LEFT, TOP_LEFT);
    place(m_cbArchiveName, L"ComboBox", L"", list, IDC_CB_ARCHIVE_NAME, 48, 26, 132, 30, TOP_LEFT, TOP_RIGHT);
    place(m_chkByName, L"Button", L"Determine existing objects by same name instead of UUID", visible | WS_TABSTOP,
          IDC_CB_BY_NAME, 6, 44, 228, 10, TOP_LEFT, TOP_LEFT);
    place(m_chkOverwrite, L"Button", L"Overwrite existing objects", visible | WS_TABSTOP, IDC_CB_OVERWRITE, 6, 56, 103,
          10, TOP_LEFT, TOP_LEFT);
    // Style 0 instead of visible: the progress and note labels stay hidden until
    // ShowProgressLabels(true) runs at the start of an import.
    place(m_stProgressCaption, L"Static", L"Progress:", 0, IDC_ST_PROGRESS_CAPTION, 6, 78, 42, 8, TOP_LEFT, TOP_LEFT);
    place(m_stProgress, L"Static", L"Progress...", 0, IDC_ST_PROGRESS, 48, 78, 190, 8, TOP_LEFT, TOP_RIGHT);
    place(m_stNoteCaption, L"Static", kNoteCaption, 0, IDC_ST_NOTE_CAPTION, 6, 96, 42, 8, TOP_LEFT, TOP_LEFT);
    // Two lines: the note is longer than the form is wide.
    place(m_stNote, L"Static", kImportNoteText, 0, IDC_ST_NOTE, 48, 96, 190, 14, TOP_LEFT, BOTTOM_RIGHT);
    // The button row ends at 186 + 48 = 234 across and 110 + 14 = 124 down. With a form of 240 by
    // 130 that leaves a margin of 6 units on both sides; moving the buttons means adjusting the
    // form constants too.
    place(m_pbImport, L"Button", kImport, visible | WS_TABSTOP, IDC_PB_IMPORT, 132, 110, 48, 14, BOTTOM_RIGHT,
          BOTTOM_RIGHT);
    place(m_pbCancel, L"Button", L"Cancel", visible | WS_TABSTOP, IDC_PB_CANCEL, 186, 110, 48, 14, BOTTOM_RIGHT,
          BOTTOM_RIGHT);
    // Must come last, as MakeDefault needs the widgets behind both buttons.
    MakeDefault(m_pbImport, m_pbCancel);
}

// Moves the default role from other to button, so that two buttons do not claim the Enter key at
// once. A button without a widget is passed over. CreateControls uses it in favour of Import, the
// end of an import in favour of Cancel.
void CVViewArchiveImport::MakeDefault(CButton& button, CButton& other)
{
    if (QPushButton* widget = other.Button())
        widget->setDefault(false);
    if (QPushButton* widget = button.Button())
        widget->setDefault(true);
}

void CVViewArchiveImport::OnInitDialog()
{
    // The form's size, which the anchors keep their margins to.
    const RECT design = ::DialogUnitsToPixels(0, 0, kImportFormWidth, kImportFormHeight);
    SetScaleToFitSize(CSize(design.right - design.left, design.bottom - design.top));
    CreateControls();
    // These colours are the resting state; an error recolours both labels with kErrorColor.
    m_stNoteCaption.SetTextColor(kNoteColor);
    m_stNote.SetTextColor(kNoteColor);
    CVFrameArchiveImport* frame = GetFrame();
    SFilePathParts* path = frame != nullptr ? frame->GetArchivePath() : nullptr;
    if (path == nullptr)
        return;
    // The path given by the caller is shown even if the import is about to start by itself, so the
    // user sees what is being imported. Folder and name are tested separately: a valid folder
    // appears although the name is still empty.
    if (SFilePathParts::IsValidFolder(path->m_Folder))
        m_cbArchivePath.SetCurSel(m_cbArchivePath.AddString(path->m_Folder.c_str()));
    const std::wstring name = path->GetFileName();
    if (IsAcceptableName(name))
        m_cbArchiveName.SetCurSel(m_cbArchiveName.AddString(name.c_str()));
}

// Runs the one-time setup and then takes one of two ways: a complete path starts the import
// without a click, otherwise the lists are filled and the user chooses.
void CVViewArchiveImport::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    // A second call must stop here, or CreateControls would create all the controls again.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitDialog();
    CVFrameArchiveImport* frame = GetFrame();
    if (frame == nullptr)
        return;
    // The rest works on exactly one path. With none or several, an error is reported and the form
    // stays without its folder and name lists being filled.
    if (frame->GetArchivePathCount() != 1) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (frame->HasCompletePath()) {
        // False keeps the folder out of the list of recent folders, because the user did not
        // choose it here.
        if (frame->StartImporting())
            OnImportStarted(false);
        return;
    }
    std::vector<std::wstring> folders;
    GetArchiveFoldersFromLRU(folders, false, 10);
    for (const std::wstring& folder : folders)
        m_cbArchivePath.AddString(folder.c_str());
    if (!folders.empty())
        m_cbArchivePath.SetCurSel(0);
    // Without remembered folders this is empty. The call below then clears the name, and the user
    // has to go through Browse to get a path.
    const std::wstring first = folders.empty() ? std::wstring() : folders.front();
    // No null test as in the other methods: the count of one has been checked above.
    frame->GetArchivePath()->m_Folder = first;
    FillCbArchiveNameAndPrepareCorrectUsage(first, std::wstring());
    m_cbArchiveName.SetFocus();
    EnDisablePbImport();
}

// Refills the name list for a folder and keeps list and path in step. An empty name means "choose
// for me", which takes the last written archive; a given name is selected even if the search did
// not find it. Callers follow up with EnDisablePbImport, since the path may have become complete
// or incomplete.
void CVViewArchiveImport::FillCbArchiveNameAndPrepareCorrectUsage(const std::wstring& folder, const std::wstring& name)
{
    CVFrameArchiveImport* frame = GetFrame();
    SFilePathParts* path = frame != nullptr ? frame->GetArchivePath() : nullptr;
    m_cbArchiveName.ResetContent();
    if (path == nullptr)
        return;
    if (folder.empty()) {
        m_cbArchiveName.SetCurSel(-1);
        // No folder, no file: the name and extension of an earlier choice must not survive and be
        // joined to a later folder.
        path->m_Name.clear();
        path->m_Extension.clear();
        return;
    }
    CFileSearcherKez3xArchives searcher;
    searcher.Reset();
    searcher.Search(folder, L"*." + g_strArchiveExtension, SFileSearcher::SSearchCriteria());
    for (const std::wstring& file : searcher.m_names)
        m_cbArchiveName.AddString(file.c_str());
    if (name.empty()) {
        // The path is set first and the entry selected only if SetFileName accepts the name. The
        // list therefore does not show a file that the path lacks.
        if (!searcher.m_strLastWritten.empty() && path->SetFileName(searcher.m_strLastWritten, true, nullptr))
            m_cbArchiveName.SetCurSel(FindNoCase(m_cbArchiveName, searcher.m_strLastWritten));
    } else {
        int index = FindNoCase(m_cbArchiveName, name);
        // A file picked under "All files" may have another extension and so be absent from the
        // search result; it is put at the top to be selectable.
        if (index < 0)
            index = m_cbArchiveName.InsertString(0, name.c_str());
        if (path->SetFileName(name, true, nullptr))
            m_cbArchiveName.SetCurSel(index);
    }
    // Nothing selected, because the folder holds no archive or the name was refused. The old name
    // is dropped so that the path does not pair it with the new folder.
    if (m_cbArchiveName.GetCurSel() < 0)
        path->m_Name.clear();
}

// Takes the same test that StartImporting makes, so the button is live just when a start would get
// past its path check. It reads the frame's path, not the lists, so the path has to be updated
// before the call.
void CVViewArchiveImport::EnDisablePbImport()
{
    CVFrameArchiveImport* frame = GetFrame();
    m_pbImport.EnableWindow(frame != nullptr && frame->HasCompletePath());
}

void CVViewArchiveImport::ShowProgressLabels(bool show)
{
    for (CWnd* label : {static_cast<CWnd*>(&m_stProgressCaption), static_cast<CWnd*>(&m_stProgress),
                        static_cast<CWnd*>(&m_stNoteCaption), static_cast<CWnd*>(&m_stNote)})
        label->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Locks the form once the thread has been started. Path and options must not change under the
// running import, and Import and Cancel stay disabled until eMsgStarted arrives, from when on the
// Import button serves as the pause button.
void CVViewArchiveImport::OnImportStarted(bool recordFolder)
{
    for (CWnd* control :
         {static_cast<CWnd*>(&m_cbArchivePath), static_cast<CWnd*>(&m_pbBrowse), static_cast<CWnd*>(&m_cbArchiveName),
          static_cast<CWnd*>(&m_chkByName), static_cast<CWnd*>(&m_chkOverwrite), static_cast<CWnd*>(&m_pbCancel),
          static_cast<CWnd*>(&m_pbImport)})
        control->EnableWindow(FALSE);
    m_stProgress.SetWindowText(L"Initializing...");
    ShowProgressLabels(true);
    CVFrameArchiveImport* frame = GetFrame();
    // Only a folder that the user imported from by button is remembered; the automatic start
    // passes false.
    if (recordFolder && frame != nullptr && frame->GetArchivePath() != nullptr)
        AddArchiveFolderToLRU(frame->GetArchivePath()->m_Folder);
}

void CVViewArchiveImport::OnCbnSelchangeCbArchivePath()
{
    CVFrameArchiveImport* frame = GetFrame();
    const int index = m_cbArchivePath.GetCurSel();
    if (frame == nullptr || frame->GetArchivePath() == nullptr || index < 0)
        return;
    std::wstring folder;
    m_cbArchivePath.GetLBText(index, folder);
    // An empty entry leaves the folder as it was, and the name list is then filled for that old
    // folder.
    if (!folder.empty())
        frame->GetArchivePath()->m_Folder = folder;
    // The empty name asks for the last written archive of the folder, as the former file name says
    // nothing about the new one.
    FillCbArchiveNameAndPrepareCorrectUsage(frame->GetArchivePath()->m_Folder, std::wstring());
    EnDisablePbImport();
}

void CVViewArchiveImport::OnCbnSelchangeCbArchiveName()
{
    CVFrameArchiveImport* frame = GetFrame();
    const int index = m_cbArchiveName.GetCurSel();
    if (frame == nullptr || frame->GetArchivePath() == nullptr || index < 0)
        return;
    std::wstring name;
    m_cbArchiveName.GetLBText(index, name);
    if (!name.empty())
        frame->GetArchivePath()->SetFileName(name, true, nullptr);
    EnDisablePbImport();
}

// Opens the file dialog at the current choice and takes over its result. Until OK is pressed
// neither path nor lists are touched, so leaving the dialog changes nothing.
void CVViewArchiveImport::OnBnClickedPbBrowse()
{
    CVFrameArchiveImport* frame = GetFrame();
    if (frame == nullptr || frame->GetArchivePath() == nullptr)
        return;
    const std::wstring folder = TextOf(m_cbArchivePath);
    const std::wstring name = TextOf(m_cbArchiveName);
    const std::wstring& extension = g_strArchiveExtension;
    // The filter is made of pairs of label and pattern divided by bars; the double bar ends it.
    const std::wstring filter = L"Kez 3.x archives (*." + extension + L")|*." + extension + L"|All files (*.*)|*.*||";
    CFileDialog dialog(TRUE, extension.c_str(), name.c_str(),
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_SHAREAWARE |
                           OFN_EXPLORER | OFN_ENABLESIZING,
                       filter.c_str(), this);
    dialog.SetFileNameBufferSize(1048);
    dialog.m_ofn.lpstrTitle = L"Please select the kez 3.x archive you want to import from";
    // The dialog keeps just the pointer, so folder must live until DoModal has returned.
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring chosenFolder = dialog.GetFolderPath();
    const std::wstring chosenFile = dialog.GetFileName();
    SFilePathParts& path = *frame->GetArchivePath();
    // Emptied in place, so that a file name refused further down does not leave parts of the
    // former archive behind.
    path = SFilePathParts();
    int index = FindNoCase(m_cbArchivePath, chosenFolder);
    if (index >= 0) {
        std::wstring listed;
        m_cbArchivePath.GetLBText(index, listed);
        // Same folder, other spelling: if "C:\Data" is listed and "C:\data" was chosen, the entry
        // is replaced at its own index. The list keeps its order and does not show the folder
        // twice.
        if (listed != chosenFolder) {
            m_cbArchivePath.DeleteString(static_cast<UINT>(index));
            index = m_cbArchivePath.InsertString(index, chosenFolder.c_str());
        }
    } else {
        index = m_cbArchivePath.InsertString(0, chosenFolder.c_str());
    }
    m_cbArchivePath.SetCurSel(index);
    path.m_Folder = chosenFolder;
    FillCbArchiveNameAndPrepareCorrectUsage(chosenFolder, chosenFile);
    EnDisablePbImport();
}

void CVViewArchiveImport::OnBnClickedCbCheckForExistingByName()
{
    // Warns on ticking, not on unticking. The box stays ticked after the message; the warning is
    // no question.
    if (m_chkByName.GetCheck() == BST_CHECKED)
        AfxMessageBox(L"Warning: You are about to import objects by name.\nYou might overwrite objects with the same "
                      L"names by accident.",
                      MB_OK | MB_ICONEXCLAMATION);
}

// One button with three roles. Without a running thread it starts the import; with one it pauses
// or continues it, depending on the pause code.
void CVViewArchiveImport::OnBnClickedPbImport()
{
    CVFrameArchiveImport* frame = GetFrame();
    if (frame == nullptr)
        return;
    if (frame->IsThreadRunning()) {
        // Disabled until the thread has answered, so that a second click cannot send the opposite
        // request meanwhile. eMsgPaused or eMsgContinued enables it again.
        m_pbImport.EnableWindow(FALSE);
        if (frame->GetThread()->GetPauseCode() != 0)
            frame->ContinueThread();
        else
            frame->PauseThread();
        return;
    }
    // Tested before the thread is created, so that a lack of sessions is told at once. The thread
    // can still fail to get one later and then reports eMsgNoWorkerSession.
    if (!CVFrameArchiveImport::TryAcquireWorkerSession(frame->GetServerId()))
        return;
    if (frame->HasCompletePath()) {
        if (frame->StartImporting())
            OnImportStarted(true);
    } else {
        AfxMessageBox(L"Please select an archive to import!", MB_OK | MB_ICONEXCLAMATION);
    }
}

// Same way as closing the window, so a running import brings up the question first.
void CVViewArchiveImport::OnBnClickedPbCancel()
{
    if (CVFrameArchiveImport* frame = GetFrame())
        frame->OnClose();
}

// ---- The frame ----

const wchar_t* const CVFrameArchiveImport::kPause = L"Pause";
const wchar_t* const CVFrameArchiveImport::kPausing = L"Pausing...";
const wchar_t* const CVFrameArchiveImport::kContinue = L"Continue";
const wchar_t* const CVFrameArchiveImport::kCanceling = L"Canceling...";

// The two registered messages carry the thread's reports to the window: changes of its state to
// OnMessageThread, progress on the archive to OnMessageUpdate.
BEGIN_MESSAGE_MAP(CVFrameArchiveImport, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_REGISTERED_MESSAGE(CVThreadArchiveImport::m_stcuiMessageThread, &CVFrameArchiveImport::OnMessageThread)
ON_REGISTERED_MESSAGE(IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate,
                      &CVFrameArchiveImport::OnMessageUpdate)
END_MESSAGE_MAP()

CVFrameArchiveImport::CVFrameArchiveImport(std::uint16_t serverId, const CUUID& folderId,
                                           std::vector<SFilePathParts> archivePaths)
    : m_uiServerId(serverId), m_paths(std::move(archivePaths)), m_folderId(folderId)
{
}

CVFrameArchiveImport::~CVFrameArchiveImport()
{
    // A window whose creation failed never ran OnDestroy.
    if (m_pThread != nullptr) {
        m_pThread->Stop(nullptr, 1);
        WaitForThreadEnd();
    }
    // OnDestroy has done this already for a window that was really open, so Unregister has to cope
    // with a frame it no longer holds.
    GetRegistry().Unregister(this);
}

CVFrameArchiveImport::Registry& CVFrameArchiveImport::GetRegistry()
{
    // Created on first use and shared by all import frames.
    static Registry registry;
    return registry;
}

BOOL CVFrameArchiveImport::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CVFrameWnd<CVViewArchiveImport>::PreCreateWindow(cs))
        return FALSE;
    // Taken out after the base call, so that an edge set by the base does not come back.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

CVFrameArchiveImport* CVFrameArchiveImport::CreateFrameArchiveImport(std::uint16_t serverId, const CUUID& folderId,
                                                                     const std::vector<SFilePathParts>& archivePaths,
                                                                     CWnd* parent, bool positioned, POINT position,
                                                                     SIZE size)
{
    // Once its window exists, the frame deletes itself; the caller gets a pointer to look at, not
    // to delete.
    auto* frame = new CVFrameArchiveImport(serverId, folderId, archivePaths);
    CRect rect(0, 0, 0, 0);
    if (positioned) {
        rect = CRect(position.x, position.y, position.x + size.cx, position.y + size.cy);
        QScreen* screen = QGuiApplication::screenAt(QPoint(position.x, position.y));
        // The wanted position may lie on no screen, for instance after a monitor was unplugged;
        // the primary screen then sets the limits.
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect work = screen->availableGeometry();
            // Summed by hand because QRect::bottom() gives the last row inside, one less than this
            // edge.
            const LONG bottom = work.y() + work.height();
            const LONG right = work.x() + work.width();
            // Pushes the window back up if it hangs over the work area. With a bottom of 1100 and
            // a limit of 1040 it moves by 1040 - 1100 = -60; its size stays the same. The right
            // edge is treated likewise.
            if (rect.bottom > bottom)
                rect.OffsetRect(0, bottom - rect.bottom);
            if (rect.right > right)
                rect.OffsetRect(right - rect.right, 0);
        }
    }
    const std::wstring title = L"Import archive to server '" + ServerName(serverId) + L"'";
    const DWORD style = positioned ? kStylePositioned : kStyleChild;
    const DWORD exStyle = positioned ? kExStylePositioned : 0;
    if (!frame->Create(nullptr, title.c_str(), style, rect, parent, nullptr, exStyle, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return nullptr;
    }
    return frame;
}

int CVFrameArchiveImport::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (QMainWindow* widget = GetMainWindowWidget()) {
        const RECT total = ::DialogUnitsToPixels(0, 0, CVViewArchiveImport::kWidthDlu, CVViewArchiveImport::kHeightDlu);
        widget->setMinimumSize(total.right - total.left, total.bottom - total.top);
    }
    return 0;
}

bool CVFrameArchiveImport::HasCompletePath() const
{
    return m_paths.size() == 1 && SFilePathParts::IsValid(&m_paths.front(), true);
}

// Creates and starts the thread. True means that it was started, not that the archive could be
// opened or a session was had; such failures come later as messages. The caller then has to lock
// the form through OnImportStarted.
bool CVFrameArchiveImport::StartImporting()
{
    if (!HasCompletePath())
        return false;
    // The pointer stays set until OnMessageFinished resets it. A thread that has run out but whose
    // last message is still in the queue therefore blocks a new start too.
    if (m_pThread != nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return false;
    }
    CVViewArchiveImport* view = GetImportView();
    const bool byName = view != nullptr && view->GetByNameCheck().GetCheck() == BST_CHECKED;
    const bool overwrite = view != nullptr && view->GetOverwriteCheck().GetCheck() == BST_CHECKED;
    // A protected archive opens with the password the archives window remembers for it.
    CVPWD password;
    kez::shell::GetArchivePasswords().GetArchivePassword(m_paths.front().GetFullPath(), password);
    // The thread gets the addresses of m_uiServerId, m_folderId and m_paths, so these must neither
    // move nor change while it runs. The check boxes are passed as values read at this moment.
    m_pThread = std::make_unique<CVThreadArchiveImport>(*this, this, &m_uiServerId, &m_folderId, &m_paths, byName,
                                                        overwrite, password.Unscrambled().c_str());
    // Cleared as soon as the constructor has returned, so the thread cannot fall back on this
    // object for the password.
    password.Clear();
    m_pThread->Start(nullptr);
    return true;
}

bool CVFrameArchiveImport::PauseThread()
{
    return PauseTransferThread(m_pThread.get());
}

bool CVFrameArchiveImport::ContinueThread()
{
    return ContinueTransferThread(m_pThread.get());
}

// Fills in the outputs it has an answer for and leaves the others alone, so callers must set them
// to false first. Asking for pauseRequested without stopping writes nothing at all, not even
// running.
void CVFrameArchiveImport::GetThreadState(bool& running, bool* stopping, bool* pauseRequested) const
{
    if (pauseRequested != nullptr && stopping == nullptr)
        return;
    running = m_pThread != nullptr && m_pThread->IsRunning();
    if (!running)
        return;
    const bool stop = m_pThread->IsStopRequested(nullptr);
    if (stopping != nullptr)
        *stopping = stop;
    // A stop outranks a pause: once a stop is requested, the pause output is left as the caller
    // set it.
    if (!stop && pauseRequested != nullptr)
        *pauseRequested = m_pThread->GetPauseCode() != 0;
}

bool CVFrameArchiveImport::IsThreadRunning() const
{
    bool running = false;
    GetThreadState(running, nullptr, nullptr);
    return running;
}

bool CVFrameArchiveImport::IsThreadStopping() const
{
    bool running = false;
    bool stopping = false;
    GetThreadState(running, &stopping, nullptr);
    return running && stopping;
}

bool CVFrameArchiveImport::IsThreadPausing() const
{
    bool running = false;
    bool stopping = false;
    bool pausing = false;
    GetThreadState(running, &stopping, &pausing);
    return running && !stopping && pausing;
}

// Blocks until the thread has ended if it works for this server. The result is true in either
// case, also for a frame of another server.
bool CVFrameArchiveImport::StopIfOfServer(std::uint16_t serverId)
{
    if (serverId == m_uiServerId && IsThreadRunning()) {
        // The stop must precede the wait. Waiting alone would last until the import is through,
        // and for a paused thread it would have no end.
        DoStopThread();
        WaitForThreadEnd();
    }
    return true;
}

// Asks the thread to stop and returns at once; callers that need the end call WaitForThreadEnd
// afterwards. The buttons are locked so that no pause or second cancel gets in between.
void CVFrameArchiveImport::DoStopThread()
{
    if (m_pThread == nullptr)
        return;
    ShowWindow(SW_HIDE);
    if (CVViewArchiveImport* view = GetImportView()) {
        view->GetProgress().SetWindowText(kCanceling);
        view->GetNoteCaption().SetWindowText(kNoteCaption);
        view->GetNote().SetWindowText(L"This may take some time!");
        view->GetImportButton().EnableWindow(FALSE);
        view->GetCancelButton().EnableWindow(FALSE);
        view->GetCancelButton().SetWindowText(kCanceling);
    }
    // Also opens the gate of a paused thread, so that it can end; never waits.
    m_pThread->Stop(nullptr, 1);
}

void CVFrameArchiveImport::WaitForThreadEnd()
{
    WaitForTransferThreadEnd(m_pThread.get());
}

// The thread has to be gone before the window is, as it posts to this window and uses the frame's
// members. Unregistering here keeps StopFramesOfServer and ShowRunningFrames from reaching a frame
// without a window.
void CVFrameArchiveImport::OnDestroy()
{
    if (m_pThread != nullptr) {
        DoStopThread();
        WaitForThreadEnd();
    }
    UnregisterFrame(this);
    CFrameWnd::OnDestroy();
}

// Closes at once if there is no work to lose, otherwise asks first. The question runs its own
// message loop, so OnMessageFinished can be called in the middle of this method.
void CVFrameArchiveImport::OnClose()
{
    if (CloseTransferWindowWithoutWork(*this, m_pThread.get()))
        return;
    // The thread may end while the question is up: the window then closes after it.
    m_bAsking = true;
    bool pausedBefore = false;
    const int answer = AskToCancelTransfer(
        *m_pThread, L"The import from archive is actually running.\nAre you sure you want to cancel it?", pausedBefore);
    m_bAsking = false;
    // The import ended during the question, and the answer no longer matters. If OnMessageFinished
    // wanted to close, it left m_bClosePending for this place; after a failed import it did not,
    // and the window stays open with its error text.
    if (m_pThread == nullptr) {
        if (m_bClosePending) {
            m_bClosePending = false;
            // Without a thread this second call takes the early way out. The frame may be gone
            // afterwards, so nothing here touches it any more.
            OnClose();
        }
        return;
    }
    // Yes stops the thread. No lets it go on, unless the user had paused it before the question;
    // then it stays paused.
    if (answer == IDYES)
        DoStopThread();
    else if (!pausedBefore)
        ContinueThread();
}

void CVFrameArchiveImport::OnNotifyMessage(const SArchiveUpdateRecord& record)
{
    if (CVViewArchiveImport* view = GetImportView())
        view->GetProgress().SetWindowText(ArchiveProgressNotifyText(record).c_str());
}

void CVFrameArchiveImport::OnFileErrorMessage(const SArchiveUpdateRecord& record)
{
    if (CVViewArchiveImport* view = GetImportView())
        view->GetProgress().SetWindowText(ArchiveProgressFileErrorText(record).c_str());
}

void CVFrameArchiveImport::OnRestoreMessage(const SArchiveUpdateRecord& record)
{
    CVViewArchiveImport* view = GetImportView();
    if (view == nullptr)
        return;
    // The box is disabled during the import, so it still shows the value that was handed to the
    // thread.
    const std::wstring what = view->GetOverwriteCheck().GetCheck() == BST_CHECKED ? L"Overwriting" : L"Skipping";
    view->GetProgress().SetWindowText((what + ArchiveProgressObjectPart(record.m_entry)).c_str());
}

LRESULT CVFrameArchiveImport::OnMessageUpdate(WPARAM wParam, LPARAM lParam)
{
    return IVQZMArchiveUpdateReceiverWin::OnUpdateMessage(*this, wParam, lParam);
}

LRESULT CVFrameArchiveImport::OnMessageThread(WPARAM wParam, LPARAM)
{
    using Thread = CVThreadArchiveImport;
    // The message is allocated by the sender and owned here from now on, so each return frees it.
    // The sender must pass it as a CDynamicCastEnabler pointer, since the cast from wParam checks
    // nothing.
    std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (m_pThread == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    const auto* message = dynamic_cast<const Thread::SMessageBase*>(object.get());
    CVViewArchiveImport* view = GetImportView();
    if (message == nullptr || view == nullptr)
        return 0;
    CButton& import = view->GetImportButton();
    CButton& cancel = view->GetCancelButton();
    switch (message->m_uiType) {
    case Thread::eMsgStarted:
        import.SetWindowText(kPause);
        import.EnableWindow(TRUE);
        cancel.EnableWindow(TRUE);
        break;
    case Thread::eMsgPauseRequested:
        // Kept for eMsgContinued. A text "Skipping A" turns into "Pausing... (Skipping A)", then
        // "Paused", and comes back as "Skipping A" on continuing.
        m_strSavedProgress = TextOf(view->GetProgress());
        view->GetProgress().SetWindowText((std::wstring(kPausing) + L" (" + m_strSavedProgress + L")").c_str());
        import.SetWindowText(kPausing);
        break;
    case Thread::eMsgPaused:
        view->GetProgress().SetWindowText(L"Paused");
        import.SetWindowText(kContinue);
        import.EnableWindow(TRUE);
        break;
    case Thread::eMsgContinued:
        import.SetWindowText(kPause);
        // A stop also wakes a paused thread. In that case the canceling texts and the locked
        // buttons set by DoStopThread must remain.
        if (!IsThreadStopping()) {
            view->GetProgress().SetWindowText(m_strSavedProgress.c_str());
            import.EnableWindow(TRUE);
            cancel.EnableWindow(TRUE);
        }
        break;
    case Thread::eMsgNoWorkerSession:
    case Thread::eMsgSevereError:
        OnMessageNoSession(*message);
        break;
    case Thread::eMsgLoadFailed:
    case Thread::eMsgRestoreFailed: {
        // Shows the error in the note labels and leaves the buttons alone; the end of the import
        // is told separately by eMsgFinished. Without a text of its own, a failed load reads "On
        // loading: An unknown error occurred".
        const auto* error = dynamic_cast<const Thread::SMessageError*>(message);
        const std::wstring text =
            error != nullptr && !error->m_strText.empty() ? error->m_strText : L"An unknown error occurred";
        for (CColorCtrl<CStatic>* label : {&view->GetNoteCaption(), &view->GetNote()}) {
            // Emptied before recolouring, so that the old note does not appear in the error
            // colour.
            label->SetWindowText(L"");
            label->SetTextColor(CVViewArchiveImport::kErrorColor);
        }
        view->GetNoteCaption().SetWindowText(L"Error:");
        view->GetNote().SetWindowText(
            ((message->m_uiType == Thread::eMsgLoadFailed ? L"On loading: " : L"On restoring: ") + text).c_str());
        break;
    }
    case Thread::eMsgFinished: {
        const auto* finished = dynamic_cast<const Thread::SMessageFinished*>(message);
        // Copied out before the message is freed. A message of an unexpected type counts as a
        // failure.
        const std::uint32_t result = finished != nullptr ? finished->m_uiResult : Thread::eResultErrors;
        // Freed first because OnMessageFinished may show a box and close the window. From here on
        // neither message nor finished may be used, and after the call no member of the frame
        // either.
        object.reset();
        OnMessageFinished(result);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Reports a missing or broken worker session. The note labels show the error while the message box
// is up and get their normal text and colour back afterwards. The caller has made sure that the
// view exists.
void CVFrameArchiveImport::OnMessageNoSession(const CVThreadArchiveImport::SMessageBase& message)
{
    CVViewArchiveImport* view = GetImportView();
    // The caption serves as the state: eMsgStarted and eMsgContinued set kPause. If it still says
    // "Import", the failure came before any work, and the form is made ready for another try.
    // Whoever changes these captions changes this test too.
    const bool running = TextOf(view->GetImportButton()) == kPause;
    if (!running) {
        view->GetNoteCaption().SetWindowText(L"");
        view->GetNote().SetWindowText(L"");
        view->GetProgressCaption().UpdateWindow();
        view->GetProgress().SetWindowText(L"Finished with error");
        view->GetNoteCaption().SetTextColor(CVViewArchiveImport::kErrorColor);
        view->GetNote().SetTextColor(CVViewArchiveImport::kErrorColor);
        view->GetNoteCaption().SetWindowText(L"Error:");
        view->GetImportButton().EnableWindow(FALSE);
        view->GetCancelButton().EnableWindow(FALSE);
    }
    view->GetNote().SetWindowText(message.m_uiType == CVThreadArchiveImport::eMsgNoWorkerSession
                                      ? L"Failed to acquire a worker session"
                                      : L"Failed to access the worker session");
    const auto* error = dynamic_cast<const CVThreadArchiveImport::SMessageError*>(&message);
    AfxMessageBox(error != nullptr ? error->m_strText.c_str() : L"", MB_OK | MB_ICONEXCLAMATION);
    view->GetNoteCaption().SetWindowText(kNoteCaption);
    view->GetNote().SetWindowText(kImportNoteText);
    view->GetNoteCaption().SetTextColor(CVViewArchiveImport::kNoteColor);
    view->GetNote().SetTextColor(CVViewArchiveImport::kNoteColor);
    if (!running) {
        for (CWnd* label : {static_cast<CWnd*>(&view->GetProgressCaption()), static_cast<CWnd*>(&view->GetProgress()),
                            static_cast<CWnd*>(&view->GetNoteCaption()), static_cast<CWnd*>(&view->GetNote())})
            label->ShowWindow(SW_HIDE);
        view->GetProgress().SetWindowText(L"");
        view->GetImportButton().SetWindowText(kImport);
        view->GetImportButton().EnableWindow(TRUE);
        view->GetFolderList().EnableWindow(TRUE);
        view->GetBrowseButton().EnableWindow(TRUE);
        view->GetNameList().EnableWindow(TRUE);
        view->GetByNameCheck().EnableWindow(FALSE);
        view->GetOverwriteCheck().EnableWindow(FALSE);
    }
}

// Cleans up after the thread, shows the outcome and closes the window unless there is something
// left to read. A failed import or an exit code other than 0 keeps it open.
void CVFrameArchiveImport::OnMessageFinished(std::uint32_t result)
{
    using Thread = CVThreadArchiveImport;
    DWORD exitCode = 0;
    if (m_pThread != nullptr) {
        // The message can arrive before the thread has really ended. Asked too early,
        // GetExitCodeThread would give STILL_ACTIVE (259), which would pass for a bad exit code
        // below.
        WaitForThreadEnd();
        if (!GetExitCodeThread(m_pThread->GetThreadHandle(), &exitCode))
            exitCode = 0;
        // Comes after the exit code has been read, since the handle is taken from this object.
        // From now on StartImporting and OnClose see no thread.
        m_pThread.reset();
    }
    CVViewArchiveImport* view = GetImportView();
    CButton& import = view->GetImportButton();
    CButton& cancel = view->GetCancelButton();
    if (exitCode == 0 && result == Thread::eResultStopped) {
        view->GetProgress().SetWindowText(L"Canceled");
        import.SetWindowText(L"Canceled");
    } else {
        view->GetProgress().SetWindowText(result == Thread::eResultErrors ? L"Finished with error" : L"Finished");
        import.SetWindowText(L"Finished");
    }
    if (exitCode == 0) {
        // On errors the note labels stay, because they may hold the text from eMsgLoadFailed or
        // eMsgRestoreFailed.
        if (result != Thread::eResultErrors) {
            for (CWnd* label : {static_cast<CWnd*>(&view->GetNoteCaption()), static_cast<CWnd*>(&view->GetNote())}) {
                label->ShowWindow(SW_HIDE);
                label->SetWindowText(L"");
            }
        }
        import.EnableWindow(FALSE);
        cancel.SetWindowText(L"Close");
    }
    // DoStopThread or OnImportStarted may have disabled it, and a window that stays open needs a
    // way out.
    cancel.EnableWindow(TRUE);
    switch (result) {
    case Thread::eResultDone:
        AfxMessageBox(L"Import from archive finished successfully!", MB_OK | MB_ICONINFORMATION);
        break;
    case Thread::eResultErrors:
        AfxMessageBox(L"Import from archive failed!", MB_OK | MB_ICONEXCLAMATION);
        CVViewArchiveImport::MakeDefault(cancel, import);
        // Returns before the automatic close, so the user can read the error and leave with the
        // Close button.
        return;
    case Thread::eResultStopped:
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
    if (exitCode == 0) {
        CVViewArchiveImport::MakeDefault(cancel, import);
        // While the question of OnClose is up, closing here would take the window away beneath it.
        // The wish is noted, and OnClose carries it out once the question is answered.
        if (m_bAsking)
            m_bClosePending = true;
        else
            OnClose();
    }
}

// ---- Worker sessions ----

bool CVFrameArchiveImport::GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId,
                                                              std::wstring& text, bool continued)
{
    return CVThreadArchiveImport::GetAcquireWorkerSessionErrorString(state, serverId, text, continued);
}

// Tests for a session and tells the user if there is none, using the error texts of the import
// thread. Both opening the window and pressing Import go through it.
bool CVFrameArchiveImport::TryAcquireWorkerSession(std::uint16_t serverId)
{
    return TryArchiveTransferWorkerSession(serverId, L"Import archive - TryAcquire",
                                           &GetAcquireWorkerSessionErrorString);
}

// ---- The registry ----

bool CVFrameArchiveImport::DisplayFrame(std::uint16_t serverId, const CUUID& folderId, CWnd* parent,
                                        const std::wstring& folder, const std::wstring& name, POINT position)
{
    // Asked before any window is made, so without a session none appears. True as a result means
    // that the window is open; the outcome of the import is not known here.
    if (!TryAcquireWorkerSession(serverId))
        return false;
    SFilePathParts path;
    path.m_Folder = folder;
    path.m_Name = name;
    // With a folder and name that make a valid path, the view starts the import as soon as it is
    // set up. Otherwise it offers the lists.
    path.m_Extension = g_strArchiveExtension;
    CVFrameArchiveImport* frame =
        CreateFrameArchiveImport(serverId, folderId, {path}, parent, true, position, SIZE{kWidth, kHeight});
    if (frame == nullptr)
        return false;
    // Registered only after creation has succeeded, as a failed frame has been deleted by then.
    GetRegistry().Register(frame, serverId);
    return true;
}

void CVFrameArchiveImport::StopFramesOfServer(std::uint16_t serverId)
{
    GetRegistry().StopFramesOfServer(serverId);
}

std::size_t CVFrameArchiveImport::ShowRunningFrames(std::uint16_t serverId,
                                                    std::map<std::uint16_t, std::vector<std::wstring>>* names)
{
    return GetRegistry().ShowRunningFrames(serverId, names);
}

bool CVFrameArchiveImport::UnregisterFrame(CVFrameArchiveImport* frame)
{
    return GetRegistry().Unregister(frame);
}
