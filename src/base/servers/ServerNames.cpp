#include "base/servers/ServerNames.h"

#include <cwctype>

bool SplitServerAtNamingService(const std::wstring& serverText, std::wstring& host, std::wstring& server,
                                bool upperCaseHost)
{
    host.clear();
    server.clear();
    const std::size_t at = serverText.find(L'@');
    if (at == std::wstring::npos || at + 1 == serverText.size())
        return false;
    server = serverText.substr(0, at);
    host = serverText.substr(at + 1);
    if (upperCaseHost)
        for (wchar_t& c : host)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return true;
}
