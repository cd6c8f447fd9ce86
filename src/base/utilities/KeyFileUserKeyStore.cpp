/*
 * Hands out a user key of fixed size from a file, and makes that file on request. GetKey takes the
 * lock, calls EnsurePrivateFolder and reads the file; only a missing file leads on to MakeKey,
 * while one that fails the checks ends the call. MakeKey links a finished temporary file to the
 * final name and reads the key back, so a key handed out has passed the checks of ReadKeyFile.
 */
#include "base/utilities/KeyFileUserKeyStore.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/KezDebug.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::utils {

namespace {

// eMissing stands for ENOENT alone. Other failures are eRefused, so an unreadable file is not
// taken for an absent one.
enum class EReadKey
{
    eRead,
    eMissing,
    eRefused,
};

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    // write may take fewer bytes than asked: if 20 of 32 go out, the next round sends the other
    // 12. A result of 0 counts as failure, so the loop cannot spin.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the new name survive a crash.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

EReadKey ReadKeyFile(const std::filesystem::path& file, IUserKeyStore::Key& key)
{
    // O_NOFOLLOW makes open fail when the name is a symbolic link; O_NONBLOCK keeps it from
    // waiting for a writer when it is a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? EReadKey::eMissing : EReadKey::eRefused;
    EReadKey result = EReadKey::eRefused;
    struct stat status = {};
    // Checked on the open descriptor, so the answers belong to the very file that is read. Mode
    // 0640 & 077 gives 040 and is refused.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) == 0 && status.st_size == static_cast<off_t>(key.size())) {
        std::size_t got = 0;
        while (got < key.size()) {
            const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == key.size())
            result = EReadKey::eRead;
    }
    ::close(fd);
    // A read that stops early has left part of a key in the buffer.
    if (result != EReadKey::eRead)
        OPENSSL_cleanse(key.data(), key.size());
    return result;
}

} // namespace

CKeyFileUserKeyStore::CKeyFileUserKeyStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}

std::filesystem::path CKeyFileUserKeyStore::GetDefaultFolder()
{
    const std::filesystem::path config = KezSingles::GetXdgConfigHome();
    if (config.empty())
        return {};
    return config / "kez-qz-manager" / "keys";
}

std::filesystem::path CKeyFileUserKeyStore::GetKeyFile() const
{
    const std::filesystem::path folder = m_folder.empty() ? GetDefaultFolder() : m_folder;
    return folder.empty() ? folder : folder / g_szKeyFileName;
}

bool CKeyFileUserKeyStore::ReadKey(const std::filesystem::path& file, Key& key) const
{
    return ReadKeyFile(file, key) == EReadKey::eRead;
}

bool CKeyFileUserKeyStore::MakeKey(const std::filesystem::path& folder, const std::filesystem::path& file,
                                   Key& key) const
{
    Key fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1)
        return false;

    // mkostemp creates the temporary file exclusively with mode 0600.
    std::string temporary = (folder / (std::string(".") + g_szKeyFileName + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    bool written = WriteAll(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    // close stands left of && so that it also runs after a failed write.
    written = (::close(fd) == 0) && written;
    OPENSSL_cleanse(fresh.data(), fresh.size());

    // link, unlike rename, fails when the name exists: a key another process made in
    // the meantime is kept and used.
    const bool published = written && ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved now because unlink may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (published) {
        SyncFolder(folder);
        return ReadKey(file, key);
    }
    if (written && error == EEXIST)
        return ReadKey(file, key);
    return false;
}

bool CKeyFileUserKeyStore::GetKey(Key& key, bool create)
{
    KEZ_FUNCTION_TRACE(L"CKeyFileUserKeyStore::GetKey");
    std::scoped_lock lock(m_lock);
    key.fill(0);
    const std::filesystem::path folder = m_folder.empty() ? GetDefaultFolder() : m_folder;
    if (folder.empty())
        return false;
    const std::filesystem::path file = folder / g_szKeyFileName;
    if (!create) {
        // Without create, an absent file ends the call before EnsurePrivateFolder. lstat does not
        // follow links, so a dangling one goes on to ReadKeyFile and is refused there.
        struct stat status = {};
        if (::lstat(file.c_str(), &status) != 0)
            return false;
    }
    if (!KezSingles::EnsurePrivateFolder(folder))
        return false;
    switch (ReadKeyFile(file, key)) {
    case EReadKey::eRead:
        return true;
    case EReadKey::eMissing:
        return create && MakeKey(folder, file, key);
    case EReadKey::eRefused:
        break;
    }
    return false;
}

} // namespace kez::utils
