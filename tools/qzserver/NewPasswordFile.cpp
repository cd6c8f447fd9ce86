#include "NewPasswordFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kez::qzserver {

std::string MakeRandomPassword(std::size_t length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr unsigned kCount = sizeof(kAlphabet) - 1;
    // The largest multiple of the alphabet below 256, so every letter is equally likely.
    constexpr unsigned kLimit = 256 - 256 % kCount;
    std::string password;
    while (password.size() < length) {
        unsigned char bytes[64];
        const ssize_t got = ::getrandom(bytes, sizeof bytes, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("no random source: ") + std::strerror(errno));
        }
        for (ssize_t i = 0; i < got && password.size() < length; ++i)
            if (bytes[i] < kLimit)
                password += kAlphabet[bytes[i] % kCount];
    }
    return password;
}

NewPasswordFile::~NewPasswordFile() = default;

bool NewPasswordFile::Write(const std::vector<std::pair<std::string, std::string>>& lines, std::string& message)
{
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        message = "cannot create the password file \"" + m_path + "\": " + std::strerror(errno) +
                  (errno == EEXIST ? " (it is never overwritten)" : "");
        return false;
    }
    std::string text;
    for (const auto& [user, password] : lines)
        text += user + ": " + password + "\n";
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(m_path.c_str());
        message = "cannot write the password file \"" + m_path + "\": " + std::strerror(error);
        return false;
    }
    m_written = true;
    return true;
}

void NewPasswordFile::Remove()
{
    if (m_written)
        ::unlink(m_path.c_str());
    m_written = false;
}

} // namespace kez::qzserver
