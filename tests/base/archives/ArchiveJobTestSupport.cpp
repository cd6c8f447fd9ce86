/*
 * Turns posted job messages into plain records and lets a test hold a running job in step with
 * itself. The window's callback copies each archive message into an SReceived and then deletes the
 * message, so tests look at copies. A held job and its test share one SJobControl: the job fills
 * in the fields, sets hStarted, polls until hRelease is set or its owner wants a stop, then sets
 * hEnded. Tests should wait for the matching event before they read those fields.
 */
#include "ArchiveJobTestSupport.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/abstractdata/VJobMessageFinished.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "support/Wait.h"

namespace kez::test {

CArchiveMessageWindow::CArchiveMessageWindow()
{
    m_target = std::make_shared<RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
        if (msg.message != KezAD::GetArchiveJobMessage() || msg.wParam == 0)
            return 0;
        auto* pMessage = reinterpret_cast<CVJobMessage*>(msg.wParam);
        SReceived received;
        received.jobType = pMessage->m_uiJobType;
        received.messageType = pMessage->m_uiMessageType;
        received.pUserData = pMessage->m_pUserData;
        // The casts are independent tests, as one message may match several classes; fields of a
        // class it does not match keep their defaults.
        if (auto* pFinished = dynamic_cast<CVJobMessageFinished*>(pMessage))
            received.status = pFinished->m_uiStatus;
        if (auto* pGeneral = dynamic_cast<CVJobMessageArchiveGeneral*>(pMessage))
            received.archiveName = pGeneral->m_Archive.m_Name;
        if (auto* pLoad = dynamic_cast<CVJobMessageArchiveLoadAllFinished*>(pMessage)) {
            received.result = pLoad->m_uiResult;
            received.error = pLoad->m_strError;
        }
        if (auto* pNotify = dynamic_cast<CVJobMessageArchiveOnNotify*>(pMessage)) {
            received.flags = pNotify->m_uiFlags;
            received.entryName = pNotify->m_strEntryName;
        }
        if (auto* pRows = dynamic_cast<CVJobMessageArchiveRowFiles*>(pMessage)) {
            // The count must be taken before ClearRows disposes of the rows.
            received.rows = pRows->m_vecRows.size();
            pRows->ClearRows();
        }
        m_received.push_back(received);
        delete pMessage;
        return 0;
    });
    m_hWnd = win::CreateWindowHandle(m_target);
}

CArchiveMessageWindow::~CArchiveMessageWindow()
{
    Destroy();
}

void CArchiveMessageWindow::Destroy()
{
    // The handle is nulled afterwards, so the destructor does nothing after an explicit Destroy.
    if (m_hWnd != nullptr)
        win::DestroyWindowHandle(m_hWnd);
    m_hWnd = nullptr;
}

const std::vector<SReceived>& CArchiveMessageWindow::Deliver()
{
    m_target->DeliverAll();
    return m_received;
}

std::vector<std::uint32_t> CArchiveMessageWindow::DeliveredTypes()
{
    std::vector<std::uint32_t> types;
    // Pending messages are delivered first, and types recorded since the last Forget are included
    // too.
    for (const SReceived& received : Deliver())
        types.push_back(received.messageType);
    return types;
}

bool WriteTestArchive(const std::filesystem::path& path)
{
    ArchiveFixture fixture;
    CVDBArchive archive;
    return archive.LoadModel(fixture.Model()) && archive.Save(path.string().c_str());
}

SFilePathParts PartsOf(const std::filesystem::path& path)
{
    return SFilePathParts(path.parent_path().wstring(), path.filename().wstring(), true);
}

// The events are manual-reset and start unset. Once set they stay set, so a Release before the job
// runs is not lost, and clones sharing the control all pass.
SJobControl::SJobControl()
    : hStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr)), hRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      hEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

SJobControl::~SJobControl()
{
    CloseHandle(hStarted);
    CloseHandle(hRelease);
    CloseHandle(hEnded);
}

bool SJobControl::WaitStarted() const
{
    // The count is passed on unconverted, so kWaitLimit must be in milliseconds.
    return WaitForSingleObject(hStarted, static_cast<DWORD>(kWaitLimit.count())) == WAIT_OBJECT_0;
}

bool SJobControl::WaitEnded() const
{
    return WaitForSingleObject(hEnded, static_cast<DWORD>(kWaitLimit.count())) == WAIT_OBJECT_0;
}

void CRunLog::Add(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_names.push_back(name);
}

std::vector<std::string> CRunLog::Names() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so callers can walk it while jobs still add names.
    return m_names;
}

void CVJobArchiveHeld::Run()
{
    if (m_log)
        m_log->Add(m_strName);
    IArchiveJobHandle* pHandle = m_pOwner != nullptr ? m_pOwner->GetArchiveHandle() : nullptr;
    if (m_control) {
        m_control->dwThreadId = GetCurrentThreadId();
        m_control->pHandle = pHandle;
        m_control->iLevelBefore = pHandle != nullptr ? pHandle->GetLoadLevel() : -1;
    }
    // Level 0 short-circuits: LoadToLevel is not called and bLoaded ends up false.
    const bool loaded = m_iLoadLevel > 0 && pHandle != nullptr && pHandle->LoadToLevel(m_iLoadLevel, false);
    if (!m_control)
        return;
    m_control->bLoaded = loaded;
    m_control->iLevelAfter = pHandle != nullptr ? pHandle->GetLoadLevel() : -1;
    // Set only after the fields above are written; bStopped is settled only once hEnded is set.
    SetEvent(m_control->hStarted);
    // The wait comes before the stop check, so a job already released ends with bStopped false
    // even if a stop was requested. A missing owner counts as a stop.
    while (WaitForSingleObject(m_control->hRelease, 1) == WAIT_TIMEOUT) {
        if (m_pOwner == nullptr || m_pOwner->ShouldStopJob()) {
            m_control->bStopped = true;
            break;
        }
    }
    SetEvent(m_control->hEnded);
}

} // namespace kez::test
