#include "base/platform/dbcommon/MD5.h"
#include "base/platform/win/HexDigits.h"

#include <openssl/evp.h>

#include <utility>

struct MD5::Running
{
    EVP_MD_CTX* context = nullptr;

    Running() = default;
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { EVP_MD_CTX_free(context); }
};

MD5::MD5() = default;

MD5::MD5(const Digest& digest) : m_digest(digest), m_hasDigest(true) {}

MD5::MD5(const MD5& other) : m_digest(other.m_digest), m_hasDigest(other.m_hasDigest)
{
    if (other.m_running) {
        // A computation that cannot be copied gives a copy whose computation has failed, so
        // that it never hands out the digest of part of the data.
        m_running = std::make_unique<Running>();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        if (context != nullptr && other.m_running->context != nullptr &&
            EVP_MD_CTX_copy_ex(context, other.m_running->context) == 1)
            m_running->context = context;
        else
            EVP_MD_CTX_free(context);
    }
}

MD5& MD5::operator=(const MD5& other)
{
    if (this != &other) {
        MD5 copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MD5::MD5(MD5&& other) noexcept
    : m_running(std::move(other.m_running)), m_digest(other.m_digest), m_hasDigest(other.m_hasDigest)
{
    other.m_hasDigest = false;
}

MD5& MD5::operator=(MD5&& other) noexcept
{
    m_running = std::move(other.m_running);
    m_digest = other.m_digest;
    m_hasDigest = other.m_hasDigest;
    other.m_hasDigest = false;
    return *this;
}

MD5::~MD5() = default;

bool MD5::update(const void* data, std::size_t size)
{
    if (!m_running) {
        auto running = std::make_unique<Running>();
        running->context = EVP_MD_CTX_new();
        if (running->context == nullptr || EVP_DigestInit_ex(running->context, EVP_md5(), nullptr) != 1)
            return false;
        m_running = std::move(running);
        m_hasDigest = false;
    }
    if (m_running->context == nullptr)
        return false;
    if (size == 0)
        return true;
    if (data == nullptr || EVP_DigestUpdate(m_running->context, data, size) != 1) {
        EVP_MD_CTX_free(m_running->context);
        m_running->context = nullptr;
        return false;
    }
    return true;
}

bool MD5::finalize()
{
    if (!m_running && !update(nullptr, 0))
        return false;
    unsigned int length = 0;
    const bool done = m_running->context != nullptr &&
                      EVP_DigestFinal_ex(m_running->context, m_digest.data(), &length) == 1 &&
                      length == m_digest.size();
    m_running.reset();
    m_hasDigest = done;
    if (!done)
        m_digest.fill(0);
    return done;
}

std::string MD5::hex_digest(bool upperCase) const
{
    if (!m_hasDigest)
        return {};
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(2 * m_digest.size());
    for (std::uint8_t byte : m_digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

bool MD5::SetFromHex(const std::string& text)
{
    Reset();
    if (text.size() != 2 * m_digest.size())
        return false;
    Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = kez::win::HexDigitValue(text[2 * i]);
        const int low = kez::win::HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    m_digest = digest;
    m_hasDigest = true;
    return true;
}

void MD5::Reset() noexcept
{
    m_running.reset();
    m_digest.fill(0);
    m_hasDigest = false;
}

bool MD5::SameDigest(const MD5& other) const noexcept
{
    if (m_hasDigest != other.m_hasDigest)
        return false;
    return !m_hasDigest || m_digest == other.m_digest;
}
