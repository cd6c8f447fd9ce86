/*
 * Tests whether a worker session can be borrowed for a transfer; if not, shows the server's
 * running transfer windows before a message box gives the reason.
 */
#include "gui/archiveswindow/transfer/ArchiveFrames.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/VAcquireWorkerSession.h"

bool TryArchiveTransferWorkerSession(std::uint16_t serverId, const std::wstring& module,
                                     bool (*errorText)(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                       bool continued))
{
    std::uint32_t state = 0;
    {
        // The block destroys the borrow object before the modal message box opens, so its state is
        // copied out first.
        CVAcquireWorkerSession borrow(serverId, module, nullptr);
        if (borrow.GetSession() != nullptr)
            return true;
        state = borrow.GetState();
    }
    ShowRunningArchiveExportFrames(serverId, nullptr);
    ShowRunningArchiveImportFrames(serverId, nullptr);
    std::wstring text;
    errorText(state, serverId, text, false);
    AfxMessageBox(text.c_str(), MB_OK);
    return false;
}
