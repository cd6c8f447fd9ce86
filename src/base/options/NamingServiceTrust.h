#pragma once

// How the console trusts the servers of a naming service on the network: the value "Trust" of
// the key <settings root>\settings\general\login\ns\<HOST> (the host upper-cased, the key that
// also keeps the login dialog's remembered values of that naming service) holds either
// "sha256:<hex>", the SHA-256 fingerprint of the one certificate trusted, or "ca:<file>", a PEM
// file of the authorities trusted. Without a value, the system's authorities. There is no trust
// on first use: a server whose certificate none of these admits is refused before login.

#include <optional>
#include <string>
#include <vector>

namespace KezOptions {

struct SNamingServiceTrust
{
    enum class EKind
    {
        systemAuthorities,
        pinned,
        caFile,
    };
    EKind kind = EKind::systemAuthorities;
    // pinned: 64 lower-case hex digits.
    std::string fingerprint;
    // caFile: the file's path as given.
    std::string caFile;
};

// The registry value that holds a naming service's trust.
inline constexpr const wchar_t* kNamingServiceTrustValue = L"Trust";

// Reads a trust text: "sha256:" and 64 hex digits (any case, a colon allowed between each two),
// or "ca:" and a file's path (not checked here). Blanks around the text are ignored; an empty
// text is the system's authorities. False, with problem, for anything else.
bool ParseNamingServiceTrust(const std::string& text, SNamingServiceTrust& trust, std::string& problem);
// The canonical text of a trust: "sha256:<64 lower-case hex>", "ca:<file>", or empty.
std::string FormatNamingServiceTrust(const SNamingServiceTrust& trust);

// The settings key of host's naming service, below HKEY_CURRENT_USER.
std::wstring NamingServiceTrustKey(const std::string& host);

// The stored trust of host's naming service; the system's authorities when none is stored.
// False, with problem, when the stored value is malformed.
bool ReadNamingServiceTrust(const std::string& host, SNamingServiceTrust& trust, std::string& problem);
// Stores a trust text after reading it; a malformed text is refused with problem and nothing is
// stored. An empty text removes the value.
bool WriteNamingServiceTrust(const std::string& host, const std::string& text, std::string& problem);
// The naming services (upper-cased host names) that have a trust value, sorted.
std::vector<std::string> ConfiguredNamingServices();

// The trust of host's naming service to hand a peer the console starts ("--trust HOST=<text>"):
// the canonical text of the stored trust, a CA file named absolutely since the peer runs in a
// folder of its own. None where the system's authorities are trusted, the host cannot stand in
// "HOST=" (empty, or holding '='), or the stored value cannot be read.
std::optional<std::string> TrustTextForPeer(const std::string& host);

// What the client library connects with: for a "ca:" trust the certificates of its file (read
// whole, refused when missing, unreadable or holding none); for a pinned one its fingerprint;
// both empty for the system's authorities. False, with problem, when the value is malformed or
// the file cannot be used.
bool ReadNamingServiceCredentials(const std::string& host, std::string& pem, std::string& pinnedSha256,
                                  std::string& problem);
// The same for a trust given rather than stored.
bool TrustCredentials(const SNamingServiceTrust& trust, std::string& pem, std::string& pinnedSha256,
                      std::string& problem);

} // namespace KezOptions
