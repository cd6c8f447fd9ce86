#include "base/utilities/TCPConnectionHandlerDefaultForTCPConnectionContainedInRow.h"

void CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::OnConnectionClosed()
{
    WithBoundRow([](ITCPConnectionRow& row, HWND) { row.ReactOnTCPConnectionClosed(); });
}

void CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::Unbind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pRow = nullptr;
}

void CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::SetOwnerWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hOwnerWindow = hwnd;
}

HWND CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::GetOwnerWindow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hOwnerWindow;
}

void CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::SetRow(ITCPConnectionRow* row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pRow = row;
}

ITCPConnectionRow* CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow::GetRow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRow;
}
