#include "gui/users/KeywordListLoader.h"

#include "base/abstractdata/RowKeyword.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/ThreadNames.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"

#include <system_error>

CKeywordListLoader::CKeywordListLoader(HWND target, UINT message, WPARAM loadNumber)
    : m_hTarget(target), m_uiMessage(message), m_wpLoadNumber(loadNumber),
      m_hEnded(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CKeywordListLoader::~CKeywordListLoader()
{
    Cancel();
    Wait();
    for (CRowKeyword* row : m_rows)
        delete row;
    if (m_hEnded)
        ::CloseHandle(m_hEnded);
}

bool CKeywordListLoader::Start(std::unique_ptr<CVAcquireExecuteSession> session)
{
    if (!m_hEnded || !session || !session->GetSession() || m_thread.joinable())
        return false;
    m_pSession = std::move(session);
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_pSession.reset();
        return false;
    }
    return true;
}

void CKeywordListLoader::Cancel()
{
    m_bCancel.store(true);
}

void CKeywordListLoader::Wait()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    ::WaitForSingleObject(m_hEnded, INFINITE);
    m_thread.join();
}

bool CKeywordListLoader::HasEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnded;
}

std::deque<CRowKeyword*> CKeywordListLoader::TakeRows()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_rows);
}

void CKeywordListLoader::Run()
{
    kez::win::SetCurrentThreadName("KeywordListLoader");
    std::deque<CRowKeyword*> rows;
    if (!m_bCancel.load()) {
        CRowKeyword::SGetKeywordsParams params;
        params.db = m_pSession->GetSession();
        params.rows = &rows;
        try {
            CRowKeyword::GetKeywords(params);
        } catch (const std::exception&) {
            // The rows read so far stand for what the server gave.
        }
    }
    // The session goes back to the pool before the window takes the rows.
    m_pSession.reset();
    if (m_bCancel.load()) {
        for (CRowKeyword* row : rows)
            delete row;
        rows.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows = std::move(rows);
        m_bEnded = true;
    }
    ::SetEvent(m_hEnded);
    if (m_hTarget)
        ::PostMessageW(m_hTarget, m_uiMessage, m_wpLoadNumber, 0);
}
