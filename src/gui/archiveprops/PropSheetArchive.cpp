/*
 * Hosts the property pages of one archive and connects them to background jobs. OnCreate queues
 * the job that reads the archive; results come back as window messages, and HandleJobMessage
 * stores them, sets a flag and calls Set on the pages concerned. Compressing and setting the
 * comment use the same route, with a pending flag that tells whether a result came before the job
 * ended. WaitForEvent lets a page wait for a result while messages keep flowing, and PostNcDestroy
 * delays deletion of the sheet during such a wait.
 */
#include "gui/archiveprops/PropSheetArchive.h"

#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotProperties.h"
#include "base/abstractdata/VJobMessageArchiveGotSegments.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveCompress.h"
#include "base/archives/VJobArchiveGetSegments.h"
#include "base/archives/VJobArchiveSetComment.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/SheetProgress.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <memory>
#include <new>
#include <thread>

// Job results use a registered window message, whose number is known only at run time and
// therefore can't be an ordinary ON_MESSAGE constant.
BEGIN_MESSAGE_MAP(CVPropSheetArchive, CVPropSheetBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(IDOK, &CVPropSheetArchive::OnOK)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CVPropSheetArchive::OnArchiveJobMessage)
END_MESSAGE_MAP()

std::wstring CVPropSheetArchive::TitleOf(const SFilePathParts& archive)
{
    return L"Properties of Archive '" + archive.GetFullPath() + L"'!";
}

// Returns null if the sheet can't be built or its window can't be created. A negative start page,
// such as -1, means the first page.
CVPropSheetArchive* CVPropSheetArchive::Open(const SFilePathParts& archive, CWnd* pParent, int startPage)
{
    std::unique_ptr<CVPropSheetArchive> sheet;
    try {
        sheet = std::make_unique<CVPropSheetArchive>(archive, TitleOf(archive), true, true, pParent,
                                                     static_cast<UINT>(startPage < 0 ? 0 : startPage));
    } catch (...) {
        return nullptr;
    }
    constexpr DWORD kStyle = 0x90C820C4; // popup, visible, caption, system menu, modal frame, help
    // PostNcDestroy reads this flag, so it is set before a window exists.
    sheet->m_bModeless = true;
    // The modeless sheet deletes itself once its window is gone.
    CVPropSheetArchive* shown = sheet.release();
    return CreateModeless(shown, pParent, kStyle) ? shown : nullptr;
}

bool CVPropSheetArchive::Display(const SFilePathParts& archive, CWnd* pParent, int startPage)
{
    return Open(archive, pParent, startPage) != nullptr;
}

CVPropSheetArchive::CVPropSheetArchive(const SFilePathParts& archive, const std::wstring& title, bool bViewOnly,
                                       bool bKeepButtons, CWnd* pParent, UINT startPage)
    : CVPropSheetBase(title.c_str(), pParent, 0, /*bWizard=*/false, /*bTree=*/true, /*bResizable=*/true, bViewOnly,
                      bKeepButtons, startPage),
      m_Archive(archive), m_pageGeneral(this), m_pageDetails(this), m_pagePreview(this), m_pageIntegrityCheck(this),
      m_pageInternals(this), m_pageSegments(this)
{
    // The pages are members of the sheet, so the base class must not delete them. The order of the
    // calls below fixes the page numbers that startPage refers to: 0 is General, 5 is Segments.
    SetOwnsPages(false);
    AddPage(&m_pageGeneral);
    AddPage(&m_pageDetails);
    AddPage(&m_pagePreview);
    AddPage(&m_pageIntegrityCheck);
    AddPage(&m_pageInternals);
    AddPage(&m_pageSegments);
}

CVPropSheetArchive::~CVPropSheetArchive()
{
    if (m_hProgress) {
        CloseProgressWindow(m_hProgress);
        m_hProgress = nullptr;
    }
}

int CVPropSheetArchive::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVPropSheetBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    kez::properties::TakeMainWindowIcon(*this);
    if (CVArchivesInterface* archives = CVArchivesInterface::GetInstance()) {
        // The job needs the window handle as the address for its results, so it can't be queued
        // before the base class has created the window.
        const CVJobArchiveGetSegments job(m_Archive, GetSafeHwnd(), nullptr, /*forceReload=*/false);
        archives->AddJob(&job);
    }
    return 0;
}

void CVPropSheetArchive::OnDestroy()
{
    // Jobs are withdrawn before waiting messages are discarded; the other way round, a job could
    // post another message in between. The handle must still be valid here, so the base class
    // comes last.
    if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
        archives->RemoveJobsOfWindow(m_Archive, GetSafeHwnd());
    CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    HideProgress();
    CVPropSheetBase::OnDestroy();
}

LRESULT CVPropSheetArchive::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    HandleJobMessage(reinterpret_cast<CVJobMessage*>(wParam));
    return 0;
}

// Takes ownership of the message, which is freed on each way out, also for unknown types. The
// cases cast dynamically, so a message whose type number doesn't match its class isn't read as the
// wrong type.
void CVPropSheetArchive::HandleJobMessage(CVJobMessage* pMessage)
{
    std::unique_ptr<CVJobMessage> message(pMessage);
    if (!message)
        return;
    switch (message->m_uiMessageType) {
    case 0:
        OnJobFinished(message->m_uiJobType);
        break;
    case CVJobMessageArchiveGotHeader::kMessageType:
        if (const auto* header = dynamic_cast<const CVJobMessageArchiveGotHeader*>(message.get())) {
            m_Properties = header->m_Properties;
            // The flag is set before the pages are called, because their Set methods test it and
            // would otherwise return without filling anything.
            m_usFlags |= kGotHeader;
            m_pageGeneral.Set();
            m_pageDetails.Set();
            m_pagePreview.Set();
            m_pageInternals.Set();
        }
        HideProgress();
        break;
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        // This message matters mainly on failure: the error is recorded first, then the pages that
        // would still be waiting for content are told. After a successful load just the details
        // page is refreshed.
        if (const auto* load = dynamic_cast<const CVJobMessageArchiveLoadAllFinished*>(message.get());
            load && load->m_uiResult != CVJobMessageArchiveLoadAllFinished::eLoaded) {
            m_bLoadFailed = true;
            m_strLoadError =
                load->m_strError.empty() ? std::wstring(L"the archive could not be loaded") : load->m_strError;
            m_pageIntegrityCheck.Set();
            m_pageInternals.Set();
            m_pageSegments.Set();
        }
        m_pageDetails.Set();
        HideProgress();
        break;
    case CVJobMessageArchiveGotProperties::kMessageType:
        if (auto* properties = dynamic_cast<CVJobMessageArchiveGotProperties*>(message.get())) {
            // The count goes into the record that the header message replaces as a whole, so it
            // has to be written after the header has arrived.
            m_Properties.m_uiEntryPointCount = properties->m_uiEntryPoints;
            m_mapMissingReferences = std::move(properties->m_mapMissingReferences);
            m_usFlags |= kGotIntegrity;
            m_pageDetails.Set();
            m_pageIntegrityCheck.Set();
        }
        HideProgress();
        break;
    case CVJobMessageCompressed::kMessageType: {
        // Clearing the flag first keeps OnJobFinished from reporting the same failure again when
        // the job's end is announced, possibly while the message box is open.
        m_bCompressPending = false;
        m_pageDetails.Set();
        HideProgress();
        const auto* compressed = dynamic_cast<const CVJobMessageCompressed*>(message.get());
        if (compressed && !compressed->m_bPacked)
            AfxMessageBox(L"Error: failed to compress archive.", MB_OK);
        break;
    }
    case CVJobMessageCommentSet::kMessageType:
        m_bCommentPending = false;
        m_pageGeneral.OnCommentSet();
        HideProgress();
        break;
    case CVJobMessageArchiveGotSegments::kMessageType:
        // A second table is ignored. The rows of the segments page point to texts in
        // m_mapSegments, and replacing the map would leave them dangling.
        if (auto* segments = dynamic_cast<CVJobMessageArchiveGotSegments*>(message.get());
            segments && !HasFlag(kGotSegments)) {
            m_mapSegments = std::move(segments->m_mapSegments);
            m_usFlags |= kGotSegments;
            m_pageSegments.Set();
        }
        HideProgress();
        break;
    default:
        break;
    }
}

// Detects jobs that ended without a result. A result message clears the pending flag, so a flag
// still set here means failure; for example, a compress job that sends its result and then its end
// finds m_bCompressPending false and shows no error.
void CVPropSheetArchive::OnJobFinished(std::uint32_t jobType)
{
    // A job that could not open the archive ends without its result; the sheet must not wait
    // for it.
    if (jobType == CVJobArchiveGetSegments::kJobType && !HasFlag(kGotIntegrity) && !m_bLoadFailed) {
        m_bLoadFailed = true;
        m_strLoadError = L"the archive's content could not be read";
        m_pageDetails.Set();
        m_pageIntegrityCheck.Set();
        m_pageInternals.Set();
        m_pageSegments.Set();
        HideProgress();
    } else if (jobType == kJobCompress && m_bCompressPending) {
        m_bCompressPending = false;
        HideProgress();
        AfxMessageBox(L"Error: failed to compress archive.", MB_OK);
    } else if (jobType == kJobSetComment && m_bCommentPending) {
        m_bCommentPending = false;
        // Set before OnCommentSet signals the event, because OnApply checks for failure as soon as
        // its wait ends.
        m_bCommentFailed = true;
        HideProgress();
        m_pageGeneral.OnCommentSet();
    }
}

bool CVPropSheetArchive::Compress()
{
    ShowProgress(L"compress");
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    const CVJobArchiveCompress job(m_Archive, kJobCompress, GetSafeHwnd(), nullptr);
    // The job counts as pending only once it is accepted. A refused job sends no messages, so the
    // progress window is closed here and the caller learns of it from the result.
    if (archives && archives->AddJob(&job)) {
        m_bCompressPending = true;
        return true;
    }
    HideProgress();
    return false;
}

bool CVPropSheetArchive::SetComment(const std::wstring& comment)
{
    ShowProgress(L"set archive comment");
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    const CVJobArchiveSetComment job(m_Archive, kJobSetComment, GetSafeHwnd(), nullptr, comment);
    // A failure left from an earlier attempt would otherwise make OnApply reject this one.
    m_bCommentFailed = false;
    if (archives && archives->AddJob(&job)) {
        m_bCommentPending = true;
        return true;
    }
    HideProgress();
    return false;
}

bool CVPropSheetArchive::ShowProgress(const std::wstring& text, bool show)
{
    if (!show)
        return HideProgress();
    return kez::properties::ShowSheetProgress(m_hProgress, *this, text, L"Processing archive");
}

bool CVPropSheetArchive::HideProgress()
{
    return kez::properties::HideSheetProgress(m_hProgress);
}

// Returns true only if the event was signalled and the window still exists. The event is set by a
// message handler on this same thread, so a blocking wait would keep the signal from ever coming;
// the loop polls and dispatches events instead. Zero or negative seconds mean no time limit.
bool CVPropSheetArchive::WaitForEvent(HANDLE hEvent, int seconds)
{
    if (!hEvent)
        return false;
    using Clock = std::chrono::steady_clock;
    const bool limited = seconds > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    CWaitCursor wait;
    const HWND hwnd = GetSafeHwnd();
    // The window may go while messages are dispatched here; the object then outlives the wait.
    ++m_iWaits;
    bool signalled = false;
    for (;;) {
        // The event is tested before the deadline, so a signal that arrives in the last round
        // still counts.
        if (::WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0) {
            signalled = ::IsWindow(hwnd) != FALSE;
            break;
        }
        if (!::IsWindow(hwnd) || QCoreApplication::closingDown() || (limited && Clock::now() >= deadline))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from using a full processor core when there are no
        // events, and is skipped once the signal is there.
        if (::WaitForSingleObject(hEvent, 0) != WAIT_OBJECT_0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits can nest, since dispatched events may start another one, so the last to end does the
    // deletion. It is put off to a later turn of the event loop because callers such as OnApply
    // and OnOK are still running inside this object.
    if (--m_iWaits == 0 && m_bDeleteAfterWait) {
        m_bDeleteAfterWait = false;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
    }
    return signalled;
}

void CVPropSheetArchive::PostNcDestroy()
{
    // While a wait is running, the call goes past CVPropSheetBase to the class above it, so that
    // the sheet isn't deleted under the waiting code. WaitForEvent deletes it afterwards.
    if (m_iWaits > 0 && m_bModeless) {
        m_bDeleteAfterWait = true;
        TreePropSheet::CTreePropSheetEx::PostNcDestroy();
        return;
    }
    CVPropSheetBase::PostNcDestroy();
}

void CVPropSheetArchive::OnOK()
{
    // A disabled Apply button means there is nothing to store, so OK just closes the sheet like
    // Cancel.
    if (!IsButtonEnabled(ID_APPLY_NOW)) {
        OnCancel();
        return;
    }
    // The handle is saved because the window may be destroyed while OnApply waits; the test below
    // then skips the base class. If applying fails, the sheet stays open with the user's text.
    const HWND hwnd = GetSafeHwnd();
    if (!m_pageGeneral.GetSafeHwnd() || m_pageGeneral.OnApply()) {
        if (::IsWindow(hwnd))
            CVPropSheetBase::OnOK();
    }
}
