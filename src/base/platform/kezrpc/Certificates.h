#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kez::rpc {

// A certificate and its private key, both PEM (the key unencrypted PKCS#8).
struct SCertificatePair
{
    std::string certificatePem;
    std::string privateKeyPem;
};

// Whether a name can stand in a certificate: an IPv4 or IPv6 address, or a DNS name of
// letters, digits and hyphens in dot-separated labels (the first label may be "*").
bool IsCertificateName(const std::string& name);

// A self-signed certificate that is also its own authority (a client trusts it by naming it as
// its CA file), for the names given (each a DNS name or an IP address, all as subject
// alternative names, a repeated one once; the first also the common name), valid from now
// (minus a minute) for days; an ECDSA P-256 key.
bool MakeSelfSigned(const std::vector<std::string>& names, int days, SCertificatePair& pair, std::string& problem);

// A PEM file read whole; false with problem (missing, unreadable, no PEM block).
bool ReadPemFile(const std::filesystem::path& file, std::string& pem, std::string& problem);

// The SHA-256 fingerprint (of the DER) of the first certificate of a PEM text, "AB:CD:..."
// upper-case; empty when none.
std::string Fingerprint(const std::string& certificatePem);
// The same fingerprint in the form a pin takes: 64 lower-case hex digits; empty when none.
std::string FingerprintHex(const std::string& certificatePem);
// What stands before FingerprintHex where a pin is written ("sha256:<hex>").
inline constexpr std::string_view kPinPrefix = "sha256:";

// Writes the pair: the certificate 0644, the key 0600 (created so, never wider even for a
// moment); refuses to overwrite either file, and leaves neither behind when it fails.
bool WritePair(const SCertificatePair& pair, const std::filesystem::path& certificate, const std::filesystem::path& key,
               std::string& problem);

} // namespace kez::rpc
