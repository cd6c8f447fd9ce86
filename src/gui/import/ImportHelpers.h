#pragma once

// Small helpers that several of the import's files share.

#include "gui/controls/KezDbManagerApp.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>

// The registry section of the import's general settings.
inline constexpr wchar_t kGeneralSection[] = L"settings\\import\\general";

// The running application; null when it is not the manager's.
inline CKezDbManagerApp* KezApp()
{
    return dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
}

// The part of path after its last slash or backslash; all of it without one.
inline std::wstring NameAfterLastSeparator(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// text in lower case.
inline std::wstring Lowered(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Whether the flag a filling thread is handed says to stop.
inline bool IsCancelled(const volatile std::uint8_t* cancel)
{
    return cancel && *cancel == 1;
}

// Closes the descriptor when it is open and marks it closed.
inline void CloseFile(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Writes all of bytes; false when a write fails or writes nothing.
inline bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}
