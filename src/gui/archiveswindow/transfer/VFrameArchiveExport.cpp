/*
 * Shows the export window, runs the export on a worker thread, and in a second mode creates a new
 * empty archive without one. The view edits the target path that its frame owns, checks it and
 * asks the frame to start. The frame holds copies of the rows, the password and the thread, and
 * the thread reads those fields by address, so they must outlive it. Messages from the thread come
 * back to OnMessageThread, which switches the buttons and texts and ends in HandleFinished.
 * Closing a running export only requests a stop, and the window goes once the finished message has
 * arrived.
 */
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "base/abstractdata/RowFiles.h"
#include "base/archives/FolderWriteAccess.h"
#include "base/archives/VQZMArchive.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchiveFileNames.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/archiveswindow/transfer/ArchiveTransferTexts.h"
#include "gui/archiveswindow/transfer/ArchiveTransferThread.h"
#include "gui/archiveswindow/transfer/TransferDialogTexts.h"
#include "gui/controls/FolderDialog.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/login/DlgPassword.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <algorithm>
#include <cwctype>

namespace {

using ViewBase = CVViewWithFrameSimpleBase<CVFrameArchiveExport>;
using FrameBase = CVFrameWnd<CVViewArchiveExport>;
using Thread = CVThreadArchiveExport;

// These captions also carry state: HandleSessionError compares the Export button's text with
// kPauseText to learn whether the export had already started.
const std::wstring kPauseText = L"Pause";
const std::wstring kPausingText = L"Pausing...";
const std::wstring kContinueText = L"Continue";
const std::wstring kCancelingText = L"Canceling...";
const std::wstring kExportNoteText =
    L"Some operations may take quite a long time without visual feedback. Please stay patient...";

// Place uses the popup pair for a frame that is given a position, and the child style without an
// extended style for one that is not.
constexpr DWORD kPopupStyle = 0x96CF0000;
constexpr DWORD kPopupExStyle = 0x40000;
constexpr DWORD kChildStyle = 0x56000000;
// Where "Export" and "Cancel" sit in new-archive mode: on the progress row.
constexpr int kNewArchiveButtonY = 66;
constexpr int kButtonY = 98;

// May return null when there are no program options. Callers then fall back to exporting all link
// names, an empty name template and a plain archive header.
COptionsArchivesExport* ExportOptions()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    return options != nullptr ? options->GetOptionsArchivesExport() : nullptr;
}

void SetText(CWnd& control, const std::wstring& text)
{
    control.SetWindowTextW(text.c_str());
}

void Enable(CWnd& control, bool enable)
{
    control.EnableWindow(enable ? TRUE : FALSE);
}

void Show(CWnd& control, bool show)
{
    control.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool FolderExists(const std::wstring& folder)
{
    return NVArchiveFileNames::FolderExists(folder);
}

// The archive file with the extension the path has, or the archive extension.
std::wstring FileNameOf(const SFilePathParts& path)
{
    return path.GetFileName();
}

} // namespace

// ---- View ----

BEGIN_MESSAGE_MAP(CVViewArchiveExport, ViewBase)
ON_WM_CREATE()
ON_CONTROL(CBN_SELCHANGE, CVViewArchiveExport::kIdCbArchivePath, &CVViewArchiveExport::OnCbnSelchangeCbArchivePath)
ON_COMMAND(CVViewArchiveExport::kIdPbBrowse, &CVViewArchiveExport::OnBnClickedPbBrowse)
ON_CONTROL(CBN_SELCHANGE, CVViewArchiveExport::kIdCbTemplates, &CVViewArchiveExport::OnCbnSelchangeCbTemplates)
ON_CONTROL(EN_CHANGE, CVViewArchiveExport::kIdEdArchiveName, &CVViewArchiveExport::OnEnChangeEdArchiveName)
ON_COMMAND(CVViewArchiveExport::kIdPbApplyPassword, &CVViewArchiveExport::OnBnClickedPbApplyPassword)
ON_COMMAND(CVViewArchiveExport::kIdPbExport, &CVViewArchiveExport::OnBnClickedPbExport)
ON_COMMAND(CVViewArchiveExport::kIdPbCancel, &CVViewArchiveExport::OnBnClickedPbCancel)
END_MESSAGE_MAP()

CVViewArchiveExport::CVViewArchiveExport() : ViewBase(kTemplateId) {}

// The view keeps its own copy of the password beside the frame's, so each of them clears its own.
CVViewArchiveExport::~CVViewArchiveExport()
{
    m_password.Clear();
}

// A view without a frame counts as being in new-archive mode, so callers need no separate null
// check for the mode.
bool CVViewArchiveExport::IsNewArchiveMode()
{
    CVFrameArchiveExport* frame = GetFrame();
    return frame == nullptr || frame->IsNewArchiveMode();
}

// The pointer leads into the frame, so whatever the view writes here is what StartExporting and
// CreateNewArchive read later. It is null without a frame, and every caller tests for that.
SFilePathParts* CVViewArchiveExport::GetPath()
{
    CVFrameArchiveExport* frame = GetFrame();
    return frame != nullptr ? &frame->GetPath() : nullptr;
}

// An empty name is invalid too, which is how OnInitDialog notices that it has to build a name from
// the default template. "backup 1" passes, "a:b" does not.
bool CVViewArchiveExport::IsValidName(const std::wstring& name)
{
    return !name.empty() && name.find_first_of(L":\\/|*\"?<>") == std::wstring::npos;
}

std::wstring CVViewArchiveExport::EvaluateTemplate(const std::wstring& nameTemplate)
{
    const std::map<std::uint16_t, CKezDbServer*> servers = CKezDbServers::GetConnectedServers();
    // A server is handed to the template only when exactly one is connected. With none or several
    // the choice would be ambiguous, and the template is evaluated without a server.
    CKezDbServer* server = servers.size() == 1 ? servers.begin()->second : nullptr;
    std::wstring result;
    CVArchiveTemplateUti::GetInstance()->Evaluate(nameTemplate, result, SArchiveTemplateContext(server, CUUID(), 0));
    return result;
}

int CVViewArchiveExport::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (ViewBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const bool newArchive = IsNewArchiveMode();
    // In new-archive mode the buttons sit on the progress row and the form is that much shorter.
    const int height = newArchive ? kTemplateHeight - (kButtonY - kNewArchiveButtonY) : kTemplateHeight;
    // In new-archive mode the height is 98 - 66 = 32 dialog units less. The pixel size set here as
    // the scroll size is read again through GetTotalSize, for the frame's minimum size and for
    // shrinking the new-archive window.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, height);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    return CreateControls(newArchive) ? 0 : -1;
}

bool CVViewArchiveExport::CreateControls(bool newArchive)
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    const int buttonY = newArchive ? kNewArchiveButtonY : kButtonY;
    // Each call stands before "&& ok", so the remaining controls are still created after one has
    // failed, while the failure is kept and makes OnCreate return -1.
    bool ok = true;
    ok = CreatePageControl(m_stFolder, form, L"Static", L"Folder:", SS_LEFT, kIdStFolder, 6, 8, 42, 8) && ok;
    ok = CreatePageControl(m_cbArchivePath, form, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                           kIdCbArchivePath, 48, 6, 206, 30) &&
         ok;
    ok = CreatePageControl(m_pbBrowse, form, L"Button", L"Browse...", WS_TABSTOP, kIdPbBrowse, 257, 6, 48, 14) && ok;
    ok = CreatePageControl(m_stTemplates, form, L"Static", L"Templates:", SS_LEFT, kIdStTemplates, 6, 28, 42, 8) && ok;
    ok = CreatePageControl(m_cbTemplates, form, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                           kIdCbTemplates, 48, 26, 258, 30) &&
         ok;
    ok = CreatePageControl(m_stName, form, L"Static", L"Name:", SS_LEFT, kIdStName, 6, 46, 42, 8) && ok;
    ok = CreatePageControl(m_edArchiveName, form, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP,
                           kIdEdArchiveName, 48, 43, 205, 12) &&
         ok;
    ok = CreatePageControl(m_edExtension, form, L"Edit", L"", WS_BORDER | WS_DISABLED, kIdEdExtension, 257, 43, 48,
                           12) &&
         ok;
    ok = CreatePageControl(m_stProgress, form, L"Static", L"Progress:", SS_LEFT, kIdStProgress, 6, 66, 42, 8) && ok;
    ok = CreatePageControl(m_stProgressLine, form, L"Static", L"Progress...", SS_LEFT | SS_ENDELLIPSIS, kIdProgress, 48,
                           66, 258, 8) &&
         ok;
    ok = CreatePageControl(m_stNote, form, L"Static", L"Note:", SS_LEFT, kIdStNote, 6, 84, 42, 8) && ok;
    // Two lines: the note is longer than the form is wide.
    ok = CreatePageControl(m_stNoteText, form, L"Static", kExportNoteText, SS_LEFT, kIdNote, 48, 84, 257, 14) && ok;
    ok = CreatePageControl(m_pbApplyPassword, form, L"Button", L"Apply &password", WS_TABSTOP, kIdPbApplyPassword, 6,
                           buttonY, 68, 14) &&
         ok;
    ok = CreatePageControl(m_cbAllLinkNames, form, L"Button", L"Export all linknames to the archive", WS_TABSTOP,
                           kIdCbAllLinkNames, 80, 98, 120, 14) &&
         ok;
    ok = CreatePageControl(m_pbExport, form, L"Button", newArchive ? L"&OK" : L"Export", WS_TABSTOP, kIdPbExport, 205,
                           buttonY, 48, 14) &&
         ok;
    ok = CreatePageControl(m_pbCancel, form, L"Button", L"Cancel", WS_TABSTOP, kIdPbCancel, 257, buttonY, 48, 14) && ok;
    // Progress and note stay hidden until OnExportStarted shows them. In new-archive mode they are
    // never needed, and the buttons occupy the progress row.
    for (CLabel* label : {&m_stProgress, &m_stProgressLine, &m_stNote, &m_stNoteText})
        label->ShowWindow(SW_HIDE);
    if (newArchive) {
        // The password button moves up with "&OK"; the link names do not concern an empty archive.
        m_cbAllLinkNames.ShowWindow(SW_HIDE);
    }
    if (QPushButton* button = m_pbExport.Button())
        button->setDefault(true);
    return ok;
}

void CVViewArchiveExport::ColorNote(bool error)
{
    const COLORREF color = error ? kErrorColor : kNoteColor;
    m_stNote.SetTextColor(color, TRUE);
    m_stNoteText.SetTextColor(color, TRUE);
}

// Fills the controls from the options and the frame's path, and completes the path where it has no
// valid name or no extension. It must run before OnInitialUpdate decides whether the export can
// start at once, since that decision reads the completed path.
void CVViewArchiveExport::OnInitDialog()
{
    COptionsArchivesExport* options = ExportOptions();
    m_bAllLinkNames = options == nullptr || options->GetValue<bool>(COptionsArchivesExport::idDefaultAllLinknames);
    m_cbAllLinkNames.SetCheck(m_bAllLinkNames ? static_cast<int>(BST_CHECKED) : static_cast<int>(BST_UNCHECKED));

    // A control anchored at two corners stretches with the window, and one anchored at a single
    // corner only moves with it. The folder, template and name fields take up extra width this way
    // while Browse and the extension stay at the right edge.
    AddAnchor(&m_stFolder, TOP_LEFT);
    AddAnchor(&m_cbArchivePath, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbBrowse, TOP_RIGHT);
    AddAnchor(&m_stTemplates, TOP_LEFT);
    AddAnchor(&m_cbTemplates, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_stName, TOP_LEFT);
    AddAnchor(&m_edArchiveName, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_edExtension, TOP_RIGHT);
    AddAnchor(&m_stProgress, TOP_LEFT);
    AddAnchor(&m_stProgressLine, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_stNote, TOP_LEFT);
    AddAnchor(&m_stNoteText, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_pbApplyPassword, IsNewArchiveMode() ? TOP_LEFT : BOTTOM_LEFT);
    // Its text needs more room than the form gives it: it takes what the window adds.
    AddAnchor(&m_cbAllLinkNames, BOTTOM_LEFT, BOTTOM_RIGHT);
    // On the progress row in new-archive mode, the buttons stay level with the fields above.
    const ANCHOR buttons = IsNewArchiveMode() ? TOP_RIGHT : BOTTOM_RIGHT;
    AddAnchor(&m_pbExport, buttons);
    AddAnchor(&m_pbCancel, buttons);
    ColorNote(false);

    SFilePathParts* path = GetPath();
    if (path == nullptr)
        return;

    // Folders: the recently used writable ones, the path's own selected.
    const std::wstring current = SFilePathParts::IsValidFolder(path->m_Folder) ? path->m_Folder : std::wstring();
    std::vector<std::wstring> folders;
    GetArchiveFoldersFromLRU(folders, true, 10);
    for (const std::wstring& folder : folders)
        m_cbArchivePath.AddString(folder.c_str());
    // Without a valid folder in the path the loop does not run and the first recent folder is
    // chosen. A valid folder that is not listed is appended: with "/a" and "/b" listed and "/c" in
    // the path, "/c" becomes entry 2 and is selected.
    int selected = CB_ERR;
    for (int i = 0; i < m_cbArchivePath.GetCount() && !current.empty(); ++i) {
        std::wstring text;
        m_cbArchivePath.GetLBText(i, text);
        if (text == current) {
            selected = i;
            break;
        }
    }
    if (selected == CB_ERR) {
        if (current.empty()) {
            if (m_cbArchivePath.GetCount() > 0)
                selected = 0;
        } else {
            selected = m_cbArchivePath.AddString(current.c_str());
        }
    }
    if (selected != CB_ERR)
        m_cbArchivePath.SetCurSel(selected);

    // Name: the path's own, else the default template's.
    const std::wstring defaultTemplate =
        options != nullptr ? options->GetOptionString(COptionsArchivesExport::idDefaultTemplateNameForNewArchive)
                           : std::wstring();
    const bool fromTemplate = !IsValidName(path->m_Name);
    const std::wstring name = fromTemplate ? EvaluateTemplate(defaultTemplate) : path->m_Name;
    if (options != nullptr)
        for (const std::wstring& nameTemplate : options->m_setTemplates)
            m_cbTemplates.AddString(nameTemplate.c_str());
    // A template is shown as selected only when the name came from it. If the default template is
    // not among the listed ones, the search gives CB_ERR and the list shows no selection.
    if (fromTemplate)
        m_cbTemplates.SetCurSel(m_cbTemplates.FindStringExact(-1, defaultTemplate.c_str()));

    m_edArchiveName.SetWindowText(name.c_str());
    // The path gets the name directly, so it is complete here whether or not the edit has reported
    // its change.
    path->m_Name = name;
    if (path->m_Extension.empty())
        path->m_Extension = g_strArchiveExtension;
    m_edExtension.SetWindowText(path->m_Extension.c_str());

    // The whole name is selected, so that typing replaces it.
    m_edArchiveName.SetSel(0, -1);
    m_edArchiveName.ScrollCaret();
    m_edArchiveName.SetFocus();
}

void CVViewArchiveExport::OnInitialUpdate()
{
    ViewBase::OnInitialUpdate();
    OnInitDialog();
    CVFrameArchiveExport* frame = GetFrame();
    SFilePathParts* path = GetPath();
    if (frame == nullptr || path == nullptr)
        return;
    // The order matters because evaluation stops at the first failure: StartExporting comes last
    // and runs only when the target is complete. An existing file rules out the automatic start,
    // since replacing it needs the user's consent, which only the button's way through
    // ValidateTarget asks for. Passing false to OnExportStarted leaves the recent folders as they
    // are.
    if (!frame->IsNewArchiveMode() && IsValidName(path->m_Name) && SFilePathParts::IsValidFolder(path->m_Folder) &&
        FolderExists(path->m_Folder) && CanWriteToFolder(path->m_Folder, true) && !path->Exists(nullptr) &&
        frame->StartExporting()) {
        // A complete new target: the export runs at once, with every link name.
        OnExportStarted(false);
        return;
    }
    // The path takes over the folder that the list really shows. With nothing selected it becomes
    // empty, and the Export button is then disabled.
    const int selected = m_cbArchivePath.GetCurSel();
    std::wstring folder;
    if (selected != CB_ERR)
        m_cbArchivePath.GetLBText(selected, folder);
    path->m_Folder = folder;
    EnDisablePbExport();
}

// Tests only that folder, name and extension are not empty. Whether they are valid is checked on
// the click, where ValidateTarget can tell the user what is wrong.
void CVViewArchiveExport::EnDisablePbExport()
{
    SFilePathParts* path = GetPath();
    const bool complete =
        path != nullptr && !path->m_Folder.empty() && !path->m_Name.empty() && !path->m_Extension.empty();
    Enable(m_pbExport, complete);
}

void CVViewArchiveExport::OnCbnSelchangeCbArchivePath()
{
    SFilePathParts* path = GetPath();
    const int selected = m_cbArchivePath.GetCurSel();
    if (path != nullptr && selected != CB_ERR) {
        std::wstring folder;
        m_cbArchivePath.GetLBText(selected, folder);
        if (!folder.empty())
            path->m_Folder = folder;
    }
    EnDisablePbExport();
}

void CVViewArchiveExport::OnCbnSelchangeCbTemplates()
{
    const int selected = m_cbTemplates.GetCurSel();
    if (selected == CB_ERR)
        return;
    std::wstring nameTemplate;
    m_cbTemplates.GetLBText(selected, nameTemplate);
    // Setting the text triggers the edit's change handler, which stores the new name in the path
    // and updates the Export button.
    if (!nameTemplate.empty())
        m_edArchiveName.SetWindowText(EvaluateTemplate(nameTemplate).c_str());
}

void CVViewArchiveExport::OnEnChangeEdArchiveName()
{
    // The name is stored as typed, even with forbidden characters. "a:b" still enables the button,
    // and ValidateTarget refuses it on the click.
    if (SFilePathParts* path = GetPath())
        path->m_Name = TextOf(m_edArchiveName);
    EnDisablePbExport();
}

// Makes the folder the selected entry and the path's folder, without listing it twice when only
// the case differs.
void CVViewArchiveExport::SelectFolderInList(const std::wstring& folder)
{
    int index = CB_ERR;
    for (int i = 0; i < m_cbArchivePath.GetCount(); ++i) {
        std::wstring text;
        m_cbArchivePath.GetLBText(i, text);
        if (EqualsNoCase(text, folder)) {
            index = i;
            // The new spelling replaces the old one in place. With "/Data" at index 2 and "/data"
            // chosen, "/data" is inserted at 2, "/Data" moves to 3 and is deleted there, so index
            // 2 stays right for the selection.
            if (text != folder) {
                m_cbArchivePath.InsertString(i, folder.c_str());
                m_cbArchivePath.DeleteString(static_cast<UINT>(i + 1));
            }
            break;
        }
    }
    // A folder that is not listed yet goes to the top.
    if (index == CB_ERR)
        index = m_cbArchivePath.InsertString(0, folder.c_str());
    m_cbArchivePath.SetCurSel(index);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the path has to be set here as well.
    if (SFilePathParts* path = GetPath())
        path->m_Folder = folder;
}

void CVViewArchiveExport::OnBnClickedPbBrowse()
{
    SFilePathParts* path = GetPath();
    if (path == nullptr)
        return;
    std::wstring folder;
    std::wstring fileName;
    // An export chooses a whole file, whose name and extension are taken over below. A new archive
    // chooses only a folder, and its name stays as entered.
    if (!IsNewArchiveMode()) {
        const int selected = m_cbArchivePath.GetCurSel();
        std::wstring folderText;
        if (selected != CB_ERR)
            m_cbArchivePath.GetLBText(selected, folderText);
        std::wstring nameText = TextOf(m_edArchiveName);
        const std::wstring filter =
            L"Kez 3.x archives (*." + g_strArchiveExtension + L")|*." + g_strArchiveExtension + L"||";
        CFileDialog dialog(FALSE, g_strArchiveExtension.c_str(), nameText.c_str(), 0x88C808, filter.c_str(), this);
        dialog.m_ofn.lpstrTitle = L"Please specify the kez 3.x archive you want to export to";
        // The dialog structure keeps only the pointer, so folderText has to live until DoModal has
        // returned.
        if (!folderText.empty())
            dialog.m_ofn.lpstrInitialDir = folderText.c_str();
        if (dialog.DoModal() != IDOK)
            return;
        folder = dialog.GetFolderPath();
        fileName = dialog.GetFileName();
    } else {
        CFolderDialog dialog(nullptr, L"Please select a folder where the new archive should be created in", 0x88100C);
        if (dialog.DoModal() != IDOK)
            return;
        folder = dialog.GetFolderPath();
    }
    // Checked before the list and the path are touched, so a refused folder leaves both as they
    // were.
    if (!SFilePathParts::IsValidFolder(folder)) {
        // A dialog gives whole paths, so what makes one invalid here is a backslash in a name.
        AfxMessageBox((L"Sorry,\nthe folder you have chosen is not valid:\n'" + folder +
                       L"'\nArchives cannot be kept in a folder whose path holds a '\\'.\nPlease choose another "
                       L"folder!")
                          .c_str(),
                      MB_ICONEXCLAMATION);
        return;
    }
    SelectFolderInList(folder);
    if (!IsNewArchiveMode()) {
        path->SetFileName(fileName, true, nullptr);
        const SFilePathParts chosen = *path;
        // The name edit's change handler takes the name again, unsplit.
        m_edArchiveName.SetWindowText(chosen.m_Name.c_str());
        *path = chosen;
        m_edExtension.SetWindowText(path->m_Extension.c_str());
    }
    EnDisablePbExport();
}

void CVViewArchiveExport::OnBnClickedPbApplyPassword()
{
    // The old password goes first, so cancelling the dialog leaves the archive without one. The
    // new password stays in the view until the Export button passes it to the frame.
    m_password.Clear();
    CDlgPassword dialog(this, std::wstring(), false, L"Enter the password", TRUE, 3);
    if (dialog.DoModal() == IDCANCEL)
        return;
    m_password = CVPWD(kez::utils::ToUtf8(dialog.GetNewPassword()));
}

// Checks from the cheap to the specific: the characters of name and folder, then the folder's
// existence, then write access, and last an existing target file. The first failure ends it.
// showMessages governs the failure messages and their focus change, while the question about
// replacing a file is asked in either case.
bool CVViewArchiveExport::ValidateTarget(bool showMessages)
{
    SFilePathParts* path = GetPath();
    if (path == nullptr)
        return false;
    // Answers false itself, so that a check can report, move the focus to the control concerned
    // and leave in one statement.
    const auto fail = [&](const std::wstring& text, CWnd& focus, UINT type = MB_ICONEXCLAMATION) {
        if (showMessages) {
            AfxMessageBox(text.c_str(), type);
            focus.SetFocus();
        }
        return false;
    };
    const std::wstring fileName = FileNameOf(*path);
    if (!IsValidName(path->m_Name))
        return fail(L"The name of the file contains invalid characters.\n\nPlease specify a correct name without '*', "
                    L"'\"', '|', '?', '>', '<', ':', '/' or '\\'!",
                    m_edArchiveName);
    if (!SFilePathParts::IsValidFolder(path->m_Folder))
        return fail(L"The folder contains invalid characters.\n\nPlease specify a correct folder without '*', '\"', "
                    L"'|', '?', '>', '<', ':' or '/'!",
                    m_pbBrowse);
    if (!FolderExists(path->m_Folder))
        return fail(L"The directory does not exist.\n\nPlease select an existing directory!", m_pbBrowse);
    if (!CanWriteToFolder(path->m_Folder, !IsNewArchiveMode()))
        return fail(L"'" + fileName +
                        L"' cannot be opened for writing.\nIt seems you have no write permission in this folder.\n\n"
                        L"Please try exporting to another folder.",
                    m_pbBrowse);
    bool writable = false;
    // Exists also reports whether the file can be written. A read-only file is refused outright,
    // and only a writable one leads to the question.
    if (path->Exists(&writable)) {
        if (!writable)
            return fail(L"'" + fileName + L"' already exists in\n'" + path->m_Folder +
                            L"'\nand is set to read only.\n\nTry again with a different filename.",
                        m_pbBrowse);
        const std::wstring question =
            L"'" + fileName + L"' already exists in\n'" + path->m_Folder + L"'\n\nDo you want to replace it?";
        // No is the default button, so pressing Enter by habit does not replace the file.
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
            m_pbBrowse.SetFocus();
            return false;
        }
    }
    return true;
}

// Locks the input once the thread has been started. Export and Cancel are locked too, until the
// thread reports eMsgStarted and Export returns as the Pause button. With record set, the folder
// joins the recently used ones.
void CVViewArchiveExport::OnExportStarted(bool record)
{
    for (CWnd* control : std::initializer_list<CWnd*>{&m_cbArchivePath, &m_pbBrowse, &m_cbTemplates, &m_edArchiveName,
                                                      &m_edExtension, &m_pbExport, &m_pbCancel})
        Enable(*control, false);
    SetText(m_stProgressLine, L"Initializing...");
    for (CLabel* label : {&m_stProgress, &m_stProgressLine, &m_stNote, &m_stNoteText})
        Show(*label, true);
    if (record)
        if (SFilePathParts* path = GetPath())
            AddArchiveFolderToLRU(path->m_Folder);
}

// Moves the default mark from one button to the other, both in the stored id and in the Qt
// buttons, so that the two agree about which button Enter presses.
void CVViewArchiveExport::SetDefaultButton(CButton& from, CButton& to)
{
    if (QPushButton* button = from.Button())
        button->setDefault(false);
    m_uiDefaultId = static_cast<UINT>(to.GetDlgCtrlID());
    if (QPushButton* button = to.Button())
        button->setDefault(true);
}

// One button has three roles: it creates the empty archive in new-archive mode, starts the export
// when no thread runs, and pauses or continues it while one does.
void CVViewArchiveExport::OnBnClickedPbExport()
{
    CVFrameArchiveExport* frame = GetFrame();
    SFilePathParts* path = GetPath();
    if (frame == nullptr || path == nullptr)
        return;
    m_bAllLinkNames = m_cbAllLinkNames.GetCheck() == BST_CHECKED;
    const bool newArchive = frame->IsNewArchiveMode();
    if (!newArchive && frame->IsThreadRunning()) {
        // Stays disabled until the thread answers with eMsgPaused or eMsgContinued, so that a
        // second click cannot send another request in between.
        Enable(m_pbExport, false);
        if (frame->IsThreadPausing())
            frame->ContinueThread();
        else
            frame->PauseThread();
        return;
    }
    if (path->m_Extension.empty() || SFilePathParts::IsInvalidExtension(path->m_Extension) || path->m_Name.empty() ||
        path->m_Folder.empty())
        return;
    // An empty archive needs no worker session, so only a real export asks for one.
    if (!newArchive && !CVFrameArchiveExport::TryAcquireWorkerSession(frame->GetServerId()))
        return;
    // The thread gets the address of the frame's flag, so the choice must be in the frame before
    // StartExporting.
    frame->SetAllLinkNames(m_bAllLinkNames);
    if (!ValidateTarget(true))
        return;
    // Handed over only after the target has passed, and before StartExporting or CreateNewArchive
    // reads it from the frame.
    frame->SetPassword(m_password);
    if (!newArchive) {
        if (frame->StartExporting())
            OnExportStarted(true);
        return;
    }
    CreateNewArchive();
}

// Creates the file directly in the calling thread. A failure leaves the window open, so that
// another target can be tried, and success ends by closing the frame.
void CVViewArchiveExport::CreateNewArchive()
{
    CVFrameArchiveExport* frame = GetFrame();
    SFilePathParts* path = GetPath();
    if (frame == nullptr || path == nullptr)
        return;
    // Server id 0 stands for no server, and the archive is then made without one.
    CKezDbServer* server =
        frame->GetServerId() != 0 ? CKezDbServers::GetInstance()->GetServer(frame->GetServerId()) : nullptr;
    CVDBArchive archive(server);
    COptionsArchivesExport* options = ExportOptions();
    const bool extended = options != nullptr && options->GetValue<bool>(COptionsArchivesExport::idDefaultExtHdr);
    const std::wstring fullPath = path->GetFullPath();
    if (!archive.Create(kez::utils::ToUtf8(fullPath).c_str(),
                        extended ? std::uint32_t{CVDBArchive::eModeExtendedHeader} : 0u, nullptr)) {
        AfxMessageBox(L"Failed to create the new archive.", MB_OK);
        return;
    }
    const CVPWD& password = frame->GetPassword();
    if (!password.IsEmpty()) {
        // The password is remembered for the archive only if it could be applied. Otherwise the
        // user is told, and the archive just created is kept.
        if (archive.SetCrypted(password.Unscrambled().c_str()))
            kez::shell::GetArchivePasswords().SetArchivePassword(fullPath, password);
        else
            AfxMessageBox(L"Error: Failed to apply password!.", MB_OK);
    }
    AddArchiveFolderToLRU(path->m_Folder);
    if (HWND notify = frame->GetNotifyWindow()) {
        // The message is handled later, when this frame and its path may be gone, so the receiver
        // gets a copy of its own and has to delete it. If posting fails nobody receives the copy,
        // and it is deleted here.
        auto* copy = new SFilePathParts(*path);
        if (!::PostMessageW(notify, CVFrameArchiveExport::m_stcuiMessage, reinterpret_cast<WPARAM>(copy), 0))
            delete copy;
    }
    // No thread runs in this mode, so this destroys the window at once. Nothing of the view or the
    // frame may be used afterwards.
    frame->OnClose();
}

void CVViewArchiveExport::OnBnClickedPbCancel()
{
    if (CVFrameArchiveExport* frame = GetFrame())
        frame->OnClose();
}

// ---- Frame ----

const UINT CVFrameArchiveExport::m_stcuiMessage = RegisterWindowMessageW(L"CVFrameArchiveExport::m_stcuiMessage");

BEGIN_MESSAGE_MAP(CVFrameArchiveExport, FrameBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_REGISTERED_MESSAGE(CVThreadArchiveExport::m_stcuiMessageThread, &CVFrameArchiveExport::OnMessageThread)
ON_REGISTERED_MESSAGE(IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate,
                      &CVFrameArchiveExport::OnMessageUpdate)
END_MESSAGE_MAP()

CVFrameArchiveExport::CVFrameArchiveExport(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                                           const SFilePathParts& archivePath)
    : m_usServerId(serverId), m_archivePath(archivePath)
{
    // The rows are copied because the caller's may disappear while the thread still works. Each
    // copy has its own allocation, so the plain pointers in m_vecObjects stay valid when m_vecRows
    // grows. Null entries are left out.
    for (const CRowFiles* object : objects) {
        if (object == nullptr)
            continue;
        m_vecRows.push_back(std::make_unique<CRowFiles>(*object));
        m_vecObjects.push_back(m_vecRows.back().get());
    }
}

CVFrameArchiveExport::CVFrameArchiveExport(const SFilePathParts& archivePath, HWND notifyWindow)
    : m_archivePath(archivePath), m_hNotifyWindow(notifyWindow)
{
}

// OnDestroy normally has stopped the thread and waited for it already. The destructor only waits
// and requests no stop.
CVFrameArchiveExport::~CVFrameArchiveExport()
{
    // The thread reads the fields it was given: it ends before they go.
    if (m_pThread && m_pThread->GetThreadHandle() != nullptr)
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
    m_pThread.reset();
    m_password.Clear();
}

// Creates the window, as a popup moved into the screen's work area when it has a position, and
// otherwise as a child with an empty rectangle. It does not delete the frame on failure, which is
// left to the callers.
bool CVFrameArchiveExport::Place(CVFrameArchiveExport* frame, const std::wstring& title, CWnd* parent, bool positioned,
                                 POINT position, SIZE size)
{
    RECT rect{0, 0, 0, 0};
    if (positioned) {
        rect.left = std::max<LONG>(position.x, 0);
        rect.top = std::max<LONG>(position.y, 0);
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        QScreen* screen = QGuiApplication::screenAt(QPoint(rect.left, rect.top));
        // A point between or beyond the screens belongs to none of them, so the primary screen's
        // work area is used.
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect work = screen->availableGeometry();
            // Computed from origin and size, because QRect's own bottom() and right() lie one
            // pixel short of the real edge.
            const LONG bottom = work.y() + work.height();
            const LONG right = work.x() + work.width();
            if (rect.bottom > bottom) {
                // Moves the window up by as much as it sticks out. With the work area ending at
                // 1040, a top of 900 and a height of 300, the bottom of 1200 is 160 too low, so
                // the top becomes 740 and the bottom 1040. The next step does the same for the
                // right edge.
                rect.top -= rect.bottom - bottom;
                rect.bottom = bottom;
            }
            if (rect.right > right) {
                rect.left -= rect.right - right;
                rect.right = right;
            }
        }
    }
    const DWORD style = positioned ? kPopupStyle : kChildStyle;
    const DWORD exStyle = positioned ? kPopupExStyle : 0;
    return frame->Create(nullptr, title.c_str(), style, rect, parent, nullptr, exStyle, nullptr) != FALSE;
}

CVFrameArchiveExport* CVFrameArchiveExport::CreateFrameArchiveExport(std::uint16_t serverId,
                                                                     const std::vector<const CRowFiles*>& objects,
                                                                     const SFilePathParts& archivePath, CWnd* parent,
                                                                     bool positioned, POINT position, SIZE size)
{
    auto* frame = new CVFrameArchiveExport(serverId, objects, archivePath);
    std::wstring title = L"Export to archive";
    const std::wstring* name = CKezDbServers::GetInstance()->GetServerName(serverId);
    // The server is named only if its name is known: "Export to archive from server 'main'", or
    // just "Export to archive".
    if (name != nullptr && !name->empty())
        title += L" from server '" + *name + L"'";
    if (!Place(frame, title, parent, positioned, position, size)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return nullptr;
    }
    return frame;
}

CVFrameArchiveExport* CVFrameArchiveExport::CreateFrameNewArchive(const SFilePathParts& archivePath, CWnd* parent,
                                                                  HWND notifyWindow, POINT position, SIZE size)
{
    auto* frame = new CVFrameArchiveExport(archivePath, notifyWindow);
    if (!Place(frame, L"Create new empty archive", parent, true, position, size)) {
        delete frame;
        return nullptr;
    }
    // The window fits the shorter form, never growing.
    if (CVViewArchiveExport* view = frame->GetViewTyped()) {
        const CSize total = view->GetTotalSize();
        RECT client{};
        frame->GetClientRect(&client);
        RECT window{};
        frame->GetWindowRect(&window);
        // The frame's border and caption are the difference between window and client size. A
        // window of 320 by 200 with a client area of 304 by 161 has 16 by 39 extra, so a form of
        // 300 by 120 shrinks it to 316 by 159.
        const LONG extraX = (window.right - window.left) - (client.right - client.left);
        const LONG extraY = (window.bottom - window.top) - (client.bottom - client.top);
        const LONG width = std::min<LONG>(window.right - window.left, total.cx + extraX);
        const LONG height = std::min<LONG>(window.bottom - window.top, total.cy + extraY);
        frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return frame;
}

BOOL CVFrameArchiveExport::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!FrameBase::PreCreateWindow(cs))
        return FALSE;
    // Removed after the base call, since the base class may have set it.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CVFrameArchiveExport::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (FrameBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    // The view exists only after the base class has handled OnCreate. Its form size becomes the
    // minimum size, so that the window cannot be made smaller than its controls need.
    if (CVViewArchiveExport* view = GetViewTyped())
        if (QWidget* widget = GetWidget()) {
            const CSize total = view->GetTotalSize();
            widget->setMinimumSize(total.cx, total.cy);
        }
    return 0;
}

// The thread works with fields of this frame and reports to its window, so it is stopped and
// awaited before the window goes. This blocks the calling thread until the export has really
// ended.
void CVFrameArchiveExport::OnDestroy()
{
    if (m_pThread) {
        DoStopThread();
        WaitForThreadEnd();
    }
    UnregisterFrame(this);
    FrameBase::OnDestroy();
}

void CVFrameArchiveExport::OnClose()
{
    // On true the window is hidden or already destroyed and the frame possibly deleted, so nothing
    // may follow here but the return.
    if (CloseTransferWindowWithoutWork(*this, m_pThread.get()))
        return;
    bool pausedBefore = false;
    const int answer = AskToCancelTransfer(
        *m_pThread, L"The export to archive is actually running.\nAre you sure you want to cancel it?", pausedBefore);
    // Only requests the stop and returns. The thread's finished message later reaches
    // HandleFinished, which drops the thread and calls OnClose again, and that second call
    // destroys the window.
    if (answer == IDYES) {
        DoStopThread();
        return;
    }
    // The export goes on only if the pause came from the question, so a pause set by the user
    // stays. The thread is tested again because the message box handles messages, and an export
    // that failed meanwhile has already reset it.
    if (!pausedBefore && m_pThread && m_pThread->GetPauseCode() != 0)
        ContinueTransferThread(m_pThread.get());
}

// Checks the path once more, creates the thread and starts it. False means that nothing was
// started, and the callers then leave the controls unlocked.
bool CVFrameArchiveExport::StartExporting()
{
    if (!m_archivePath.m_Extension.empty() && SFilePathParts::IsInvalidExtension(m_archivePath.m_Extension))
        return false;
    if (!CVViewArchiveExport::IsValidName(m_archivePath.m_Name) ||
        !SFilePathParts::IsValidFolder(m_archivePath.m_Folder))
        return false;
    // HandleFinished resets the thread at its end, so one that is still here is reported as an
    // error. It is awaited before the new one replaces it, because both would use the same fields.
    if (m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        WaitForThreadEnd();
        m_pThread.reset();
    }
    const std::string password = m_password.Unscrambled();
    // The thread gets addresses of the frame's fields, not copies, so these must keep their place
    // until it has ended. An empty password is passed as null, and failed memory allocation ends
    // in false instead of an exception.
    m_pThread.reset(new (std::nothrow)
                        CVThreadArchiveExport(*this, &m_usServerId, &m_vecObjects, &m_bAllLinkNames, &m_archivePath,
                                              password.empty() ? nullptr : password.c_str()));
    if (!m_pThread)
        return false;
    // The password is stored under the archive's full path before the thread starts, also when it
    // is empty.
    kez::shell::GetArchivePasswords().SetArchivePassword(m_archivePath.GetFullPath(), m_password);
    m_pThread->Start(nullptr);
    return true;
}

bool CVFrameArchiveExport::PauseThread()
{
    return PauseTransferThread(m_pThread.get());
}

bool CVFrameArchiveExport::ContinueThread()
{
    return ContinueTransferThread(m_pThread.get());
}

bool CVFrameArchiveExport::TryAcquireWorkerSession(std::uint16_t serverId)
{
    return TryArchiveTransferWorkerSession(serverId, L"Export archive - TryAcquire",
                                           &GetAcquireWorkerSessionErrorString);
}

bool CVFrameArchiveExport::IsThreadRunning() const
{
    return m_pThread && m_pThread->IsRunning();
}

// True from the stop request until the thread has ended. OnMessageThread uses it to leave the
// canceling texts alone when a pause ends because of a stop.
bool CVFrameArchiveExport::IsThreadStopping() const
{
    return IsThreadRunning() && m_pThread->IsStopRequested(nullptr);
}

bool CVFrameArchiveExport::IsThreadPausing() const
{
    return IsThreadRunning() && m_pThread->GetPauseCode() != 0;
}

// Returns only after the thread has ended if the export belongs to this server. The answer is true
// in every case, so it does not tell whether anything was stopped.
bool CVFrameArchiveExport::StopIfOfServer(std::uint16_t serverId)
{
    if (serverId == m_usServerId && IsThreadRunning()) {
        DoStopThread();
        WaitForThreadEnd();
    }
    return true;
}

// Hides the window, locks its buttons and then requests the stop without waiting. Callers that
// need the thread to be gone call WaitForThreadEnd afterwards.
void CVFrameArchiveExport::DoStopThread()
{
    if (!m_pThread)
        return;
    ShowWindow(SW_HIDE);
    if (CVViewArchiveExport* view = GetViewTyped()) {
        SetText(view->GetProgressLine(), kCancelingText);
        SetText(view->GetNoteCaption(), L"Note:");
        SetText(view->GetNoteText(), L"This may take some time!");
        Enable(view->GetExportButton(), false);
        Enable(view->GetCancelButton(), false);
        SetText(view->GetCancelButton(), kCancelingText);
    }
    m_pThread->Stop(nullptr, 1);
}

void CVFrameArchiveExport::WaitForThreadEnd()
{
    WaitForTransferThreadEnd(m_pThread.get());
}

void CVFrameArchiveExport::RememberArchivePassword(const std::wstring& fullPath, const CVPWD& password)
{
    kez::shell::GetArchivePasswords().SetArchivePassword(fullPath, password);
}

void CVFrameArchiveExport::SetProgress(const std::wstring& text)
{
    if (CVViewArchiveExport* view = GetViewTyped())
        SetText(view->GetProgressLine(), text);
}

void CVFrameArchiveExport::OnNotifyMessage(const SArchiveUpdateRecord& record)
{
    SetProgress(ArchiveProgressNotifyText(record));
}

void CVFrameArchiveExport::OnFileErrorMessage(const SArchiveUpdateRecord& record)
{
    SetProgress(ArchiveProgressFileErrorText(record));
}

void CVFrameArchiveExport::OnRestoreMessage(const SArchiveUpdateRecord& record)
{
    SetProgress(L"Restore: " + kez::utils::FromUtf8(CVQZMArchive::GetNotifyFlagNames(record.m_uiFlags)) +
                ArchiveProgressObjectPart(record.m_entry));
}

LRESULT CVFrameArchiveExport::OnMessageUpdate(WPARAM wParam, LPARAM lParam)
{
    return IVQZMArchiveUpdateReceiverWin::OnUpdateMessage(*this, wParam, lParam);
}

LRESULT CVFrameArchiveExport::OnMessageThread(WPARAM wParam, LPARAM /*lParam*/)
{
    // The message object was allocated by the sender and belongs to this handler from here on, so
    // it is deleted on every way out, also when its type is unknown or there is no view.
    std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    auto* message = dynamic_cast<Thread::SMessageBase*>(object.get());
    if (message == nullptr)
        return 0;
    // A message without a thread is reported as an error but still handled, so that the window's
    // texts and buttons follow it.
    if (!m_pThread)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    CVViewArchiveExport* view = GetViewTyped();
    if (view == nullptr)
        return 0;
    const auto* error = dynamic_cast<Thread::SMessageError*>(message);
    switch (message->m_uiType) {
    case Thread::eMsgStarted:
        SetText(view->GetExportButton(), kPauseText);
        Enable(view->GetExportButton(), true);
        Enable(view->GetCancelButton(), true);
        break;
    case Thread::eMsgPauseRequested:
        // The progress text is kept for eMsgContinued, which puts it back. "Adding" becomes
        // "Pausing... (Adding)", then "Paused", and after continuing "Adding" again.
        m_strSavedProgress = TextOf(view->GetProgressLine());
        SetProgress(kPausingText + L" (" + m_strSavedProgress + L")");
        SetText(view->GetExportButton(), kPausingText);
        break;
    case Thread::eMsgPaused:
        SetProgress(L"Paused");
        SetText(view->GetExportButton(), kContinueText);
        Enable(view->GetExportButton(), true);
        break;
    case Thread::eMsgContinued:
        SetText(view->GetExportButton(), kPauseText);
        // A paused thread can also continue because it is being stopped. Its buttons then stay
        // disabled and the canceling text stays in place.
        if (!IsThreadStopping()) {
            SetProgress(m_strSavedProgress);
            Enable(view->GetExportButton(), true);
            Enable(view->GetCancelButton(), true);
        }
        break;
    case Thread::eMsgNoSession:
    case Thread::eMsgSessionUnusable:
        HandleSessionError(message->m_uiType, error != nullptr ? error->m_strText : std::wstring());
        break;
    case Thread::eMsgAddFailed:
    case Thread::eMsgSaveFailed: {
        // The error stays in the note, in the error color, until the finished message arrives.
        // HandleFinished leaves the note standing for a failed export, so the reason can still be
        // read.
        SetText(view->GetNoteCaption(), L"");
        SetText(view->GetNoteText(), L"");
        view->ColorNote(true);
        SetText(view->GetNoteCaption(), L"Error:");
        const std::wstring text =
            error != nullptr && !error->m_strText.empty() ? error->m_strText : L"An unknown error occurred";
        SetText(view->GetNoteText(),
                (message->m_uiType == Thread::eMsgAddFailed ? L"On adding: " : L"On saving: ") + text);
        break;
    }
    case Thread::eMsgFinished: {
        const auto* finished = dynamic_cast<Thread::SMessageFinished*>(message);
        // A finished message without the expected type carries no result and is treated as a
        // failure.
        HandleFinished(finished != nullptr ? finished->m_uiResult : Thread::eResultFailed);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CVFrameArchiveExport::HandleSessionError(std::uint32_t type, const std::wstring& text)
{
    CVViewArchiveExport* view = GetViewTyped();
    // The Export button reads "Pause" only once eMsgStarted has come. Any other caption counts as
    // a failure before the start, and the form is then made ready for another try instead of
    // keeping its running state.
    const bool running = TextOf(view->GetExportButton()) == kPauseText;
    if (!running) {
        SetText(view->GetNoteCaption(), L"");
        SetText(view->GetNoteText(), L"");
        view->GetProgressCaption().UpdateWindow();
        SetProgress(L"Finished with error");
        view->ColorNote(true);
        SetText(view->GetNoteCaption(), L"Error:");
        Enable(view->GetExportButton(), false);
        Enable(view->GetCancelButton(), false);
    }
    SetText(view->GetNoteText(), type == Thread::eMsgNoSession ? L"Failed to acquire a worker session"
                                                               : L"Failed to access the worker session");
    // The note shows the error while this box is open. Only after it is closed do the usual note
    // text and color return.
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
    SetText(view->GetNoteCaption(), L"Note:");
    SetText(view->GetNoteText(), kExportNoteText);
    view->ColorNote(false);
    if (!running) {
        for (CWnd* label : std::initializer_list<CWnd*>{&view->GetProgressCaption(), &view->GetProgressLine(),
                                                        &view->GetNoteCaption(), &view->GetNoteText()})
            Show(*label, false);
        SetProgress(L"");
        SetText(view->GetExportButton(), L"Export");
        for (CWnd* control :
             std::initializer_list<CWnd*>{&view->GetExportButton(), &view->GetFolderList(), &view->GetBrowseButton(),
                                          &view->GetTemplateList(), &view->GetNameEdit()})
            Enable(*control, true);
    }
}

// Ends the export in the window: it drops the thread, sets the final texts and then closes the
// window or leaves it open. A failed export stays open with Close as the default button, and a
// written or canceled one closes by itself if the thread's exit code is 0.
void CVFrameArchiveExport::HandleFinished(std::uint32_t result)
{
    CVViewArchiveExport* view = GetViewTyped();
    DWORD exitCode = 0;
    if (m_pThread) {
        // The finished message is sent by the thread itself, which may still be running. Without
        // the wait the exit code could read as STILL_ACTIVE, which is not 0, and the window would
        // not close by itself.
        WaitForThreadEnd();
        if (!GetExitCodeThread(m_pThread->GetThreadHandle(), &exitCode))
            exitCode = 0;
        // Released only after the exit code has been read, since that needs the handle. With no
        // thread left, OnClose below destroys the window without asking.
        m_pThread.reset();
    }
    // Only a stopped export with exit code 0 counts as canceled. With another exit code the text
    // is "Finished", and the window stays open.
    if (exitCode == 0 && result == Thread::eResultStopped) {
        SetProgress(L"Canceled");
        SetText(view->GetExportButton(), L"Canceled");
    } else {
        SetProgress(result == Thread::eResultFailed ? L"Finished with error" : L"Finished");
        SetText(view->GetExportButton(), L"Finished");
    }
    if (exitCode == 0) {
        if (result != Thread::eResultFailed) {
            Show(view->GetNoteCaption(), false);
            Show(view->GetNoteText(), false);
            SetText(view->GetNoteCaption(), L"");
            SetText(view->GetNoteText(), L"");
        }
        Enable(view->GetExportButton(), false);
        SetText(view->GetCancelButton(), L"Close");
    }
    Enable(view->GetCancelButton(), true);
    switch (result) {
    case Thread::eResultWritten:
        AfxMessageBox(L"Export to archive finished successfully!", MB_ICONINFORMATION);
        break;
    case Thread::eResultFailed:
        AfxMessageBox(L"Export to archive failed!", MB_ICONEXCLAMATION);
        view->SetDefaultButton(view->GetExportButton(), view->GetCancelButton());
        // Returns before the closing step, so the window remains until the user presses Close.
        return;
    case Thread::eResultStopped:
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
    if (exitCode == 0) {
        view->SetDefaultButton(view->GetExportButton(), view->GetCancelButton());
        // Last step, because the frame may be deleted by it.
        OnClose();
    }
}
