#pragma once

// The control of an archive transfer window's thread that the export and import windows share.

class CVThreadBase;
class CWnd;

// Requests a pause unless one stands already; a missing thread is the caller's fault.
bool PauseTransferThread(CVThreadBase* thread);
// Lets a paused thread go on; false when none stands; a missing thread is the caller's fault.
bool ContinueTransferThread(CVThreadBase* thread);
// Waits for the end of a started thread; thread may be null.
void WaitForTransferThreadEnd(const CVThreadBase* thread);

// The start of closing a transfer window: without a running thread the window goes, while a
// stop is under way it only hides; both answer true. False: the thread runs and the caller asks.
bool CloseTransferWindowWithoutWork(CWnd& window, CVThreadBase* thread);
// Asks whether to cancel the running transfer, the thread paused while the question is up.
// pausedBefore: the pause stood already. Answers the message box's answer; the thread may have
// ended meanwhile.
int AskToCancelTransfer(CVThreadBase& thread, const wchar_t* question, bool& pausedBefore);
