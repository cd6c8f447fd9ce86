#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// The per-server key that seals the copy of each user's password that administrators may read
// back (AES-256-GCM). It lives in a file of mode 0600 beside the database, never in it, so a
// copy of the database alone gives no password away.
//
// Sealed form: the 12-byte nonce, the ciphertext and the 16-byte tag. The context (which row
// and column the value belongs to) is authenticated with it, so a sealed value moved to
// another row does not open there.
class ServerKey
{
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kNonceBytes = 12;
    static constexpr std::size_t kTagBytes = 16;

    ServerKey() = default;
    ~ServerKey();
    ServerKey(const ServerKey&) = delete;
    ServerKey& operator=(const ServerKey&) = delete;

    // Writes a fresh random key to a new file (mode 0600, refused when the file exists) and
    // keeps it.
    bool CreateFile(const std::filesystem::path& file, std::string& errorText);
    bool LoadFile(const std::filesystem::path& file, std::string& errorText);
    bool IsLoaded() const noexcept { return m_loaded; }

    bool Seal(std::string_view plain, std::string_view context, std::vector<std::uint8_t>& sealed) const;
    // False when the value was altered, sealed under another key or for another context.
    bool Unseal(const std::vector<std::uint8_t>& sealed, std::string_view context, std::string& plain) const;

private:
    std::array<std::uint8_t, kKeyBytes> m_key{};
    bool m_loaded = false;
};

} // namespace kez::engine
