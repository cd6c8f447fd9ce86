/*
 * Creates, stores and checks salted password hashes. Make and Verify share Derive, so a password
 * is checked with the salt and iteration count kept beside its hash, and old hashes keep working
 * when new ones use another count. ToText and Parse convert to and from the stored text.
 */
#include "base/platform/engine/core/PasswordHash.h"

#include "base/platform/engine/core/HexCodec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <climits>

namespace kez::engine {

namespace {
constexpr std::string_view kScheme = "pbkdf2-sha512";
} // namespace

bool PasswordHash::Derive(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                          std::vector<std::uint8_t>& out)
{
    // OpenSSL takes these sizes as int, so a longer password is refused before the cast could
    // change its length.
    if (password.size() > INT_MAX || iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    out.assign(kHashBytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha512(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

bool PasswordHash::Make(std::string_view password, std::uint32_t iterations, PasswordHash& hash)
{
    // Built aside and moved at the end, so the caller's hash is unchanged on failure.
    PasswordHash made;
    made.m_iterations = iterations;
    made.m_salt.assign(kSaltBytes, 0);
    if (RAND_bytes(made.m_salt.data(), static_cast<int>(made.m_salt.size())) != 1)
        return false;
    if (!Derive(password, made.m_salt, iterations, made.m_hash))
        return false;
    hash = std::move(made);
    return true;
}

bool PasswordHash::Parse(std::string_view text, PasswordHash& hash)
{
    std::string_view parts[4];
    std::size_t count = 0;
    for (;;) {
        const std::size_t end = text.find('$');
        // Reached with four parts already taken when a fourth '$' was found, so text with a fifth
        // part is refused, even an empty one.
        if (count == 4)
            return false;
        parts[count++] = text.substr(0, end);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    if (count != 4 || parts[0] != kScheme)
        return false;
    PasswordHash parsed;
    // The number must fill its part completely: "1000x" parses as 1000 but leaves ptr before the x
    // and is refused.
    const auto [ptr, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), parsed.m_iterations);
    if (ec != std::errc() || ptr != parts[1].data() + parts[1].size() || parsed.m_iterations < kMinIterations ||
        parsed.m_iterations > kMaxIterations)
        return false;
    // The salt may have any length but zero, while the hash must have the full size that Verify
    // compares.
    if (!HexCodec::Decode(parts[2], parsed.m_salt) || parsed.m_salt.empty() ||
        !HexCodec::Decode(parts[3], parsed.m_hash) || parsed.m_hash.size() != kHashBytes)
        return false;
    hash = std::move(parsed);
    return true;
}

std::string PasswordHash::ToText() const
{
    return std::string(kScheme) + "$" + std::to_string(m_iterations) + "$" + HexCodec::Encode(m_salt) + "$" +
           HexCodec::Encode(m_hash);
}

bool PasswordHash::Verify(std::string_view password) const
{
    std::vector<std::uint8_t> derived;
    // A default-constructed object has no hash and so matches no password.
    if (m_hash.size() != kHashBytes || !Derive(password, m_salt, m_iterations, derived))
        return false;
    const bool same = CRYPTO_memcmp(derived.data(), m_hash.data(), kHashBytes) == 0;
    // Wipes the derived bytes before their memory is released; a plain fill could be optimised
    // away.
    OPENSSL_cleanse(derived.data(), derived.size());
    return same;
}

bool PasswordHash::IsStoredForm(std::string_view password) noexcept
{
    // "@@1f" passes; "@#1f" has mixed marks and "@@1f0" an odd number of digits, so both are
    // refused.
    if (password.size() < 2 || (password[0] != '@' && password[0] != '#') || password[1] != password[0])
        return false;
    const std::string_view digits = password.substr(2);
    return digits.size() >= 2 && digits.size() % 2 == 0 && HexCodec::IsHex(digits);
}

} // namespace kez::engine
