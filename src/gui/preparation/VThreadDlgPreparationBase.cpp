#include "gui/preparation/VThreadDlgPreparationBase.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <memory>
#include <new>

namespace {

constexpr DWORD kPostRetryMs = 10;

std::string ThreadName(const std::string& prefix, const CDlgPreparationBase* dialog)
{
    return prefix + std::to_string(dialog ? dialog->GetServerId() : 0);
}

std::wstring ServerName(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr;
    return name ? *name : std::wstring();
}

} // namespace

CVThreadDlgPreparationBase::CVThreadDlgPreparationBase(CDlgPreparationBase* dialog, const std::string& namePrefix)
    : CVThread(nullptr, 3, 0, ThreadName(namePrefix, dialog), false, false), m_pDialog(dialog)
{
}

CVThreadDlgPreparationBase::~CVThreadDlgPreparationBase()
{
    StopAndWait();
}

void CVThreadDlgPreparationBase::StopAndWait()
{
    if (IsRunning()) {
        if (!IsStopRequested(nullptr))
            Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

void CVThreadDlgPreparationBase::DoStopThread()
{
    if (m_pDialog)
        m_pDialog->DoStopThread(false);
}

void CVThreadDlgPreparationBase::WaitForThreadEnd()
{
    if (m_pDialog && m_pDialog->GetThread() && GetThreadHandle())
        WaitForSingleObject(GetThreadHandle(), INFINITE);
}

bool CVThreadDlgPreparationBase::PostToDialog(WPARAM wParam, LPARAM lParam)
{
    const HWND target = m_pDialog ? m_pDialog->GetSafeHwnd() : nullptr;
    const UINT message = m_pDialog ? m_pDialog->GetThreadMessageId() : 0;
    while (target && message) {
        if (::PostMessageW(target, message, wParam, lParam))
            return true;
        if (!::IsWindow(target))
            break;
        Sleep(kPostRetryMs);
    }
    return false;
}

bool CVThreadDlgPreparationBase::IsProgressTextDue()
{
    m_bTextPending = true;
    if (m_bTextOnItsWay)
        return false;
    const std::uint64_t now = GetTickCount64();
    if (m_ui64LastTextPost != 0 && now - m_ui64LastTextPost < kProgressTextIntervalMs)
        return false;
    m_bTextOnItsWay = true;
    m_ui64LastTextPost = now;
    return true;
}

bool CVThreadDlgPreparationBase::SendProgressText(const std::wstring& text)
{
    SMessageProgress* message = new (std::nothrow) SMessageProgress(text);
    if (!message || !PostToDialog(CDlgPreparationBase::kThreadProgress, reinterpret_cast<LPARAM>(message))) {
        delete message;
        std::lock_guard lock(m_textLock);
        m_bTextOnItsWay = false;
        return false;
    }
    return true;
}

bool CVThreadDlgPreparationBase::PostProgressText(const std::wstring& text)
{
    {
        std::lock_guard lock(m_textLock);
        m_strNewestText = text;
        if (!IsProgressTextDue())
            return true;
    }
    return SendProgressText(text);
}

bool CVThreadDlgPreparationBase::PostProgressText(const std::wstring& folder, const std::wstring& name)
{
    std::wstring text;
    {
        std::lock_guard lock(m_textLock);
        m_strNewestText.assign(folder).append(1, L'\\').append(name);
        if (!IsProgressTextDue())
            return true;
        text = m_strNewestText;
    }
    return SendProgressText(text);
}

void CVThreadDlgPreparationBase::YieldToOthers()
{
    const std::uint64_t now = GetTickCount64();
    if (now - m_ui64LastYield < kYieldIntervalMs)
        return;
    Sleep(0);
    m_ui64LastYield = GetTickCount64();
}

std::wstring CVThreadDlgPreparationBase::TakeProgressText()
{
    std::lock_guard lock(m_textLock);
    m_bTextOnItsWay = false;
    if (!m_bTextPending)
        return {};
    m_bTextPending = false;
    return std::move(m_strNewestText);
}

bool CVThreadDlgPreparationBase::PostResult(DWORD result)
{
    return PostToDialog(CDlgPreparationBase::kThreadFinished, static_cast<LPARAM>(result));
}

DWORD CVThreadDlgPreparationBase::DoProcessing()
{
    std::vector<CRowFiles*>* prepared = m_pDialog ? m_pDialog->GetPreparedRows() : nullptr;
    const std::size_t total = prepared ? prepared->size() : 0;
    if (total == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No rows to walk!", true);
        PostResult(CDlgPreparationBase::kResultDone);
        return CDlgPreparationBase::kResultDone;
    }
    const std::uint16_t serverId = m_pDialog->GetServerId();
    // Given back when the body ends.
    CVAcquireWorkerSession borrow(GetAcquireModule(), serverId, this,
                                  m_pDialog->GetNotLoggedInText(ServerName(serverId)), m_pDialog->GetNoSessionText());
    CKezDbI* session = borrow.GetSession();
    if (!session) {
        PostResult(CDlgPreparationBase::kResultNoSession);
        return CDlgPreparationBase::kResultNoSession;
    }
    DWORD result = CDlgPreparationBase::kResultDone;
    for (std::size_t i = 0; i < total; ++i) {
        if (IsStopRequested(nullptr)) {
            result = CDlgPreparationBase::kResultStopped;
            break;
        }
        YieldToOthers();
        // The walk appends; only the selected rows are visited here.
        const CRowFiles* row = (*prepared)[i];
        bool walked = true;
        try {
            walked = !row || WalkSelectedRow(*row, session);
        } catch (const std::bad_alloc&) {
            walked = false;
        }
        if (!walked) {
            PostResult(CDlgPreparationBase::kResultFailed);
            return CDlgPreparationBase::kResultFailed;
        }
        auto* position = new (std::nothrow) SMessageSetPos(static_cast<std::uint32_t>(i + 1));
        if (!position || !PostToDialog(CDlgPreparationBase::kThreadSetPos, reinterpret_cast<LPARAM>(position))) {
            delete position;
            PostResult(CDlgPreparationBase::kResultFailed);
            return CDlgPreparationBase::kResultFailed;
        }
    }
    if (IsStopRequested(nullptr))
        result = CDlgPreparationBase::kResultStopped;
    PostResult(result);
    return result;
}

bool CVThreadDlgPreparationBase::WalkSelectedRow(const CRowFiles& row, CKezDbI* session)
{
    if (!CDlgPreparationBase::IsFolderOrProject(row.GetType()))
        return true;
    SEnumTreeContext context;
    context.pThread = this;
    context.pSession = session;
    context.uuid = row.GetUUID();
    context.name = row.GetName().GetText();
    return Walk(context);
}

bool CVThreadDlgPreparationBase::Walk(SEnumTreeContext& context)
{
    // A folder that cannot be enumerated contributes nothing; its result is not examined.
    context.pSession->EnumTree(context.uuid, &CVThreadDlgPreparationBase::EnumTreeCallback, &context, GetEnumRequest(),
                               0, 0, nullptr);
    return !context.bError;
}

bool CVThreadDlgPreparationBase::EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SEnumTreeContext*>(userData);
    if (!context || !context->pThread || !context->pSession || !record) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No walk context!", true);
        return false;
    }
    try {
        return context->pThread->HandleItem(*context, *record);
    } catch (const std::bad_alloc&) {
        context->bError = true;
        return false;
    }
}

bool CVThreadDlgPreparationBase::HandleItem(SEnumTreeContext& context, const VDBFD& item)
{
    if (IsStopRequested(nullptr))
        return false;
    m_pDialog->PrefetchRegisteredRow(item.uuid);
    YieldToOthers();
    std::wstring name = kez::utils::NarrowToWide(item.name);
    const bool container = CDlgPreparationBase::IsFolderOrProject(item.type);
    if (container) {
        if (!PostProgressText(name)) {
            context.bError = true;
            return false;
        }
        SEnumTreeContext child;
        child.pThread = this;
        child.pSession = context.pSession;
        child.uuid = item.uuid;
        child.name = name;
        if (!Walk(child)) {
            context.bError = true;
            return false;
        }
    }
    if (IsStopRequested(nullptr))
        return false;
    // What follows for a file comes right after the yield above; a folder's walk took time.
    if (container)
        YieldToOthers();
    if (!PostProgressText(context.name, name)) {
        context.bError = true;
        return false;
    }
    if (container && !m_pDialog->DoContainersGetRows())
        return !IsStopRequested(nullptr);
    if (m_pDialog->IsWalkedItemSkipped(item))
        return true;
    if (CRowFiles* found = m_pDialog->FindRegisteredRow(item.uuid)) {
        if (m_pDialog->IsExclusiveObjects())
            found->SetOrAddColumn<int>(CDlgPreparationBase::kColFolderLinkDecrementCtr,
                                       CDlgPreparationBase::GetValueOfColumnFolderLinkDecrementCtr(found) - 1);
    } else {
        auto row = std::make_unique<CRowFiles>(m_pDialog->GetServerId(), item.uuid, std::move(name), item.type,
                                               item.size, false);
        m_pDialog->AddWalkedValueColumns(*row, item);
        if (container)
            row->AddFolderLinks();
        else
            row->AddFolderLinks(item.folderLinks);
        m_pDialog->GetPreparedRows()->push_back(row.get());
        CRowFiles* added = row.release();
        m_pDialog->RegisterWalkedRow(added, m_pDialog->IsExclusiveObjects());
    }
    return !IsStopRequested(nullptr);
}
