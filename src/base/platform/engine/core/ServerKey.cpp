/*
 * Holds one AES-256 key in memory and uses it, through OpenSSL, to encrypt and decrypt values. The
 * key arrives either by creating a new key file or by loading an existing one; both work in a
 * local buffer and set the member only after the last file step has succeeded. Sealing and
 * unsealing refuse to run until then. File failures are explained in a text, while the cipher
 * methods answer a bare false and leave their output argument unchanged.
 */
#include "base/platform/engine/core/ServerKey.h"

#include "base/platform/engine/core/FileDescriptor.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kez::engine {

namespace {
struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The error number comes in as an argument, so building the message cannot change errno before it
// is read.
std::string FileError(const char* what, const std::filesystem::path& file, int error)
{
    return std::string(what) + " \"" + file.string() + "\": " + std::strerror(error);
}

} // namespace

ServerKey::~ServerKey()
{
    // A plain memset on memory that is about to die may be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool ServerKey::CreateFile(const std::filesystem::path& file, std::string& errorText)
{
    std::array<std::uint8_t, kKeyBytes> key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        errorText = "no random bytes for the server key";
        return false;
    }
    // O_EXCL turns an existing file into an error, so a key that values are already sealed under
    // is not overwritten.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        errorText = FileError("cannot create the key file", file, errno);
        OPENSSL_cleanse(key.data(), key.size());
        return false;
    }
    std::size_t written = 0;
    while (written < key.size()) {
        const ssize_t n = ::write(fd.Get(), key.data() + written, key.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errorText = FileError("cannot write the key file", file, errno);
            OPENSSL_cleanse(key.data(), key.size());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The key is adopted only once it has reached the disk. The result of close counts too, since
    // some file systems report a late write error there.
    if (::fsync(fd.Get()) != 0 || ::close(fd.Release()) != 0) {
        errorText = FileError("cannot write the key file", file, errno);
        OPENSSL_cleanse(key.data(), key.size());
        return false;
    }
    m_key = key;
    m_loaded = true;
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

// A failed load leaves a key that was held before in place.
bool ServerKey::LoadFile(const std::filesystem::path& file, std::string& errorText)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) {
        errorText = FileError("cannot open the key file", file, errno);
        return false;
    }
    struct stat info
    {
    };
    // The checks use the open descriptor, so they describe the same file that is read below.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kKeyBytes)) {
        errorText = "the key file \"" + file.string() + "\" is not a key of this engine";
        return false;
    }
    std::array<std::uint8_t, kKeyBytes> key{};
    std::size_t done = 0;
    while (done < key.size()) {
        const ssize_t n = ::read(fd.Get(), key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read of 0 bytes means the file got shorter after the size check. That sets no
            // errno, hence EIO.
            errorText = FileError("cannot read the key file", file, n < 0 ? errno : EIO);
            OPENSSL_cleanse(key.data(), key.size());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_key = key;
    m_loaded = true;
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

bool ServerKey::Seal(std::string_view plain, std::string_view context, std::vector<std::uint8_t>& sealed) const
{
    if (!m_loaded || plain.size() > INT_MAX / 2 || context.size() > INT_MAX)
        return false;
    // For 8 bytes of text this is 12 + 8 + 16 = 36 bytes: nonce at 0, ciphertext at 12, tag at 28
    // - 8 = 20.
    std::vector<std::uint8_t> out(kNonceBytes + plain.size() + kTagBytes);
    // Each call draws a new nonce, because GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(out.data(), static_cast<int>(kNonceBytes)) != 1)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order is fixed: key and nonce, then the context (a null output marks it as authenticated
    // only), then the text, and the tag only after the final call. 12 bytes is GCM's default nonce
    // length in OpenSSL, so none is set here.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), out.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(context.data()),
                          static_cast<int>(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            out.data() + kNonceBytes + plain.size()) != 1)
        return false;
    sealed = std::move(out);
    return true;
}

bool ServerKey::Unseal(const std::vector<std::uint8_t>& sealed, std::string_view context, std::string& plain) const
{
    // The shortest valid input is 12 + 16 = 28 bytes, which is a sealed empty text.
    if (!m_loaded || sealed.size() < kNonceBytes + kTagBytes || sealed.size() > INT_MAX / 2 || context.size() > INT_MAX)
        return false;
    const std::size_t textBytes = sealed.size() - kNonceBytes - kTagBytes;
    std::string out(textBytes, '\0');
    std::array<std::uint8_t, kTagBytes> tag{};
    std::memcpy(tag.data(), sealed.data() + kNonceBytes + textBytes, kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The tag has to be set before the final call, which compares it. Until that succeeds, the
    // decrypted bytes are unverified, so a failure wipes them.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), sealed.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(context.data()),
                          static_cast<int>(context.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, sealed.data() + kNonceBytes,
                          static_cast<int>(textBytes)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &length) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    plain = std::move(out);
    return true;
}

} // namespace kez::engine
