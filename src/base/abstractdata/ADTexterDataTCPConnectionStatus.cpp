/*
 * Looks up the text of a connection status by using its code as an array index, after a range
 * check.
 */
#include "base/abstractdata/ADTexterDataTCPConnectionStatus.h"

const wchar_t* ADTexterDataTCPConnectionStatus::GetStatusText(unsigned char status)
{
    // The order must match the status codes: 4 gives "established", and 7 is the first code that
    // gives "invalid".
    static const wchar_t* const s_texts[] = {L"none",
                                             L"invalid handshake",
                                             L"failed",
                                             L"lost",
                                             L"established",
                                             L"none (contacting...)",
                                             L"lost (contacting...)"};
    if (status < sizeof(s_texts) / sizeof(s_texts[0]))
        return s_texts[status];
    return L"invalid";
}
