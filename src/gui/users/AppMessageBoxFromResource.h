#pragma once

#include "base/platform/win/WinTypes.h"

// The string-table text of the id in the application's message box (under the application's
// title); answers the button. GUI thread.
int AppMessageBoxFromResource(UINT nIDString, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp);
