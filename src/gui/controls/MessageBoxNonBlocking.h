#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

// Tells the user something without waiting for the answer: the box runs on a thread of
// its own ("CallAfxMessageBoxNonBlocking"), without owner, top-most and brought to the
// foreground, and the answer reaches nobody. type is MB_ICONERROR, MB_ICONWARNING or
// MB_ICONINFORMATION; any other is a fatal failed check and shows nothing. An empty
// caption becomes "Error", "Warning" or "Info". Any thread may call it.
//
// The window layer shows every box on the GUI thread, so the box thread hands the box to
// the GUI thread and waits there for it; only the box thread waits, never the caller.
void AfxMessageBoxNonBlocking(const std::wstring& strText, UINT nType, const std::wstring& strCaption = {});
