#pragma once

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/win/WinTypes.h"
#include "gui/controls/ScreenDepth.h"

// Large icons 1 to 8 after the empty image 0: folder, project, non-empty, with expiration.
inline constexpr UINT kLargeIconResources[] = {211, 642, 210, 647, 425, 539, 540, 488, 564};

// The explore lists' date and time texter, with seconds and the user's patterns; unset
// stands for a missing time.
inline ADTexterDataLocaleDateTime DateTimeTexter(const wchar_t* unset)
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", unset,
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true);
}
