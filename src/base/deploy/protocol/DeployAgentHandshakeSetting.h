#pragma once

// The values the console and its deploy agents share for the handshake: two fixed texts and
// three variant numbers. Both sides read them from one local machine key,
// "SOFTWARE\talmo\kez|db\deployagent\handshake"; a value that is missing or not in its form
// is replaced by the default below, so a machine without the key still pairs its console
// with its own agent.

#include <cstdint>
#include <string>

// Fixed text A: hexadecimal groups of 8, 4, 4 and 16 digits joined by hyphens, and a hyphen
// at the end (36 characters).
inline constexpr char kDefaultDeployAgentHandshakeFixedTextA[] = "5506a1b0-833f-4fe2-83b397df1a029263-";
// Fixed text B: a hyphen and a UUID text in groups of 8, 4, 4, 4 and 12 (37 characters).
inline constexpr char kDefaultDeployAgentHandshakeFixedTextB[] = "-f8c448c9-fe36-406a-80ee-f9d1a740710d";
inline constexpr std::uint32_t kDefaultDeployAgentHandshakeVariant1 = 20370;
inline constexpr std::uint32_t kDefaultDeployAgentHandshakeVariant2 = 46755;
inline constexpr std::uint32_t kDefaultDeployAgentHandshakeVariant3 = 41589;

inline constexpr wchar_t kDeployAgentHandshakeKey[] = L"SOFTWARE\\talmo\\kez|db\\deployagent\\handshake";
inline constexpr wchar_t kDeployAgentHandshakeFixedTextAValue[] = L"FixedTextA";
inline constexpr wchar_t kDeployAgentHandshakeFixedTextBValue[] = L"FixedTextB";
inline constexpr wchar_t kDeployAgentHandshakeVariant1Value[] = L"Variant1";
inline constexpr wchar_t kDeployAgentHandshakeVariant2Value[] = L"Variant2";
inline constexpr wchar_t kDeployAgentHandshakeVariant3Value[] = L"Variant3";

struct SDeployAgentHandshakeSetting
{
    std::string fixedTextA = kDefaultDeployAgentHandshakeFixedTextA;
    std::string fixedTextB = kDefaultDeployAgentHandshakeFixedTextB;
    std::uint32_t variant1 = kDefaultDeployAgentHandshakeVariant1;
    std::uint32_t variant2 = kDefaultDeployAgentHandshakeVariant2;
    std::uint32_t variant3 = kDefaultDeployAgentHandshakeVariant3;

    bool operator==(const SDeployAgentHandshakeSetting&) const = default;
};

// Reads the setting from the local machine key; every value that is missing or malformed
// keeps its default. Reports nothing.
SDeployAgentHandshakeSetting LoadDeployAgentHandshakeSetting();

// Writes the whole setting to the key (installers and tests); false when a value could not
// be written.
bool StoreDeployAgentHandshakeSetting(const SDeployAgentHandshakeSetting& setting);

// The forms of the fixed texts.
bool IsHandshakeFixedTextA(const std::string& text);
bool IsHandshakeFixedTextB(const std::string& text);
