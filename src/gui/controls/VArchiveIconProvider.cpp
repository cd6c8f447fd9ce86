#include "gui/controls/VArchiveIconProvider.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/UUIDAndBitmap.h"
#include "base/abstractdata/VJobArchiveGetIcon.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/abstractdata/VJobMessageArchiveGotIcon.h"
#include "base/platform/win/ThreadNames.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/IArchiveIconJobs.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QImage>
#include <QPixmap>

namespace {

constexpr int kNoImage = 0;
constexpr int kUndetermined = -1;

std::mutex g_jobsLock;
std::shared_ptr<IArchiveIconJobs> g_jobs;

int CurrentImage(const CRowForVListCtrl& row)
{
    const auto* imageable = dynamic_cast<const CImageable*>(&row);
    return imageable ? imageable->GetImage() : kNoImage;
}

bool IsRecomputeImage(const CRowForVListCtrl& row)
{
    const auto* iconRow = dynamic_cast<const CRowFilesForVListCtrlI*>(&row);
    return iconRow && iconRow->IsRecomputeImage();
}

SRequestedIcon MakeRequest(const CRowFiles& row)
{
    SRequestedIcon request;
    request.uuid = row.GetUUID();
    request.typeId = row.GetType();
    request.multiLinked = row.GetFolderLinkCount() > 1;
    return request;
}

// A visible row the request can take along: not yet asked for (or to be asked again), a
// file, and in the same archive.
bool IsEligible(const CRowFiles& row, const std::wstring& path)
{
    const int image = CurrentImage(row);
    if (image == kNoImage || image == CVArchiveIconProvider::kPendingImage)
        return false;
    if (image != kUndetermined && !IsRecomputeImage(row))
        return false;
    if (IsContainerType(row.GetType()))
        return false;
    const std::wstring* rowPath = row.GetPath();
    return rowPath && *rowPath == path;
}

// The rows now visible, in order; the list gives them as one range.
std::vector<std::uint64_t> VisibleRowIndices(const CVListCtrl& list)
{
    std::vector<std::uint64_t> indices;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (list.GetVisibleRange(first, last)) {
        for (std::uint64_t index = first; index <= last && index < list.GetRowCount(); ++index)
            indices.push_back(index);
    }
    return indices;
}

// A picture of an icon composed below the window layer (words 0xAARRGGBB).
QPixmap PixmapOf(const CVBitmap32& bitmap)
{
    const QImage image(reinterpret_cast<const uchar*>(bitmap.GetPixels().data()), bitmap.GetWidth(), bitmap.GetHeight(),
                       bitmap.GetWidth() * 4, QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

} // namespace

// ---- The provider ----

CVArchiveIconProvider::CVArchiveIconProvider()
{
    m_bRunning = OnStart();
}

CVArchiveIconProvider::~CVArchiveIconProvider()
{
    Stop();
}

void CVArchiveIconProvider::SetArchiveIconJobs(std::shared_ptr<IArchiveIconJobs> jobs)
{
    std::lock_guard<std::mutex> guard(g_jobsLock);
    g_jobs = std::move(jobs);
}

std::shared_ptr<IArchiveIconJobs> CVArchiveIconProvider::GetArchiveIconJobs()
{
    std::lock_guard<std::mutex> guard(g_jobsLock);
    return g_jobs;
}

bool CVArchiveIconProvider::OnStart()
{
    auto window = std::make_unique<CVJobMessageReceiverWindow>();
    if (!window->CreateHidden(L"ArchiveJobGetIconMessageReceiverWindow") || !window->GetSafeHwnd())
        return false;
    m_pReceiverWindow = std::move(window);
    m_thread = std::thread([this] { WaitingThreadMain(); });
    return true;
}

void CVArchiveIconProvider::Stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(m_stateLock);
            m_bStopRequested = true;
        }
        m_stateChanged.notify_all();
        m_thread.join();
    }
    m_bRunning = false;
    OnStopped();
}

void CVArchiveIconProvider::OnStopped()
{
    if (m_pReceiverWindow) {
        m_pReceiverWindow->DestroyWindow();
        m_pReceiverWindow.reset();
    }
    m_hWndReceiver = nullptr;
}

void CVArchiveIconProvider::WaitingThreadMain()
{
    kez::win::SetCurrentThreadName("ArchiveIconProvider");
    std::unique_lock<std::mutex> lock(m_stateLock);
    for (;;) {
        m_stateChanged.wait(lock, [this] { return m_bCommandPending || m_bStopRequested; });
        if (m_bStopRequested)
            break;
        const int command = m_iCommand;
        lock.unlock();
        OnCommand(command);
        lock.lock();
        m_bCommandPending = false;
        m_stateChanged.notify_all();
    }
}

void CVArchiveIconProvider::ExecuteCommand(int command)
{
    std::lock_guard<std::mutex> serial(m_executeLock);
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_iCommand = command;
    m_bCommandPending = true;
    m_stateChanged.notify_all();
    m_stateChanged.wait(lock, [this] { return !m_bCommandPending; });
}

void CVArchiveIconProvider::OnCommand(int command)
{
    if (command == eCommandPostIconJob)
        PostIconJob();
}

void CVArchiveIconProvider::PostIconJob()
{
    CVJobArchiveGetIcon job(m_vecRequests, m_ArchivePath, m_hWndReceiver, m_pUserData);
    const std::shared_ptr<IArchiveIconJobs> jobs = GetArchiveIconJobs();
    if (!jobs || !jobs->AddJob(job)) {
        // Nobody will answer: the finished message alone settles the pending rows and
        // takes the user data with it.
        job.PostMessage(KezAD::GetArchiveJobMessage(), job.CreateFinishedMessage());
    }
    m_vecRequests.clear();
    m_pUserData = nullptr;
}

int CVArchiveIconProvider::GetImage(const std::wstring* path, CRowFiles& row, CVListCtrl* list)
{
    if (!path || path->empty() || !list)
        return kNoImage;
    SFilePathParts parts;
    if (!parts.SetFullPath(*path, true, nullptr))
        return kNoImage;
    if (!parts.m_Extension.empty() && SFilePathParts::IsInvalidExtension(parts.m_Extension))
        return kNoImage;
    if (parts.m_Name.empty() || SFilePathParts::IsInvalidName(parts.m_Name))
        return kNoImage;
    if (!SFilePathParts::IsValidFolder(parts.m_Folder))
        return kNoImage;
    if (!parts.Exists(nullptr))
        return CurrentImage(row);
    return GetInstance()->RequestImages(path, row, list);
}

int CVArchiveIconProvider::RequestImages(const std::wstring* path, CRowFiles& row, CVListCtrl* list)
{
    if (!path || path->empty() || !m_bRunning)
        return kNoImage;

    auto userData = std::make_unique<CVJobArchiveGetIconUserData>(list ? list->GetSafeHwnd() : nullptr, row.GetPath());
    std::vector<SRequestedIcon> requests;
    if (list) {
        bool reached = false;
        for (const std::uint64_t index : VisibleRowIndices(*list)) {
            CRowForVListCtrl* listRow = list->GetRowAt(index);
            if (!reached) {
                if (listRow != &row)
                    continue;
                reached = true;
            }
            auto* fileRow = dynamic_cast<CRowFiles*>(listRow);
            if (!fileRow || !IsEligible(*fileRow, *path))
                continue;
            requests.push_back(MakeRequest(*fileRow));
            fileRow->SetImage(kPendingImage);
            userData->m_mapRows.emplace(fileRow->GetUUID(), index);
        }
    }
    if (requests.empty()) {
        requests.push_back(MakeRequest(row));
        userData->m_mapRows.emplace(row.GetUUID(), 0);
    }

    m_ArchivePath = SFilePathParts();
    m_ArchivePath.SetFullPath(*path, true, nullptr);
    m_vecRequests = std::move(requests);
    m_hWndReceiver = GetReceiverWindow();
    m_pUserData = userData.release();
    ExecuteCommand(eCommandPostIconJob);
    return kPendingImage;
}

// ---- The receiver window ----

const UINT CVArchiveIconProvider::CVJobMessageReceiverWindow::m_stcuiJobMessage = KezAD::GetArchiveJobMessage();

BEGIN_MESSAGE_MAP(CVArchiveIconProvider::CVJobMessageReceiverWindow, CVHiddenWindowForMessagesOnly)
ON_REGISTERED_MESSAGE(CVArchiveIconProvider::CVJobMessageReceiverWindow::m_stcuiJobMessage,
                      &CVArchiveIconProvider::CVJobMessageReceiverWindow::OnJobMessage)
END_MESSAGE_MAP()

const CVArchiveIconProvider::CVJobMessageReceiverWindow::CKey&
CVArchiveIconProvider::CVJobMessageReceiverWindow::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowForVListCtrl* CVArchiveIconProvider::CVJobMessageReceiverWindow::FindPendingRow(CVListCtrl& list,
                                                                                    std::uint64_t index,
                                                                                    const CUUID& uuid,
                                                                                    const std::wstring* archivePath)
{
    if (index < list.GetRowCount()) {
        CRowForVListCtrl* row = list.GetRowAt(index);
        const auto* fileRow = dynamic_cast<const CRowFiles*>(row);
        if (fileRow && fileRow->GetPath() == archivePath && fileRow->GetUUID() == uuid)
            return CurrentImage(*row) == kPendingImage ? row : nullptr;
    }
    // Moved since the request (sorted, rows inserted or removed): look it up by its key.
    CRowFiles probe(0, uuid, std::wstring(), CRowFiles::kTypeNone, 0, false);
    probe.SetPathReference(archivePath);
    CRowForVListCtrl* row = list.FindMatchingRowByKey(probe, GetKey());
    return row && CurrentImage(*row) == kPendingImage ? row : nullptr;
}

LRESULT CVArchiveIconProvider::CVJobMessageReceiverWindow::OnJobMessage(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    if (message->m_uiJobType != kJobType)
        return 0;
    if (message->m_uiMessageType != CVJobMessageArchiveGotIcon::kMessageType && message->m_uiMessageType != 0)
        return 0;
    auto* userData = dynamic_cast<CVJobArchiveGetIconUserData*>(message->m_pUserData);
    if (!userData || !userData->m_hWndList)
        return 0;
    auto* list = dynamic_cast<CVListCtrl*>(CWnd::FromHandlePermanent(userData->m_hWndList));
    if (!list)
        return 0;

    CImageList* imageList = list->GetImageList(LVSIL_NORMAL);
    std::vector<std::uint64_t> visible;
    if (imageList && list->GetSafeHwnd() && list->GetViewStyle() == LVS_ICON)
        visible = VisibleRowIndices(*list);
    const auto redraw = [&](const CRowForVListCtrl* row) {
        for (const std::uint64_t index : visible) {
            if (list->GetRowAt(index) == row) {
                list->RedrawItems(static_cast<int>(index), static_cast<int>(index));
                break;
            }
        }
    };

    const std::map<CUUID, std::uint64_t> rows = userData->m_mapRows;
    if (message->m_uiMessageType == CVJobMessageArchiveGotIcon::kMessageType) {
        auto* gotIcon = dynamic_cast<CVJobMessageArchiveGotIcon*>(message.get());
        if (!gotIcon)
            return 0;
        const std::vector<SUUIDAndBitmap*> icons = gotIcon->m_vecIcons;
        for (const SUUIDAndBitmap* icon : icons) {
            if (!icon)
                continue;
            const auto found = rows.find(icon->m_Uuid);
            const std::uint64_t index = found != rows.end() ? found->second : 0;
            CRowForVListCtrl* row = FindPendingRow(*list, index, icon->m_Uuid, userData->m_pArchivePath);
            if (!row)
                continue;
            if (!imageList) {
                row->SetImage(kUndetermined);
                continue;
            }
            const int image = icon->m_pBitmap            ? imageList->Add(icon->m_pBitmap->Pixmap())
                              : !icon->m_Image.IsEmpty() ? imageList->Add(PixmapOf(icon->m_Image))
                                                         : -1;
            if (image < 0)
                continue;
            row->SetImage(image);
            redraw(row);
        }
        return 0;
    }

    if (!dynamic_cast<CVJobMessageArchiveFinished*>(message.get()))
        return 0;
    for (const auto& [uuid, index] : rows) {
        CRowForVListCtrl* row = FindPendingRow(*list, index, uuid, userData->m_pArchivePath);
        if (!row)
            continue;
        row->SetImage(imageList ? kNoImage : kUndetermined);
        redraw(row);
    }
    return 0;
}
