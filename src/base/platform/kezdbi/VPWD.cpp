#include "base/platform/kezdbi/VPWD.h"
#include "base/platform/win/HexDigits.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {
// Longest password text taken from a scrambled form; the stored forms hold at most 67 bytes.
constexpr std::size_t kMaxPasswordBytes = 1024;

// Overwrites the whole buffer, the spare capacity included, and empties the text.
void Wipe(std::string& text) noexcept
{
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}
} // namespace

CVPWD::CVPWD(const char* plain)
{
    if (plain != nullptr)
        Assign(plain, std::strlen(plain));
}

CVPWD::CVPWD(const std::string& plain)
{
    Assign(plain.data(), plain.size());
}

CVPWD::CVPWD(const CVPWD& other)
{
    Assign(other.m_plain.data(), other.m_plain.size());
}

CVPWD& CVPWD::operator=(const CVPWD& other)
{
    if (this != &other)
        Assign(other.m_plain.data(), other.m_plain.size());
    return *this;
}

// A move copies and wipes the source: moving a short string would leave its bytes behind.
CVPWD::CVPWD(CVPWD&& other)
{
    Assign(other.m_plain.data(), other.m_plain.size());
    Wipe(other.m_plain);
}

CVPWD& CVPWD::operator=(CVPWD&& other)
{
    if (this != &other) {
        Assign(other.m_plain.data(), other.m_plain.size());
        Wipe(other.m_plain);
    }
    return *this;
}

CVPWD::~CVPWD()
{
    Wipe(m_plain);
}

std::string CVPWD::Scrambled() const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * m_plain.size());
    for (char c : m_plain) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

bool CVPWD::SetScrambled(const std::string& scrambled)
{
    if (scrambled.size() % 2 != 0 || scrambled.size() > 2 * kMaxPasswordBytes)
        return false;
    std::string plain(scrambled.size() / 2, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int high = kez::win::HexDigitValue(scrambled[2 * i]);
        const int low = kez::win::HexDigitValue(scrambled[2 * i + 1]);
        // A NUL would end the password early wherever it is used as a C string.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            Wipe(plain);
            return false;
        }
        plain[i] = static_cast<char>(high << 4 | low);
    }
    Assign(plain.data(), plain.size());
    Wipe(plain);
    return true;
}

void CVPWD::Clear() noexcept
{
    Wipe(m_plain);
}

bool CVPWD::operator==(const CVPWD& other) const noexcept
{
    return m_plain.size() == other.m_plain.size() &&
           CRYPTO_memcmp(m_plain.data(), other.m_plain.data(), m_plain.size()) == 0;
}

void CVPWD::Assign(const char* data, std::size_t size)
{
    Wipe(m_plain);
    // Growing the buffer before writing keeps the text out of a buffer that is then freed unwiped.
    m_plain.reserve(size);
    m_plain.assign(data, size);
}
