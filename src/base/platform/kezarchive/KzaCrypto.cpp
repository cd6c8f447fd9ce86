/*
 * Encrypts and authenticates buffers with AES-256-GCM and makes the keys for it, either at random
 * or from a password through scrypt. NewKey and DeriveKey mark a key as set once all its bytes are
 * filled, and Seal and Unseal refuse a key that isn't set. Seal writes nonce, ciphertext and tag
 * in that order, and Unseal expects that layout. Failures come back as false, without a reason.
 */
#include "base/platform/kezarchive/KzaCrypto.h"

#include "base/platform/kezarchive/KzaFormat.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace kez::kza::crypto {

namespace {

struct CipherFree
{
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// One cipher context per thread, reset before every use.
EVP_CIPHER_CTX* ThreadContext() noexcept
{
    // Created on the thread's first call and freed when the thread ends. Callers must test for
    // null, which is what a failed allocation gives.
    thread_local CipherContext context(EVP_CIPHER_CTX_new());
    if (context)
        EVP_CIPHER_CTX_reset(context.get());
    return context.get();
}

// OpenSSL takes these lengths as int, and a larger size would change its value in the cast.
bool FitsInt(std::size_t size) noexcept
{
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

} // namespace

SecretKey& SecretKey::operator=(const SecretKey& other)
{
    if (this != &other) {
        m_bytes = other.m_bytes;
        m_set = other.m_set;
    }
    return *this;
}

void SecretKey::Clear() noexcept
{
    // A plain memset could be dropped by the compiler when the memory isn't read again;
    // OPENSSL_cleanse is not.
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_set = false;
}

bool ScryptParamsAllowed(const ScryptParams& params) noexcept
{
    if (params.logN < format::kScryptMinLogN || params.logN > format::kScryptMaxLogN)
        return false;
    if (params.r < 1 || params.r > format::kScryptMaxR || params.p < 1 || params.p > format::kScryptMaxP)
        return false;
    // The range tests come first so that the shift and the product stay bounded. For r = 8 and
    // logN = 15 this is 128 * 8 * 32768 = 33554432 bytes, or 32 MiB.
    const std::uint64_t memory = 128ull * params.r * (1ull << params.logN);
    return memory <= format::kScryptMaxMem;
}

bool RandomBytes(void* out, std::size_t size) noexcept
{
    return FitsInt(size) && RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(size)) == 1;
}

bool NewKey(SecretKey& key) noexcept
{
    if (!RandomBytes(key.Data(), kKeySize)) {
        key.Clear();
        return false;
    }
    key.MarkSet();
    return true;
}

bool DeriveKey(std::string_view password, const std::uint8_t* salt, std::size_t saltSize, const ScryptParams& params,
               SecretKey& key) noexcept
{
    // Clearing first means that refused parameters leave the key unset rather than holding an
    // earlier one.
    key.Clear();
    if (!ScryptParamsAllowed(params))
        return false;
    const std::uint64_t n = 1ull << params.logN;
    // Room for scrypt's own working set beside the 128 * r * N bytes of V.
    const std::uint64_t maxMemory = 128ull * params.r * n + 128ull * params.r * params.p + (1u << 20);
    const char* text = password.empty() ? "" : password.data();
    if (EVP_PBE_scrypt(text, password.size(), salt, saltSize, n, params.r, params.p, maxMemory, key.Data(), kKeySize) !=
        1) {
        key.Clear();
        return false;
    }
    key.MarkSet();
    return true;
}

// out needs room for size + kSealOverhead bytes and must not be used after a false result. The
// additional data is authenticated but not stored, so Unseal has to be given the same bytes again.
bool Seal(const SecretKey& key, const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* plain,
          std::size_t size, std::uint8_t* out) noexcept
{
    EVP_CIPHER_CTX* context = ThreadContext();
    if (context == nullptr || !key.IsSet() || !FitsInt(size) || !FitsInt(aadSize))
        return false;
    std::uint8_t* nonce = out;
    std::uint8_t* cipher = out + kNonceSize;
    // Each call draws a new random nonce, because using one twice under the same key breaks GCM's
    // protection.
    if (!RandomBytes(nonce, kNonceSize))
        return false;
    int length = 0;
    if (EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.Data(), nonce) != 1)
        return false;
    if (aadSize > 0 && EVP_EncryptUpdate(context, nullptr, &length, aad, static_cast<int>(aadSize)) != 1)
        return false;
    if (size > 0 && EVP_EncryptUpdate(context, cipher, &length, plain, static_cast<int>(size)) != 1)
        return false;
    if (EVP_EncryptFinal_ex(context, cipher + size, &length) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), cipher + size) == 1;
}

bool Unseal(const SecretKey& key, const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* sealed,
            std::size_t size, std::uint8_t* out) noexcept
{
    EVP_CIPHER_CTX* context = ThreadContext();
    if (context == nullptr || !key.IsSet() || size < kSealOverhead || !FitsInt(size) || !FitsInt(aadSize))
        return false;
    // The size test above keeps this subtraction from wrapping. A size equal to kSealOverhead
    // gives an empty text, whose tag is still verified.
    const std::size_t plainSize = size - kSealOverhead;
    const std::uint8_t* nonce = sealed;
    const std::uint8_t* cipher = sealed + kNonceSize;
    std::uint8_t tag[kTagSize];
    std::copy(cipher + plainSize, cipher + plainSize + kTagSize, tag);
    int length = 0;
    if (EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.Data(), nonce) != 1)
        return false;
    if (aadSize > 0 && EVP_DecryptUpdate(context, nullptr, &length, aad, static_cast<int>(aadSize)) != 1)
        return false;
    if (plainSize > 0 && EVP_DecryptUpdate(context, out, &length, cipher, static_cast<int>(plainSize)) != 1)
        return false;
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) != 1)
        return false;
    // The tag is compared here, after the plaintext has already been written to out. A mismatch
    // wipes it, so callers may use out only on true.
    if (EVP_DecryptFinal_ex(context, out + plainSize, &length) != 1) {
        OPENSSL_cleanse(out, plainSize);
        return false;
    }
    return true;
}

void Wipe(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size > 0)
        OPENSSL_cleanse(data, size);
}

} // namespace kez::kza::crypto
