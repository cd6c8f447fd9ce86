#include "app/ArchiveJobMessages.h"

#include "base/archives/VArchivesInterface.h"

void CArchiveJobMessages::DiscardPendingMessages()
{
    CVArchivesInterface* pDoor = CVArchivesInterface::PeekInstance();
    if (pDoor == nullptr)
        return;
    for (HWND hWnd : pDoor->GetWindows())
        CVArchivesInterface::DiscardPendingMessages(hWnd);
}
