#pragma once

// Key derivation and authenticated encryption of a protected ".kza" archive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kez::kza::crypto {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kSaltSize = 32;
inline constexpr std::size_t kSealOverhead = kNonceSize + kTagSize;

// A 256-bit key, wiped when it goes.
class SecretKey
{
public:
    SecretKey() = default;
    SecretKey(const SecretKey& other) : m_bytes(other.m_bytes), m_set(other.m_set) {}
    SecretKey& operator=(const SecretKey& other);
    ~SecretKey() { Clear(); }

    void Clear() noexcept;
    bool IsSet() const noexcept { return m_set; }
    void MarkSet() noexcept { m_set = true; }
    std::uint8_t* Data() noexcept { return m_bytes.data(); }
    const std::uint8_t* Data() const noexcept { return m_bytes.data(); }

private:
    std::array<std::uint8_t, kKeySize> m_bytes{};
    bool m_set = false;
};

struct ScryptParams
{
    std::uint32_t logN = 0;
    std::uint32_t r = 0;
    std::uint32_t p = 0;
};

// Whether the parameters keep within the limits of KzaFormat.h.
bool ScryptParamsAllowed(const ScryptParams& params) noexcept;

bool RandomBytes(void* out, std::size_t size) noexcept;
bool NewKey(SecretKey& key) noexcept;

// The key scrypt derives from password and salt; false when the parameters are not allowed or
// the derivation fails.
bool DeriveKey(std::string_view password, const std::uint8_t* salt, std::size_t saltSize, const ScryptParams& params,
               SecretKey& key) noexcept;

// Seals plain into out (size + kSealOverhead bytes: nonce, ciphertext, tag) with a fresh random
// nonce.
bool Seal(const SecretKey& key, const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* plain,
          std::size_t size, std::uint8_t* out) noexcept;
// Opens sealed (size bytes) into out (size - kSealOverhead bytes); false when the tag does not
// match.
bool Unseal(const SecretKey& key, const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* sealed,
            std::size_t size, std::uint8_t* out) noexcept;

void Wipe(void* data, std::size_t size) noexcept;

} // namespace kez::kza::crypto
