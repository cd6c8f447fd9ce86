#include "base/options/NamingServiceTrust.h"

#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace KezOptions {

namespace {
// A certificate file is small; anything larger is not one.
constexpr std::streamsize kMaxPemBytes = 1024 * 1024;
constexpr std::size_t kFingerprintDigits = 64;
constexpr std::string_view kPinnedPrefix = "sha256:";
constexpr std::string_view kCaPrefix = "ca:";
constexpr const wchar_t* kLoginNamingSection = L"\\settings\\general\\login\\ns";

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
    });
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// 64 hex digits, with or without a colon between each two; lower-cased.
bool ParseFingerprint(const std::string& text, std::string& fingerprint)
{
    fingerprint.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            // Only between two pairs of digits.
            if (fingerprint.size() % 2 != 0 || fingerprint.empty() || i + 1 == text.size() || text[i + 1] == ':')
                return false;
            continue;
        }
        if (c >= '0' && c <= '9')
            fingerprint += c;
        else if (c >= 'a' && c <= 'f')
            fingerprint += c;
        else if (c >= 'A' && c <= 'F')
            fingerprint += static_cast<char>(c - 'A' + 'a');
        else
            return false;
    }
    return fingerprint.size() == kFingerprintDigits;
}
} // namespace

bool ParseNamingServiceTrust(const std::string& text, SNamingServiceTrust& trust, std::string& problem)
{
    trust = SNamingServiceTrust{};
    const std::string value = Trimmed(text);
    if (value.empty())
        return true;
    if (StartsWithNoCase(value, kPinnedPrefix)) {
        std::string fingerprint;
        if (!ParseFingerprint(Trimmed(value.substr(kPinnedPrefix.size())), fingerprint)) {
            problem = "\"" + value + "\" is no SHA-256 fingerprint: \"sha256:\" must be followed by 64 hex digits";
            return false;
        }
        trust.kind = SNamingServiceTrust::EKind::pinned;
        trust.fingerprint = std::move(fingerprint);
        return true;
    }
    if (StartsWithNoCase(value, kCaPrefix)) {
        std::string file = Trimmed(value.substr(kCaPrefix.size()));
        if (file.empty()) {
            problem = "\"ca:\" must be followed by the path of a PEM file of certificate authorities";
            return false;
        }
        trust.kind = SNamingServiceTrust::EKind::caFile;
        trust.caFile = std::move(file);
        return true;
    }
    problem = "\"" + value + "\" is neither \"sha256:<fingerprint>\" nor \"ca:<file>\"";
    return false;
}

std::string FormatNamingServiceTrust(const SNamingServiceTrust& trust)
{
    switch (trust.kind) {
    case SNamingServiceTrust::EKind::pinned:
        return std::string(kPinnedPrefix) + trust.fingerprint;
    case SNamingServiceTrust::EKind::caFile:
        return std::string(kCaPrefix) + trust.caFile;
    case SNamingServiceTrust::EKind::systemAuthorities:
        break;
    }
    return {};
}

std::wstring NamingServiceTrustKey(const std::string& host)
{
    return GetRegistryRootKeyPath() + kLoginNamingSection + L"\\" + kez::utils::FromUtf8(UpperCase(host));
}

bool ReadNamingServiceTrust(const std::string& host, SNamingServiceTrust& trust, std::string& problem)
{
    CRegistryUtilityCU key(NamingServiceTrustKey(host));
    const std::wstring text = key.GetString(kNamingServiceTrustValue, L"", false, false, false);
    if (!ParseNamingServiceTrust(kez::utils::ToUtf8(text), trust, problem)) {
        problem = "the trust setting of the naming service '" + UpperCase(host) + "': " + problem;
        return false;
    }
    return true;
}

bool WriteNamingServiceTrust(const std::string& host, const std::string& text, std::string& problem)
{
    SNamingServiceTrust trust;
    if (!ParseNamingServiceTrust(text, trust, problem))
        return false;
    CRegistryUtilityCU key(NamingServiceTrustKey(host));
    const std::string canonical = FormatNamingServiceTrust(trust);
    const bool stored = canonical.empty()
                            ? key.Delete(kNamingServiceTrustValue, false, false)
                            : key.WriteString(kNamingServiceTrustValue, kez::utils::FromUtf8(canonical), false, false);
    if (!stored && !canonical.empty()) {
        problem = "the setting could not be stored";
        return false;
    }
    return true;
}

std::vector<std::string> ConfiguredNamingServices()
{
    std::vector<std::wstring> keys;
    CRegistryUtilityCU section(GetRegistryRootKeyPath() + kLoginNamingSection);
    std::vector<std::string> hosts;
    if (!section.GetSubKeys(keys, false, false))
        return hosts;
    for (const std::wstring& key : keys) {
        CRegistryUtilityCU entry(GetRegistryRootKeyPath() + kLoginNamingSection + L"\\" + key);
        if (!entry.GetString(kNamingServiceTrustValue, L"", false, false, false).empty())
            hosts.push_back(UpperCase(kez::utils::ToUtf8(key)));
    }
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

bool ReadNamingServiceCredentials(const std::string& host, std::string& pem, std::string& pinnedSha256,
                                  std::string& problem)
{
    pem.clear();
    pinnedSha256.clear();
    SNamingServiceTrust trust;
    return ReadNamingServiceTrust(host, trust, problem) && TrustCredentials(trust, pem, pinnedSha256, problem);
}

bool TrustCredentials(const SNamingServiceTrust& trust, std::string& pem, std::string& pinnedSha256,
                      std::string& problem)
{
    pem.clear();
    pinnedSha256.clear();
    if (trust.kind == SNamingServiceTrust::EKind::pinned) {
        pinnedSha256 = trust.fingerprint;
        return true;
    }
    if (trust.kind != SNamingServiceTrust::EKind::caFile)
        return true;
    std::ifstream stream(trust.caFile, std::ios::binary);
    if (!stream) {
        problem = "the certificate file \"" + trust.caFile + "\" cannot be read";
        return false;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(kMaxPemBytes) + 1);
    stream.read(text.data(), kMaxPemBytes + 1);
    text.resize(static_cast<std::size_t>(stream.gcount()));
    if (text.size() > static_cast<std::size_t>(kMaxPemBytes) ||
        text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        problem = "the file \"" + trust.caFile + "\" holds no certificate";
        return false;
    }
    pem = std::move(text);
    return true;
}

std::optional<std::string> TrustTextForPeer(const std::string& host)
{
    SNamingServiceTrust trust;
    std::string problem;
    if (host.empty() || host.find('=') != std::string::npos || !ReadNamingServiceTrust(host, trust, problem) ||
        trust.kind == SNamingServiceTrust::EKind::systemAuthorities)
        return std::nullopt;
    if (trust.kind == SNamingServiceTrust::EKind::caFile) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(trust.caFile, error);
        if (error)
            return std::nullopt;
        trust.caFile = absolute.lexically_normal().string();
    }
    return FormatNamingServiceTrust(trust);
}

} // namespace KezOptions
