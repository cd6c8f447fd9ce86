/*
 * Small text and file helpers. The longer overload of OpenFileWithRetries holds the retry loop,
 * and the shorter one supplies it with the system's open and Sleep.
 */
#include "base/import2x/ImportHelpers.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/TextConversion.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::string& TrimRight(std::string& text, char c)
{
    const std::size_t last = text.find_last_not_of(c);
    // Without this check npos + 1 would wrap to 0 and erase the whole text.
    if (last != std::string::npos)
        text.erase(last + 1);
    return text;
}

std::wstring& ToLowerInPlace(std::wstring& text)
{
    for (wchar_t& c : text)
        c = kez::utils::CaseFoldChar(c);
    return text;
}

int OpenFileWithRetries(const std::wstring& path, bool showMessage, int openFlags, int permissionFlags,
                        unsigned pauseMs, unsigned tries, const ImportFileOpener& open, const ImportPause& pause)
{
    const std::string name = kez::utils::ToUtf8(path);
    const unsigned attempts = tries == 0 ? 1 : tries;
    // With tries 3 and every open failing there are three opens and two pauses; no pause follows
    // the last failure.
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            pause(pauseMs);
        const int fd = open(name, openFlags, permissionFlags);
        if (fd >= 0)
            return fd;
    }
    // Reached only after the last attempt, so the user sees at most one box per call.
    if (showMessage) {
        const std::wstring text = L"File '" + path + L"' could not be opened!";
        AfxMessageBox(text.c_str(), MB_OK);
    }
    return -1;
}

int OpenFileWithRetries(const std::wstring& path, bool showMessage, int openFlags, int permissionFlags,
                        unsigned pauseMs, unsigned tries)
{
    return OpenFileWithRetries(
        path, showMessage, openFlags, permissionFlags, pauseMs, tries,
        [](const std::string& name, int flags, int mode) {
            int fd = -1;
            // An open interrupted by a signal is repeated at once and does not use up an attempt
            // or cause a pause.
            do {
                fd = ::open(name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
            } while (fd < 0 && errno == EINTR);
            return fd;
        },
        [](unsigned milliseconds) { Sleep(milliseconds); });
}
