#pragma once

#include <string>

// Splits "server@host" at its first at sign. False, with both outputs empty, when the text
// has no at sign or ends with it; the host is upper-cased when asked.
bool SplitServerAtNamingService(const std::wstring& serverText, std::wstring& host, std::wstring& server,
                                bool upperCaseHost);
