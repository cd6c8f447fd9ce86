#pragma once

// The handshake that opens every TCP connection to a deploy agent: the agent sends a
// challenge (100), the console replies with a SHA-512 value over the shared fixed texts,
// the challenge and a version number (100), and the agent answers whether it accepts it
// (101, 0 = accepted). The shared values come from DeployAgentHandshakeSetting.h.

#include "base/deploy/protocol/DeployAgentHandshakeSetting.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// SHA-512 (FIPS 180-2) through OpenSSL's EVP interface, created for one value.
class CVSHA512Digest
{
public:
    CVSHA512Digest();
    ~CVSHA512Digest();
    CVSHA512Digest(const CVSHA512Digest&) = delete;
    CVSHA512Digest& operator=(const CVSHA512Digest&) = delete;

    // Starts a new digest; false when the library could not.
    bool Reset();
    bool Update(const void* data, std::size_t size);
    bool Update(const std::string& bytes) { return Update(bytes.data(), bytes.size()); }
    // The digest of everything updated since the last Reset as 128 lower-case hexadecimal
    // characters; empty when the library failed. The object must be Reset before reuse.
    std::string FinalHex();

private:
    struct SContext;
    std::unique_ptr<SContext> m_context;
    bool m_bValid = false;
};

// The version number that goes into the input text for a variant number: the first two
// variants stand for themselves, the third for the second. False for any other number.
bool GetHandshakeVersion(std::uint32_t variant, const SDeployAgentHandshakeSetting& setting, std::uint32_t& version);

// The 8-bit text the digest is taken of: fixed text A, the challenge, "-", the version and
// fixed text B, with nothing between them.
std::string BuildHandshakeInput(std::uint32_t challenge, std::uint32_t version,
                                const SDeployAgentHandshakeSetting& setting);

// The handshake value: 128 lower-case hexadecimal characters, or empty for a variant number
// that is not one of the setting's three.
std::wstring BuildHandshakeValue(std::uint32_t challenge, std::uint32_t variant,
                                 const SDeployAgentHandshakeSetting& setting);
// The same with the setting of this machine (LoadDeployAgentHandshakeSetting).
std::wstring BuildHandshakeValue(std::uint32_t challenge, std::uint32_t variant);

// The reply command: 100, a space, the quoted handshake value, a comma and the flag.
std::string BuildHandshakeReply(std::uint32_t challenge, std::uint32_t variant, std::uint8_t flag,
                                const SDeployAgentHandshakeSetting& setting);
std::string BuildHandshakeReply(std::uint32_t challenge, std::uint32_t variant, std::uint8_t flag);

// The variant number a console connection always answers with: the setting's third.
inline std::uint32_t GetConsoleHandshakeVariant(const SDeployAgentHandshakeSetting& setting)
{
    return setting.variant3;
}

// The reply a console connection sends to a challenge: the setting of this machine, read once,
// its third variant and the flag 1.
std::string BuildConsoleHandshakeReply(std::uint32_t challenge);

// Whether a received handshake value is the one expected for the challenge and variant
// (the agent's side of the exchange). Compares in constant time.
bool IsExpectedHandshakeValue(const std::wstring& value, std::uint32_t challenge, std::uint32_t variant,
                              const SDeployAgentHandshakeSetting& setting);
