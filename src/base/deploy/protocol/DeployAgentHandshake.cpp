#include "base/deploy/protocol/DeployAgentHandshake.h"

#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/utilities/TextConversion.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

struct CVSHA512Digest::SContext
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~SContext() { EVP_MD_CTX_free(context); }
};

CVSHA512Digest::CVSHA512Digest() : m_context(std::make_unique<SContext>())
{
    Reset();
}

CVSHA512Digest::~CVSHA512Digest() = default;

bool CVSHA512Digest::Reset()
{
    m_bValid = m_context->context != nullptr && EVP_DigestInit_ex(m_context->context, EVP_sha512(), nullptr) == 1;
    return m_bValid;
}

bool CVSHA512Digest::Update(const void* data, std::size_t size)
{
    if (m_bValid && size > 0)
        m_bValid = EVP_DigestUpdate(m_context->context, data, size) == 1;
    return m_bValid;
}

std::string CVSHA512Digest::FinalHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = m_bValid && EVP_DigestFinal_ex(m_context->context, digest, &size) == 1 && size == 64;
    m_bValid = false;
    if (!done)
        return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    return hex;
}

bool GetHandshakeVersion(std::uint32_t variant, const SDeployAgentHandshakeSetting& setting, std::uint32_t& version)
{
    if (variant == setting.variant1 || variant == setting.variant2) {
        version = variant;
        return true;
    }
    if (variant == setting.variant3) {
        version = setting.variant2;
        return true;
    }
    return false;
}

std::string BuildHandshakeInput(std::uint32_t challenge, std::uint32_t version,
                                const SDeployAgentHandshakeSetting& setting)
{
    return setting.fixedTextA + std::to_string(challenge) + "-" + std::to_string(version) + setting.fixedTextB;
}

std::wstring BuildHandshakeValue(std::uint32_t challenge, std::uint32_t variant,
                                 const SDeployAgentHandshakeSetting& setting)
{
    std::uint32_t version = 0;
    if (!GetHandshakeVersion(variant, setting, version))
        return {};
    CVSHA512Digest digest;
    const std::string input = BuildHandshakeInput(challenge, version, setting);
    if (!digest.Update(input))
        return {};
    return kez::utils::ToWide(digest.FinalHex());
}

std::wstring BuildHandshakeValue(std::uint32_t challenge, std::uint32_t variant)
{
    return BuildHandshakeValue(challenge, variant, LoadDeployAgentHandshakeSetting());
}

std::string BuildHandshakeReply(std::uint32_t challenge, std::uint32_t variant, std::uint8_t flag,
                                const SDeployAgentHandshakeSetting& setting)
{
    return ComposeDeployAgentCommand(
        eCommandHandshakeReply, {QuotedTextField(BuildHandshakeValue(challenge, variant, setting)), FlagField(flag)});
}

std::string BuildHandshakeReply(std::uint32_t challenge, std::uint32_t variant, std::uint8_t flag)
{
    return BuildHandshakeReply(challenge, variant, flag, LoadDeployAgentHandshakeSetting());
}

std::string BuildConsoleHandshakeReply(std::uint32_t challenge)
{
    const SDeployAgentHandshakeSetting setting = LoadDeployAgentHandshakeSetting();
    return BuildHandshakeReply(challenge, GetConsoleHandshakeVariant(setting), 1, setting);
}

bool IsExpectedHandshakeValue(const std::wstring& value, std::uint32_t challenge, std::uint32_t variant,
                              const SDeployAgentHandshakeSetting& setting)
{
    const std::wstring expected = BuildHandshakeValue(challenge, variant, setting);
    if (expected.empty() || value.size() != expected.size())
        return false;
    wchar_t difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<wchar_t>(value[i] ^ expected[i]);
    return difference == 0;
}
