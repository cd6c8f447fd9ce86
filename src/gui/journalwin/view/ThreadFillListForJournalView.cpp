#include "gui/journalwin/view/ThreadFillListForJournalView.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageRegistry.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <new>
#include <utility>

namespace kez::journalwin {

namespace {

// The text as UTF-8 with its single quotes doubled.
std::string PatternLiteral(const std::wstring& text)
{
    std::string pattern = kez::utils::ToUtf8(text);
    CUserTablesUtilities::EscapeSingleQuotes(pattern);
    return pattern;
}

void Append(std::string& condition, const char* joiner, const std::string& term)
{
    if (!condition.empty())
        condition += joiner;
    condition += term;
}

} // namespace

bool IsUuidText(const std::wstring& text)
{
    if (text.empty())
        return false;
    for (const wchar_t c : text) {
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (!hex && c != L'-')
            return false;
    }
    return true;
}

bool BuildJournalSearchCondition(const SJournalSearchCriteria& criteria, std::string& condition)
{
    condition.clear();
    const std::wstring& applicationText =
        criteria.m_strApplicationId == kAnyApplicationText ? std::wstring() : criteria.m_strApplicationId;
    // Both texts become statement text between braces: anything but the form of a UUID is
    // refused rather than sent. A NUL would end the pattern literals early.
    if (!criteria.m_strSystemId.empty() && !IsUuidText(criteria.m_strSystemId))
        return false;
    if (!applicationText.empty() && !IsUuidText(applicationText))
        return false;
    if (criteria.m_strLike.find(L'\0') != std::wstring::npos || criteria.m_strUnlike.find(L'\0') != std::wstring::npos)
        return false;

    const std::string systemId = kez::utils::WideToNarrow(criteria.m_strSystemId, true);
    const std::string application = kez::utils::WideToNarrow(applicationText, true);
    const std::string from = criteria.m_llFrom != 0 ? CUserTablesUtilities::TimeToRQLLiteral(criteria.m_llFrom) : "";
    const std::string until = criteria.m_llUntil != 0 ? CUserTablesUtilities::TimeToRQLLiteral(criteria.m_llUntil) : "";
    const std::string like = PatternLiteral(criteria.m_strLike);
    const std::string unlike = PatternLiteral(criteria.m_strUnlike);

    const auto appendCriteria = [&](const CUUID& keyApplication) {
        if (!systemId.empty())
            Append(condition, " AND ", "[sys_Journal].[SystemID] = {" + systemId + "}");
        if (!from.empty())
            Append(condition, " AND ", "[sys_Journal].[Date] >= " + from);
        if (!until.empty())
            Append(condition, " AND ", "[sys_Journal].[Date] <= " + until);
        if (!like.empty())
            Append(condition, " AND ", "[sys_Journal].[Data] RQLLIKE '" + like + "'");
        if (!unlike.empty())
            Append(condition, " AND ", "[sys_Journal].[Data] NOT RQLLIKE '" + unlike + "'");
        if (!application.empty())
            Append(condition, " AND ", "[sys_Journal].[ApplicationID] = {" + application + "}");
        else if (!keyApplication.IsNull())
            Append(condition, " AND ",
                   "[sys_Journal].[ApplicationID] = {" + keyApplication.ToString(CUUID::uuidFmt) + "}");
    };

    if (criteria.m_vecAlertKeys.empty()) {
        appendCriteria(CUUID());
        return true;
    }
    for (const SJournalSearchAlertKey& key : criteria.m_vecAlertKeys) {
        Append(condition, " OR ",
               "[sys_Journal].[AlertLevel] = " + std::to_string(static_cast<std::int16_t>(key.m_usLevel)));
        appendCriteria(key.m_uuidApplication);
    }
    return true;
}

bool BuildJournalSearchStatement(const SJournalSearchCriteria& criteria, bool withData, std::string& statement)
{
    statement.clear();
    std::string condition;
    if (!BuildJournalSearchCondition(criteria, condition))
        return false;
    statement = "SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
                "[sys_Journal].[SystemID]";
    if (withData)
        statement += ", [sys_Journal].[Data]";
    statement += " FROM [sys_Journal]";
    if (!condition.empty())
        statement += " WHERE " + condition;
    return true;
}

} // namespace kez::journalwin

// ---- The message ----

CVThreadFillListForJournalView::CVMessageAddEntriesToList::~CVMessageAddEntriesToList()
{
    for (CJournalRow* row : m_deqEntries)
        delete row;
}

// ---- The thread ----

const UINT CVThreadFillListForJournalView::m_stcuiStartFillList = kez::win::RegisterWindowMessageOwned(
    L"CVThreadFillListForJournalView::m_stcuiStartFillList", kez::win::EParamOwner::None, nullptr);
const UINT CVThreadFillListForJournalView::m_stcuiAddEntriesToList =
    kez::win::RegisterWindowMessageOwned<CVThreadFillListForJournalView::CVMessageAddEntriesToList>(
        L"CVThreadFillListForJournalView::m_stcuiAddEntriesToList", kez::win::EParamOwner::WParam);
const UINT CVThreadFillListForJournalView::m_stcuiEndFillList = kez::win::RegisterWindowMessageOwned(
    L"CVThreadFillListForJournalView::m_stcuiEndFillList", kez::win::EParamOwner::None, nullptr);

CVThreadFillListForJournalView::CVThreadFillListForJournalView(HWND view, std::uint16_t serverId,
                                                               const std::wstring* serverName, bool readData,
                                                               bool detailsShown,
                                                               kez::journalwin::SJournalSearchCriteria criteria)
    : CVThread(nullptr, 3, 0, "FillListJournalView-" + std::to_string(serverId), false, false), m_hView(view),
      m_usServerId(serverId), m_pServerName(serverName), m_bReadData(readData || detailsShown)
{
    KEZ_FUNCTION_TRACE(L"CVThreadFillListForJournalView::CVThreadFillListForJournalView");
    if (view == nullptr || serverId == 0 || serverId == 255 || serverName == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    kez::journalwin::BuildJournalSearchStatement(criteria, m_bReadData, m_strStatement);
}

CVThreadFillListForJournalView::~CVThreadFillListForJournalView()
{
    // The body uses this object's members: it ends before they go.
    if (IsRunning()) {
        RequestStop();
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

void CVThreadFillListForJournalView::WaitForThreadEnd()
{
    if (GetThreadHandle() != nullptr)
        WaitForSingleObject(GetThreadHandle(), INFINITE);
}

bool CVThreadFillListForJournalView::PostToView(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A full queue is waited out: the view drains it on its own thread. A view that is gone,
    // or a stop, ends the retries (the view that stops the search may not be draining),
    // except for the end message: the view waits for it, and a stopping view drains again
    // once its wait for this thread times out.
    while (!PostMessageW(m_hView, message, wParam, lParam)) {
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA || (message != m_stcuiEndFillList && IsStopRequested(nullptr)))
            return false;
        Sleep(50);
    }
    return true;
}

void CVThreadFillListForJournalView::PostEnd()
{
    m_bStartPosted = false;
    PostToView(m_stcuiEndFillList, 0, 0);
}

DWORD CVThreadFillListForJournalView::DoProcessing()
{
    KEZ_FUNCTION_TRACE(L"CVThreadFillListForJournalView::DoProcessing");
    if (m_strStatement.empty()) {
        PostEnd();
        return 0;
    }
    {
        CVAcquireExecuteSession session(m_usServerId, kSessionPurpose, this);
        if (session.GetSession() == nullptr) {
            PostEnd();
            return 1;
        }
        CVDBEngine engine(session.GetSession());
        SVThreadFillListForJournalViewCallbackData data{this, &engine};
        m_pCallbackData = &data;
        const std::uint16_t rowsPerCall = 10;
        engine.ExecuteRQLStatementAndEnumDBRow(m_strStatement.c_str(), &CVThreadFillListForJournalView::OnRowRead,
                                               &data, rowsPerCall, CUserTablesUtilities::kStatementTimeoutMs, nullptr,
                                               nullptr, false, false);
        m_pCallbackData = nullptr;
        // The session goes back before the view hears of the end.
    }
    // Rows not yet posted when a stop comes are dropped.
    if (!IsStopRequested(nullptr))
        PostBatch();
    m_pBatch.reset();
    PostEnd();
    return 0;
}

bool CVThreadFillListForJournalView::OnRowRead(const CVDBRow* row, void* data)
{
    const auto* callback = static_cast<const SVThreadFillListForJournalViewCallbackData*>(data);
    if (callback == nullptr || callback->m_pThread == nullptr || callback->m_pEngine == nullptr ||
        callback->m_pThread->m_pCallbackData != callback) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    CVThreadFillListForJournalView& self = *callback->m_pThread;
    if (self.IsStopRequested(nullptr))
        return false;
    if (!self.m_bStartPosted) {
        self.m_bStartPosted = true;
        // The result's columns are the same for every row.
        self.m_ResultInfo = callback->m_pEngine->GetDBResultInfo();
        self.m_tLastPost = std::chrono::steady_clock::now();
        if (!self.PostToView(m_stcuiStartFillList, self.m_ResultInfo.GetNoOfDBRows(), 0))
            return false;
    }
    if (row == nullptr || row->GetEState() != CVDBRow::kStateValid)
        return true;
    try {
        return self.RowRead(*row, *callback->m_pEngine);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CVThreadFillListForJournalView::RowRead(const CVDBRow& row, CVDBEngine&)
{
    if (!m_pBatch)
        m_pBatch = std::make_unique<CVMessageAddEntriesToList>();
    // The payload becomes its display text; the row UUID is the result row's.
    auto entry = std::make_unique<CJournalRow>(m_usServerId, m_pServerName, row, m_ResultInfo, true, true, &m_Names);
    m_pBatch->m_deqEntries.push_back(entry.get());
    entry.release();
    const std::size_t limit = m_uiBatchesPosted == 0 ? kFirstBatchRows : kBatchRows;
    if (m_pBatch->m_deqEntries.size() < limit && std::chrono::steady_clock::now() - m_tLastPost < kBatchInterval)
        return true;
    return PostBatch();
}

bool CVThreadFillListForJournalView::PostBatch()
{
    if (!m_pBatch || m_pBatch->m_deqEntries.empty())
        return true;
    m_tLastPost = std::chrono::steady_clock::now();
    ++m_uiBatchesPosted;
    CVMessageAddEntriesToList* message = m_pBatch.release();
    if (PostToView(m_stcuiAddEntriesToList, reinterpret_cast<WPARAM>(message), kFromSearch))
        return true;
    delete message;
    return false;
}
