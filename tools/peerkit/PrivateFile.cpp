/*
 * Reads a file that holds a secret into a string, but only after it has passed checks of kind,
 * owner, mode and size. The path is opened once; the checks and the reading then use that one
 * descriptor. A failure at either stage leaves its reason in problem, worded with the caller's
 * name for the file and the escaped path.
 */
#include "peerkit/PrivateFile.h"

#include "peerkit/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kez::peerkit {

namespace {

std::string Octal(mode_t mode)
{
    char text[8];
    // The mask keeps the permission, set-id and sticky bits, at most four octal digits: 0100644
    // gives "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, const std::string& what, const std::string& why,
                     std::string& content, std::string& problem)
{
    const std::string shown = what + " \"" + CEventLog::Escaped(path) + "\"";
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. O_NONBLOCK keeps the open
    // from waiting for a writer when the path is a FIFO, which the check for a regular file then
    // turns away.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        problem = "cannot open " + shown + ": " + std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    bool ok = false;
    const std::string tooLong = shown + " is longer than " + std::to_string(maxBytes) + " bytes";
    // The descriptor is examined, not the path, so a file renamed into place meanwhile cannot be
    // read on the strength of another's checks. The first check that fails gives the problem, and
    // content is still untouched then.
    if (::fstat(descriptor, &info) != 0)
        problem = "cannot read " + shown + ": " + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        problem = shown + " is no regular file";
    else if (info.st_uid != ::geteuid())
        problem = shown + " belongs to another user; it must be yours, of mode 0600";
    else if ((info.st_mode & 07777) != 0600)
        problem = shown + " has mode " + Octal(info.st_mode) + "; " + why + " and must be of mode 0600 (chmod 600 it)";
    else if (info.st_size > static_cast<off_t>(maxBytes))
        problem = tooLong;
    else
        ok = true;
    if (ok) {
        content.clear();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = "cannot read " + shown + ": " + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            content.append(buffer, static_cast<std::size_t>(n));
            // The size is checked again because the file may have grown since fstat. On this
            // failure content holds what was read so far, more than maxBytes.
            if (content.size() > maxBytes) {
                problem = tooLong;
                ok = false;
                break;
            }
        }
    }
    ::close(descriptor);
    return ok;
}

} // namespace kez::peerkit
