#include "base/utilities/PasswordScrambler.h"
#include "base/platform/win/HexDigits.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/UserKeyStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr std::size_t g_nNonceSize = 12;
constexpr std::size_t g_nTagSize = 16;
constexpr std::size_t g_nEncryptedSize = 1 + g_nNonceSize + PasswordScrambler::g_nBlockSize + g_nTagSize;
// Binds the ciphertext to its use, so a value encrypted under the same key for another
// purpose does not open here.
constexpr char g_szAssociatedData[] = "kez-qz-manager stored password";

using Block = std::array<unsigned char, PasswordScrambler::g_nBlockSize>;

// Wipes a buffer of secret bytes when it goes out of scope.
template <class T> class CWipeOnExit
{
public:
    explicit CWipeOnExit(T& buffer) : m_buffer(buffer) {}
    ~CWipeOnExit() { OPENSSL_cleanse(m_buffer.data(), m_buffer.size() * sizeof(m_buffer[0])); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    T& m_buffer;
};

struct SCipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, SCipherContextFree>;

void AppendHex(std::string& out, const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
}

// The digits after the marker into exactly size bytes; the caller checked the envelope.
void DecodeHex(const char* digits, unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((kez::win::HexDigitValue(digits[2 * i]) << 4) |
                                              kez::win::HexDigitValue(digits[2 * i + 1]));
}

std::size_t DigitCount(const char* text)
{
    return std::strlen(text) - 2;
}

unsigned char RotateLeft(unsigned char value, unsigned int count)
{
    count &= 7;
    if (count == 0)
        return value;
    return static_cast<unsigned char>((value << count) | (value >> (8 - count)));
}

unsigned char RotateRight(unsigned char value, unsigned int count)
{
    return RotateLeft(value, 8 - (count & 7));
}

unsigned char ScrambleByte(unsigned char value, unsigned char amount)
{
    return RotateLeft(static_cast<unsigned char>(value + amount), amount);
}

unsigned char UnscrambleByte(unsigned char value, unsigned char amount)
{
    return static_cast<unsigned char>(RotateRight(value, amount) - amount);
}

// The first 67 bytes of text, padded with zero bytes.
void FillBlock(const char* text, Block& block)
{
    block.fill(0);
    std::memcpy(block.data(), text, ::strnlen(text, block.size()));
}

std::string TextOfBlock(const Block& block)
{
    const auto* begin = reinterpret_cast<const char*>(block.data());
    return std::string(begin, ::strnlen(begin, block.size()));
}

const Block& NoPasswordBlock()
{
    static const Block block = [] {
        Block bytes{};
        for (std::size_t i = 1; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>((i * 151 + 89) % 251);
        return bytes;
    }();
    return block;
}

std::string LegacyForm(const Block& plain, const PasswordScrambler::Schedule& schedule)
{
    Block block = plain;
    CWipeOnExit wipe(block);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = ScrambleByte(block[i], schedule[i]);
    std::string out = "@@";
    AppendHex(out, block.data(), block.size());
    return out;
}

// text is in the older form.
void LegacyBlock(const char* text, const PasswordScrambler::Schedule& schedule, Block& block)
{
    DecodeHex(text + 2, block.data(), block.size());
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = UnscrambleByte(block[i], schedule[i]);
}

bool Encrypt(const Block& plain, const kez::utils::IUserKeyStore::Key& key, std::string& out)
{
    std::array<unsigned char, g_nEncryptedSize> sealed{};
    sealed[0] = PasswordScrambler::g_ucEncryptedVersion;
    unsigned char* nonce = sealed.data() + 1;
    unsigned char* cipher = nonce + g_nNonceSize;
    unsigned char* tag = cipher + plain.size();
    if (RAND_bytes(nonce, static_cast<int>(g_nNonceSize)) != 1)
        return false;

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(g_nNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(g_szAssociatedData),
                          sizeof(g_szAssociatedData) - 1) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, sealed.data(), 1) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &length, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(g_nTagSize), tag) != 1)
        return false;
    out = "@@";
    AppendHex(out, sealed.data(), sealed.size());
    return true;
}

// text is in the encrypted form.
bool Decrypt(const char* text, const kez::utils::IUserKeyStore::Key& key, Block& plain)
{
    std::array<unsigned char, g_nEncryptedSize> sealed{};
    DecodeHex(text + 2, sealed.data(), sealed.size());
    if (sealed[0] != PasswordScrambler::g_ucEncryptedVersion)
        return false;
    const unsigned char* nonce = sealed.data() + 1;
    const unsigned char* cipher = nonce + g_nNonceSize;
    unsigned char* tag = sealed.data() + 1 + g_nNonceSize + plain.size();

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool opened =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(g_nNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(g_szAssociatedData),
                          sizeof(g_szAssociatedData) - 1) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, sealed.data(), 1) == 1 &&
        EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, static_cast<int>(plain.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(g_nTagSize), tag) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain.data() + length, &length) == 1;
    if (!opened)
        OPENSSL_cleanse(plain.data(), plain.size());
    return opened;
}

std::mutex g_lockPeerSchedule;

void SetResult(int* result, int value)
{
    if (result)
        *result = value;
}

} // namespace

bool PasswordScrambler::IsScrambled(const char* text)
{
    if (text == nullptr || (text[0] != '@' && text[0] != '#') || text[1] != text[0])
        return false;
    std::size_t digits = 0;
    for (const char* p = text + 2; *p != '\0'; ++p, ++digits) {
        if (kez::win::HexDigitValue(*p) < 0)
            return false;
    }
    return digits >= 2 && digits % 2 == 0;
}

bool PasswordScrambler::IsEncryptedForm(const char* text)
{
    return IsScrambled(text) && DigitCount(text) == g_nEncryptedDigits;
}

bool PasswordScrambler::IsLegacyForm(const char* text)
{
    return IsScrambled(text) && DigitCount(text) == g_nLegacyDigits;
}

std::string PasswordScrambler::ToStoredForm(const char* text, int* result)
{
    KEZ_FUNCTION_TRACE(L"PasswordScrambler::ToStoredForm");
    SetResult(result, eConverted);
    if (text == nullptr)
        return {};
    return Convert(text, g_iToStoredForm, result);
}

std::string PasswordScrambler::Convert(const char* text, int direction, int* result)
{
    KEZ_FUNCTION_TRACE(L"PasswordScrambler::Convert");
    SetResult(result, eConverted);
    if (direction != g_iToPassword) {
        if (text == nullptr)
            return GetNoPasswordValue();
        if (IsScrambled(text))
            return text;
        Block block{};
        CWipeOnExit wipeBlock(block);
        FillBlock(text, block);
        kez::utils::IUserKeyStore::Key key{};
        CWipeOnExit wipeKey(key);
        std::string stored;
        if (!kez::utils::GetUserKeyStore().GetKey(key, true) || !Encrypt(block, key, stored)) {
            SetResult(result, eNoKey);
            return {};
        }
        return stored;
    }

    if (text == nullptr)
        return {};
    if (!IsScrambled(text))
        return std::string(text, ::strnlen(text, g_nBlockSize - 1));

    Block block{};
    CWipeOnExit wipeBlock(block);
    const std::size_t digits = DigitCount(text);
    if (digits == g_nLegacyDigits) {
        LegacyBlock(text, GetDefaultSchedule(), block);
        if (block != NoPasswordBlock())
            SetResult(result, eRewriteNeeded);
        return TextOfBlock(block);
    }
    kez::utils::IUserKeyStore::Key key{};
    CWipeOnExit wipeKey(key);
    if (digits != g_nEncryptedDigits || !kez::utils::GetUserKeyStore().GetKey(key, false) ||
        !Decrypt(text, key, block)) {
        SetResult(result, eManipulated);
        return {};
    }
    return TextOfBlock(block);
}

bool PasswordScrambler::Matches(const char* password, const char* stored)
{
    KEZ_FUNCTION_TRACE(L"PasswordScrambler::Matches");
    if (!IsScrambled(stored))
        return false;
    if (IsLegacyForm(stored)) {
        // The no-password value is no password's stored form, not even the empty one's.
        Block block{};
        CWipeOnExit wipeBlock(block);
        LegacyBlock(stored, GetDefaultSchedule(), block);
        if (block == NoPasswordBlock())
            return false;
    }
    int result = eConverted;
    std::string plain = Convert(stored, g_iToPassword, &result);
    CWipeOnExit wipePlain(plain);
    if (result == eManipulated)
        return false;
    const char* typed = password ? password : "";
    const std::size_t length = ::strnlen(typed, g_nBlockSize);
    return length == plain.size() && CRYPTO_memcmp(typed, plain.data(), length) == 0;
}

const std::string& PasswordScrambler::GetNoPasswordValue()
{
    static const std::string value = LegacyForm(NoPasswordBlock(), GetDefaultSchedule());
    return value;
}

std::string PasswordScrambler::ToLegacyStoredForm(const char* text, const Schedule& schedule)
{
    KEZ_FUNCTION_TRACE(L"PasswordScrambler::ToLegacyStoredForm");
    if (text == nullptr)
        return GetNoPasswordValue();
    if (IsScrambled(text))
        return text;
    Block block{};
    CWipeOnExit wipeBlock(block);
    FillBlock(text, block);
    return LegacyForm(block, schedule);
}

std::string PasswordScrambler::ToLegacyStoredForm(const char* text)
{
    return ToLegacyStoredForm(text, GetDefaultSchedule());
}

bool PasswordScrambler::FromLegacyStoredForm(const char* text, const Schedule& schedule, std::string& password)
{
    password.clear();
    if (!IsLegacyForm(text))
        return false;
    Block block{};
    CWipeOnExit wipeBlock(block);
    LegacyBlock(text, schedule, block);
    password = TextOfBlock(block);
    return true;
}

const PasswordScrambler::Schedule& PasswordScrambler::GetDefaultSchedule()
{
    static const Schedule schedule = [] {
        Schedule amounts{};
        for (std::size_t i = 0; i < amounts.size(); ++i)
            amounts[i] = static_cast<unsigned char>(1 + (i * 5 + 3) % 7);
        return amounts;
    }();
    return schedule;
}

namespace {

PasswordScrambler::Schedule& PeerSchedule()
{
    static PasswordScrambler::Schedule schedule = PasswordScrambler::GetDefaultSchedule();
    return schedule;
}

} // namespace

PasswordScrambler::Schedule PasswordScrambler::GetPeerSchedule()
{
    std::scoped_lock lock(g_lockPeerSchedule);
    return PeerSchedule();
}

void PasswordScrambler::SetPeerSchedule(const Schedule& schedule)
{
    std::scoped_lock lock(g_lockPeerSchedule);
    PeerSchedule() = schedule;
}

std::string PasswordScrambler::FormatSchedule(const Schedule& schedule)
{
    std::string text;
    AppendHex(text, schedule.data(), schedule.size());
    return text;
}

bool PasswordScrambler::ParseSchedule(const std::string& text, Schedule& schedule)
{
    if (text.size() != 2 * schedule.size())
        return false;
    for (const char c : text) {
        if (kez::win::HexDigitValue(c) < 0)
            return false;
    }
    DecodeHex(text.c_str(), schedule.data(), schedule.size());
    return true;
}

void PasswordScrambler::ScrambleBuffer(unsigned char* buffer, std::size_t length)
{
    if (buffer == nullptr)
        return;
    const Schedule& schedule = GetDefaultSchedule();
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = ScrambleByte(buffer[i], schedule[(i + length) % schedule.size()]);
}

void PasswordScrambler::UnscrambleBuffer(unsigned char* buffer, std::size_t length)
{
    if (buffer == nullptr)
        return;
    const Schedule& schedule = GetDefaultSchedule();
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = UnscrambleByte(buffer[i], schedule[(i + length) % schedule.size()]);
}
