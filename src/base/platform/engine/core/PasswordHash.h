#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// The check form of a user's password: a salted PBKDF2-HMAC-SHA-512 hash, kept as
// "pbkdf2-sha512$<iterations>$<salt hex>$<hash hex>".
class PasswordHash
{
public:
    static constexpr std::size_t kSaltBytes = 16;
    static constexpr std::size_t kHashBytes = 64;
    // Bounds of the iteration count a stored hash may carry, so a damaged or forged row can
    // neither make a login free nor stall it.
    static constexpr std::uint32_t kMinIterations = 1;
    static constexpr std::uint32_t kMaxIterations = 10000000;

    // A fresh salt from the system's random source; false when none could be had.
    static bool Make(std::string_view password, std::uint32_t iterations, PasswordHash& hash);
    // False for text that is not a hash of this form.
    static bool Parse(std::string_view text, PasswordHash& hash);

    std::string ToText() const;
    // Compares in constant time.
    bool Verify(std::string_view password) const;

    // The envelope of the console's stored password forms: "@@" (or "##") and an even number,
    // at least two, of hex digits, the same test the console's login applies. Such a text is
    // never taken as a password, so a stored text can never stand in for the password.
    static bool IsStoredForm(std::string_view password) noexcept;

private:
    static bool Derive(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                       std::vector<std::uint8_t>& out);

    std::uint32_t m_iterations = 0;
    std::vector<std::uint8_t> m_salt;
    std::vector<std::uint8_t> m_hash;
};

} // namespace kez::engine
