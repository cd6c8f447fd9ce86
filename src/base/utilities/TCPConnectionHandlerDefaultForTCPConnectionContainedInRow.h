#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/TCPConnectionHandler.h"
#include "base/utilities/TCPConnectionRow.h"

#include <mutex>
#include <string>

// The handler of a row's connection: tells the bound row when the connection ended and
// ignores texts. The row binds itself and its owner window's handle; the window's handle
// stays valid to post to, and a post to a window destroyed meanwhile fails cleanly.
//
// Callbacks into the row run under the handler's lock, so once Unbind returns no callback
// runs and none starts: the row may go away. A row therefore never calls Unbind (or the
// connection's Deactivate) while holding a lock that its ReactOnTCPConnectionClosed takes.
class CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow : public CTCPConnectionHandler
{
public:
    CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow() = default;
    CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow(
        const CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow&) = delete;
    CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow&
    operator=(const CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow&) = delete;

    void OnReceive(const std::string& text) override {}
    void OnConnectionClosed() override;
    // Forgets the row; the window stays.
    void Unbind() override;

    void SetOwnerWindow(HWND hwnd);
    HWND GetOwnerWindow() const;
    void SetRow(ITCPConnectionRow* row);
    ITCPConnectionRow* GetRow() const;

protected:
    // Runs f(row, window) under the handler's lock when a row is bound.
    template <class F> void WithBoundRow(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pRow != nullptr)
            f(*m_pRow, m_hOwnerWindow);
    }

private:
    mutable std::mutex m_mutex;
    HWND m_hOwnerWindow = nullptr;
    ITCPConnectionRow* m_pRow = nullptr;
};
