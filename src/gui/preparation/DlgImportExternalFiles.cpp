/*
 * Lets the user pick compression, quality and two switches for an image import while a second
 * thread lists the files to be imported. OnInitDialog builds the controls and starts DoPrepare,
 * which takes the worker's source paths in turn; folders are searched through OnFileFound, and
 * what is accepted becomes a prepared item of the worker. The thread's end arrives as
 * OnPrepareFinished, which shows the count and enables the import button. The stop event is shared
 * by dialog, thread and search. OnOK and OnCancel post the outcome to the parent and destroy the
 * window, whereupon the object deletes itself.
 */
#include "gui/preparation/DlgImportExternalFiles.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const wchar_t* kNothingFoundText = L"No importable files found!";
constexpr const wchar_t* kSourceGoneText = L"Error: The source server is not available anymore!";

struct SCompressionChoice
{
    const wchar_t* text;
    unsigned long value;
};
// The value travels as the list entry's item data, so the order here only decides the order on
// screen. FillControls selects the first entry when the worker's value is not among these, so
// "None" has to stay in front.
constexpr std::array<SCompressionChoice, 4> kCompressionChoices{{
    {L"None", 0},
    {L"Select automatically", 5},
    {L"DXT1", 1},
    {L"DXT5", 3},
}};

// Entries are compared with an extension that has gone through CaseFold, so they must be written
// in folded form and without the dot. The count must match the entries: a larger one would leave
// null pointers at the end, which IsImportableName would compare with a string.
constexpr std::array<const wchar_t*, 13> kImportableExtensions{
    L"tif", L"tga", L"psd", L"tiff", L"jpg", L"jpeg", L"png", L"gif", L"bmp", L"pic", L"pct", L"rgb", L"sgi",
};

// Runs fn on the GUI thread (waiting for it from another thread).
void OnUi(const std::function<void()>& fn)
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

// Usable from the walk's thread and from the GUI thread. A null window is ignored.
void SetTextOnUi(CWnd* wnd, const std::wstring& text)
{
    if (!wnd)
        return;
    // The text is captured by reference, which holds only because OnUi waits until the function
    // has run. The handle is tested inside the function, on the GUI thread, because the window may
    // have gone between the call and its execution.
    OnUi([wnd, &text] {
        if (wnd->GetSafeHwnd())
            wnd->SetWindowTextW(text.c_str());
    });
}

// The row's file on the disk: directory, "/", file name and, when there is one, "." and
// the extension.
bool StatusOf(const std::wstring& path, struct stat& status, bool followLink)
{
    const std::string narrow = kez::utils::ToUtf8(path);
    return (followLink ? ::stat(narrow.c_str(), &status) : ::lstat(narrow.c_str(), &status)) == 0;
}

// The link's target, relative ones taken from the link's folder; false when it cannot be read.
bool ResolveLink(const std::wstring& link, std::wstring& target)
{
    // readlink writes no terminating zero, so the string further down is built from the returned
    // length.
    std::array<char, PATH_MAX> buffer{};
    const std::string narrow = kez::utils::ToUtf8(link);
    const ssize_t length = ::readlink(narrow.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return false;
    std::string resolved(buffer.data(), static_cast<std::size_t>(length));
    // A relative target counts from the folder that holds the link: the link "/a/b/l" with the
    // target "../c.png" gives "/a/b/../c.png". The dots stay in the path; the file system resolves
    // them.
    if (resolved.front() != '/') {
        const std::size_t slash = narrow.rfind('/');
        if (slash != std::string::npos)
            resolved = narrow.substr(0, slash + 1) + resolved;
    }
    target = kez::utils::FromUtf8(resolved);
    return true;
}

} // namespace

// ---- The folder search ----

CFileSearcherImportExternalFiles::CFileSearcherImportExternalFiles(CActionLogWorkerImportExternalFiles* worker,
                                                                   const RendezVous::CAsyncRendezVous& rendezVous,
                                                                   CWnd* statusLine)
    : m_pWorker(worker), m_rendezVous(rendezVous), m_pStatusLine(statusLine)
{
}

// Judges by the name alone, without opening the file: "scan.old.png" is split at its last dot and
// passes as "png", while a name without an extension is refused.
bool CFileSearcherImportExternalFiles::IsImportableName(const std::wstring& name)
{
    std::wstring base;
    std::wstring extension;
    SFilePathParts::SplitAtLastDot(name, base, extension);
    extension = kez::utils::CaseFold(extension);
    return !extension.empty() && std::ranges::any_of(kImportableExtensions, [&](const wchar_t* importable) {
        return extension == importable;
    });
}

// Answers false only when the stop event is set. A file that is passed over answers true, so that
// the search goes on with the next one.
bool CFileSearcherImportExternalFiles::OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file)
{
    if (WaitForSingleObject(m_rendezVous.GetStopEvent(), 0) == WAIT_OBJECT_0) {
        m_bAbort = true;
        return false;
    }
    SetTextOnUi(m_pStatusLine, L"Preparing " + file.name);
    const std::wstring path = folder.empty() ? file.name : folder + L"/" + file.name;
    // Links inside a folder are not followed.
    struct stat status = {};
    // The status is that of the entry itself, so a symbolic link is no regular file here and drops
    // out, even when it leads to an image.
    if (!StatusOf(path, status, false) || !S_ISREG(status.st_mode) || !IsImportableName(file.name))
        return true;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (!m_pWorker || !m_pWorker->CreatePreparedItem(path, &size))
        m_bAbort = true;
    return true;
}

// ---- The dialog ----

const UINT CDlgImportExternalFiles::m_stcuiPrepareFinished =
    ::RegisterWindowMessageW(L"CDlgImportExternalFiles::m_stcuiPrepareFinished");

BEGIN_MESSAGE_MAP(CDlgImportExternalFiles, CResizableDialog)
ON_REGISTERED_MESSAGE(CDlgImportExternalFiles::m_stcuiPrepareFinished, &CDlgImportExternalFiles::OnPrepareFinished)
ON_CONTROL(CBN_SELCHANGE, CDlgImportExternalFiles::IDC_CB_COMPRESSION, &CDlgImportExternalFiles::OnSelchangeCompression)
ON_UPDATE_COMMAND_UI(CDlgImportExternalFiles::IDC_CB_QUALITY, &CDlgImportExternalFiles::OnUpdateQuality)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const std::map<unsigned long, const wchar_t*>& CDlgImportExternalFiles::GetQualityTable()
{
    // The map is ordered by its keys, so the list reads LOW, MEDIUM, HIGH. The keys are stored as
    // item data and handed to the worker by OnOK.
    static const std::map<unsigned long, const wchar_t*> table{{0, L"LOW"}, {5, L"MEDIUM"}, {6, L"HIGH"}};
    return table;
}

// The dialog has to be allocated with new: once Create has succeeded, PostNcDestroy deletes the
// object. A null finishedMessage becomes 0, and then the parent gets no report of the outcome.
CDlgImportExternalFiles::CDlgImportExternalFiles(CWnd* parent, const UINT* finishedMessage,
                                                 CActionLogWorkerImportExternalFiles* worker,
                                                 const unsigned short& serverId)
    : CResizableDialog(0, parent), m_pWorker(worker), m_usServerId(serverId),
      m_rendezVous(m_stcuiPrepareFinished, nullptr, 0), m_pParent(parent),
      m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0)
{
    m_strCaption = L"Import images";
    // Made hidden; OnInitDialog shows it.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    // The size fits the table in CreateControls: the Cancel button ends at 203 + 50 = 253 across
    // and 91 + 14 = 105 down, which leaves a margin of 7 units on both sides. A control added
    // there may need a new size here.
    const RECT size = ::DialogUnitsToPixels(0, 0, 260, 112);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    m_bCreated = Create(IDD, parent) != FALSE;
}

CDlgImportExternalFiles::~CDlgImportExternalFiles()
{
    // The object is being deleted already: PostNcDestroy must not delete it again.
    m_bCreated = false;
    // Destroying the window runs OnDestroy and PostNcDestroy, which already end the thread. The
    // call after it covers an object whose window is gone or was never made.
    if (GetSafeHwnd())
        DestroyWindow();
    EndThread();
}

// Called by PostNcDestroy and again by the destructor, so it must bear repetition: with no thread
// added, or with the thread already over, it sets the event and returns at once.
void CDlgImportExternalFiles::EndThread()
{
    ::SetEvent(m_rendezVous.GetStopEvent());
    // The thread's calls to the GUI thread are served by this wait.
    const RendezVous::CBaseThread* thread = m_rendezVous.GetThreadCount() != 0 ? m_rendezVous.GetThread(0) : nullptr;
    if (thread && thread->GetThreadHandle() && m_rendezVous.IsThreadRunning(0))
        WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
}

bool CDlgImportExternalFiles::IsStopSignalled() const
{
    // A timeout of 0 only looks at the event, so both the GUI thread and the walk can ask without
    // being held up.
    return WaitForSingleObject(m_rendezVous.GetStopEvent(), 0) == WAIT_OBJECT_0;
}

bool CDlgImportExternalFiles::IsPreparationRunning() const
{
    return m_rendezVous.GetThreadCount() != 0 && m_rendezVous.IsThreadRunning(0);
}

void CDlgImportExternalFiles::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made in OnInitDialog and kept as members.
    CResizableDialog::DoDataExchange(pDX);
}

void CDlgImportExternalFiles::CreateControls()
{
    // One row of the table below. Position and size are in dialog units; the two anchors say which
    // corners of the dialog the control's corners follow when it is resized.
    struct SControl
    {
        CWnd* wnd;
        LPCWSTR className;
        const wchar_t* text;
        DWORD style;
        int id;
        int x, y, cx, cy;
        ANCHOR topLeft;
        ANCHOR bottomRight;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD list = child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD check = child | WS_TABSTOP;
    const SControl controls[] = {
        {&m_stCompression, L"Static", L"&Image compression:", child | SS_LEFT, IDC_ST_COMPRESSION, 7, 9, 70, 8,
         TOP_LEFT, TOP_LEFT},
        {&m_cbCompression, L"ComboBox", L"", list, IDC_CB_COMPRESSION, 80, 7, 173, 60, TOP_LEFT, TOP_RIGHT},
        {&m_stQuality, L"Static", L"Image &quality:", child | SS_LEFT, IDC_ST_QUALITY, 7, 27, 70, 8, TOP_LEFT,
         TOP_LEFT},
        {&m_cbQuality, L"ComboBox", L"", list, IDC_CB_QUALITY, 80, 25, 173, 60, TOP_LEFT, TOP_RIGHT},
        {&m_chkBilevelAsRGBA, L"Button", L"Import &bilevel matte type images as RGBA", check, IDC_CB_BILEVEL_AS_RGBA, 7,
         45, 246, 10, TOP_LEFT, TOP_LEFT},
        {&m_chkOverwrite, L"Button", L"&Overwrite existing images (with same name)", check, IDC_CB_OVERWRITE, 7, 59,
         246, 10, TOP_LEFT, TOP_LEFT},
        {&m_stStatus, L"Static", L"", child | SS_LEFT | SS_PATHELLIPSIS, IDC_ST_STATUS, 7, 76, 246, 8, TOP_LEFT,
         TOP_RIGHT},
        {&m_pbImport, L"Button", L"Import...", child | WS_TABSTOP, IDOK, 149, 91, 50, 14, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {&m_pbCancel, L"Button", L"Cancel", child | WS_TABSTOP, IDCANCEL, 203, 91, 50, 14, BOTTOM_RIGHT, BOTTOM_RIGHT},
    };
    for (const SControl& control : controls) {
        control.wnd->Create(control.className, control.text, control.style,
                            ::DialogUnitsToPixels(control.x, control.y, control.cx, control.cy), this,
                            static_cast<UINT>(control.id));
        AddAnchor(control.wnd, control.topLeft, control.bottomRight);
    }
    // The result line takes the status line's place once the walk is over.
    RECT status{};
    // GetWindowRect answers in screen coordinates, while a child is placed in those of its parent,
    // hence the conversion. The result line is made without WS_VISIBLE and stays hidden until
    // OnPrepareFinished shows it.
    m_stStatus.GetWindowRect(&status);
    ScreenToClient(&status);
    m_stResult.Create(L"Static", L"", m_stStatus.GetStyle() & ~WS_VISIBLE, status, this, IDC_ST_RESULT);
    m_stResult.SetFont(m_stStatus.GetFont());
    AddAnchor(&m_stResult, BOTTOM_RIGHT, BOTTOM_RIGHT);
    SetDefID(IDOK);
    if (QPushButton* button = m_pbImport.Button())
        button->setDefault(true);
}

void CDlgImportExternalFiles::FillControls()
{
    const unsigned long compression = m_pWorker ? m_pWorker->GetCompression() : 0;
    int selected = 0;
    for (const SCompressionChoice& choice : kCompressionChoices) {
        const int index = m_cbCompression.AddString(choice.text);
        m_cbCompression.SetItemData(index, choice.value);
        if (choice.value == compression)
            selected = index;
    }
    m_cbCompression.SetCurSel(selected);
    m_uiSelectedCompression = static_cast<std::uint32_t>(compression);

    const unsigned long quality = m_pWorker ? m_pWorker->GetQuality() : 0;
    m_cbQuality.ResetContent();
    int qualityIndex = -1;
    int lowIndex = -1;
    for (const auto& [key, text] : GetQualityTable()) {
        const int index = m_cbQuality.AddString(text);
        m_cbQuality.SetItemData(index, key);
        if (key == quality)
            qualityIndex = index;
        if (key == 0)
            lowIndex = index;
    }
    // A quality that is not in the table falls back to LOW: a worker's value of 3 matches none of
    // the keys 0, 5 and 6, so qualityIndex stays -1 and lowIndex is taken.
    m_cbQuality.SetCurSel(qualityIndex >= 0 ? qualityIndex : lowIndex);

    m_chkBilevelAsRGBA.SetCheck(m_pWorker && m_pWorker->IsBilevelMatteAsRGBA() ? BST_CHECKED : BST_UNCHECKED);
    m_chkOverwrite.SetCheck(m_pWorker && m_pWorker->IsOverwriteExisting() ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CDlgImportExternalFiles::OnInitDialog()
{
    CPersistentWaitCursor wait;
    if (m_usServerId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No server!", true);
    CResizableDialog::OnInitDialog();
    // The keys of the dialog reach PreTranslateMessage from any of its controls.
    kez::ui::InstallPreTranslateWalk();
    if (CKezDbManagerApp* app = ::GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    CreateControls();
    m_pbImport.EnableWindow(FALSE);
    FillControls();

    // From here on the thread may write to the status line and fill the worker, so the controls
    // must exist and FillControls must have read the worker before this point. The window is set
    // first because the rendezvous was constructed without one and needs it for the finished
    // message.
    m_rendezVous.SetWindow(m_hWnd);
    if (!m_rendezVous.AddThread(&CDlgImportExternalFiles::DoPrepare, true, reinterpret_cast<DWORD_PTR>(this),
                                "DlgImportExtFiles-DoPrepare-" + std::to_string(m_usServerId)) ||
        !m_rendezVous.WaitForAllThreads(INFINITE))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The preparation thread could not be started!", true);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// ---- The walk ----

unsigned CDlgImportExternalFiles::DoPrepare(void* record)
{
    // The record is the thread's own object; its parameter is the dialog pointer that OnInitDialog
    // passed to AddThread.
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No preparation thread!", true);
        return 0;
    }
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    auto* dialog = reinterpret_cast<CDlgImportExternalFiles*>(thread->GetParam());
    if (!dialog || !dialog->m_pWorker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation thread has no dialog!", true);
        return 0;
    }
    return dialog->DoPrepare();
}

// Runs on the walk's thread. It returns 0 in every case: OnPrepareFinished learns the outcome from
// the worker's prepared entries and from m_bServerUnavailable.
unsigned CDlgImportExternalFiles::DoPrepare()
{
    CKezDbServers* registry = CKezDbServers::PeekInstance();
    if (!registry || !registry->GetServer(m_usServerId)) {
        m_bServerUnavailable = true;
        // The button is enabled although nothing can be imported: with no prepared entries OnOK
        // reports 0 to the parent and closes the dialog.
        OnUi([this] {
            if (!m_pbImport.GetSafeHwnd())
                return;
            m_pbImport.SetWindowTextW(L"Close");
            m_pbImport.EnableWindow(TRUE);
        });
        return 0;
    }
    for (const CRowExternalFile* row : m_pWorker->GetItemsInPreparation()) {
        if (IsStopSignalled())
            break;
        if (row && !PrepareSourcePath(row->GetFullPath()))
            break;
    }
    // Reached after a break as well, so the folder of the last source path does not remain set in
    // the worker once the walk is over.
    m_pWorker->SetBaseDirectory(std::wstring());
    return 0;
}

// Answers false only when the worker makes no item for a single file, which ends the walk. A path
// that no longer exists, or a link that leads nowhere, is passed over with true. The path is taken
// by value because a link's target replaces it.
bool CDlgImportExternalFiles::PrepareSourcePath(std::wstring path)
{
    struct stat status = {};
    if (!StatusOf(path, status, false))
        return true;
    if (S_ISLNK(status.st_mode)) {
        // A link that cannot be read goes on as a file.
        std::wstring target;
        if (ResolveLink(path, target)) {
            path = target;
            // This status follows links, so a target that is itself a link is judged by the file
            // or folder at the end of the chain.
            if (!StatusOf(path, status, true))
                return true;
        } else if (!StatusOf(path, status, true)) {
            return true;
        }
    }
    const std::size_t slash = path.rfind(L'/');
    // The base directory is the parent folder with its slash, also when the source is a folder:
    // "/a/textures" gives "/a/", so the folder's own name stays in the part of a path that follows
    // the base.
    m_pWorker->SetBaseDirectory(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1));
    if (S_ISDIR(status.st_mode)) {
        SetTextOnUi(&m_stStatus, L"Scanning " + path);
        CFileSearcherImportExternalFiles searcher(m_pWorker, m_rendezVous, &m_stStatus);
        searcher.Reset();
        SFileSearcher::SSearchCriteria criteria;
        criteria.directory = SFileSearcher::eMustNotHave;
        criteria.archive = SFileSearcher::eMustHave;
        // Pattern and criteria are only a first selection; OnFileFound tests file type and
        // extension. True is returned even after a stopped search, since DoPrepare tests the stop
        // event before the next path.
        searcher.Search(path, L"*.*", criteria);
        return true;
    }
    // A file that was named directly gets no extension test here, unlike those found in a folder;
    // the worker decides by its answer.
    const auto size = static_cast<std::uint64_t>(status.st_size);
    return m_pWorker->CreatePreparedItem(path, &size) != nullptr;
}

// ---- The end of the walk ----

LRESULT CDlgImportExternalFiles::OnPrepareFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation thread timed out!", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Unexpected parameter of the finished report!", true);
    m_bFinishedReported = true;
    // This completes a cancellation that came during the walk: the first OnCancel only set the
    // stop event and left the window open. The call here finds the thread ended and goes on to
    // report and destroy.
    if (IsStopSignalled()) {
        OnCancel();
        return 0;
    }
    m_stStatus.ShowWindow(SW_HIDE);
    const std::size_t count = m_pWorker ? m_pWorker->GetPreparedEntries().size() : 0;
    if (count != 0) {
        const std::wstring text =
            KezUtilities::FormatNumber(count) + (count == 1 ? L" item to import" : L" items to import");
        m_stResult.SetWindowTextW(text.c_str());
        m_stResult.ShowWindow(SW_SHOW);
        m_pbImport.EnableWindow(TRUE);
        return 0;
    }
    // Without a server the walk did not run: that is what the user learns.
    m_stResult.SetWindowTextW(IsServerUnavailable() ? kSourceGoneText : kNothingFoundText);
    m_stResult.SetTextColor(kNothingFoundColor);
    m_stResult.ShowWindow(SW_SHOW);
    m_pbCancel.SetWindowTextW(L"Close");
    ::MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

// ---- The options ----

void CDlgImportExternalFiles::OnSelchangeCompression()
{
    const int selected = m_cbCompression.GetCurSel();
    if (selected >= 0)
        m_uiSelectedCompression = static_cast<std::uint32_t>(m_cbCompression.GetItemData(selected));
    // Runs the update handlers at once, so that OnUpdateQuality sees the new compression and
    // switches the quality list on or off.
    UpdateDialogControls(this, FALSE);
}

void CDlgImportExternalFiles::OnUpdateQuality(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_uiSelectedCompression != 0);
}

// ---- Import, Cancel, Close ----

void CDlgImportExternalFiles::OnOK()
{
    if (IsPreparationRunning() || IsStopSignalled()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation is not over!", true);
        return;
    }
    m_pbImport.EnableWindow(FALSE);
    CWaitCursor wait;
    const bool goOn = m_pWorker && !m_pWorker->GetPreparedEntries().empty();
    // The options reach the worker only when there is something to import; otherwise its settings
    // stay as they were and the parent gets 0.
    if (goOn) {
        const int compression = m_cbCompression.GetCurSel();
        if (compression >= 0)
            m_pWorker->SetCompression(static_cast<unsigned long>(m_cbCompression.GetItemData(compression)));
        const int quality = m_cbQuality.GetCurSel();
        if (quality >= 0)
            m_pWorker->SetQuality(static_cast<unsigned long>(m_cbQuality.GetItemData(quality)));
        m_pWorker->SetOverwriteExisting(m_chkOverwrite.GetCheck() == BST_CHECKED);
        m_pWorker->SetBilevelMatteAsRGBA(m_chkBilevelAsRGBA.GetCheck() == BST_CHECKED);
    }
    // Posted, not sent: the parent handles it from its message queue, after this handler has
    // returned. 1 means import, 0 means nothing to do.
    if (m_pParent && m_pParent->GetSafeHwnd() && m_uiFinishedMessage != 0)
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, goOn ? 1 : 0, 0);
    // PostNcDestroy may delete the object during this call, so no member may be touched after it.
    DestroyWindow();
}

// Works in two steps while the walk runs: the first call only sets the stop event, and
// OnPrepareFinished calls again when the thread is over. The window thus stays alive for the
// thread's last calls to the controls.
void CDlgImportExternalFiles::OnCancel()
{
    m_pbCancel.EnableWindow(FALSE);
    CWaitCursor wait;
    if (IsPreparationRunning()) {
        ::SetEvent(m_rendezVous.GetStopEvent());
        return;
    }
    if (m_pParent && m_pParent->GetSafeHwnd() && m_uiFinishedMessage != 0)
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, 0, 0);
    DestroyWindow();
}

void CDlgImportExternalFiles::OnClose()
{
    // Once a stop has been asked for, closing again does nothing; the pending OnPrepareFinished
    // finishes the job.
    if (!IsStopSignalled())
        OnCancel();
}

void CDlgImportExternalFiles::OnDestroy()
{
    // Detached first, so that a thread ending because of the stop event no longer reports to a
    // window that is being destroyed.
    m_rendezVous.SetWindow(nullptr);
    ::SetEvent(m_rendezVous.GetStopEvent());
    CResizableDialog::OnDestroy();
}

BOOL CDlgImportExternalFiles::PreTranslateMessage(MSG* pMsg)
{
    // Escape alone goes through OnClose and not straight to OnCancel, so pressing it repeatedly
    // during a stop has no effect. With Alt, Ctrl or Shift held, the key takes the normal way.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && !IsDown(VK_MENU) && !IsDown(VK_CONTROL) &&
        !IsDown(VK_SHIFT)) {
        OnClose();
        return TRUE;
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

void CDlgImportExternalFiles::PostNcDestroy()
{
    // The thread may still talk to the controls: it ends before the object goes.
    EndThread();
    // The flag is false when the destructor started the destruction; deleting here as well would
    // destroy the object twice.
    if (m_bCreated)
        delete this;
}
