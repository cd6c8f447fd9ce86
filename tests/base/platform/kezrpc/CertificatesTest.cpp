#include "base/platform/kezrpc/Certificates.h"

#include "support/TestEnvironment.h"

#include "kez_engine.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

using kez::rpc::SCertificatePair;
using kez::test::TestEnvironment;
namespace fs = std::filesystem;

namespace {

struct X509Free
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

Certificate Parse(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return certificate;
}

SCertificatePair Make(const std::vector<std::string>& names, int days = 825)
{
    SCertificatePair pair;
    std::string problem;
    EXPECT_TRUE(kez::rpc::MakeSelfSigned(names, days, pair, problem)) << problem;
    return pair;
}

// The subject alternative names, "DNS:name" or "IP:address".
std::set<std::string> AlternativeNames(X509* certificate)
{
    std::set<std::string> names;
    auto* all = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; all != nullptr && i < sk_GENERAL_NAME_num(all); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(all, i);
        int type = 0;
        const auto* value = static_cast<const ASN1_STRING*>(GENERAL_NAME_get0_value(name, &type));
        const std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                static_cast<std::size_t>(ASN1_STRING_length(value)));
        if (type == GEN_DNS) {
            names.insert("DNS:" + bytes);
        } else if (type == GEN_IPADD) {
            char text[INET6_ADDRSTRLEN] = {};
            inet_ntop(bytes.size() == 4 ? AF_INET : AF_INET6, bytes.data(), text, sizeof text);
            names.insert(std::string("IP:") + text);
        } else {
            names.insert("other");
        }
    }
    GENERAL_NAMES_free(all);
    return names;
}

std::string CommonName(X509* certificate)
{
    char text[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, text, sizeof text);
    return text;
}

// Whether OpenSSL's verification, as a TLS client does it, accepts the certificate for a name
// when the certificate itself is the only trusted authority.
bool VerifiesFor(const std::string& trusted, const std::string& presented, const std::string& name)
{
    Certificate authority = Parse(trusted);
    Certificate leaf = Parse(presented);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, authority.get());
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf.get(), nullptr);
    X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
    unsigned char address[16];
    if (inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1)
        X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
    const bool ok = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return ok;
}

// The SHA-256 of the DER the PEM's base64 holds, decoded here without OpenSSL's PEM reader.
std::string DigestOfBase64(const std::string& pem)
{
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t start = pem.find(begin) + begin.size();
    std::string base64;
    for (std::size_t i = start; i < pem.find("-----END", start); ++i) {
        if (pem[i] != '\n' && pem[i] != '\r')
            base64 += pem[i];
    }
    std::vector<unsigned char> der(base64.size());
    int size = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                               static_cast<int>(base64.size()));
    size -= static_cast<int>(std::count(base64.end() - 2, base64.end(), '='));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(der.data(), static_cast<std::size_t>(size), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    char hex[4];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ":%02X", digest[i]);
        text += hex;
    }
    return text;
}

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

unsigned Mode(const fs::path& file)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// Sets the umask for one scope.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// A certificate made once by MakeSelfSigned and its fingerprint as `openssl x509 -noout
// -fingerprint -sha256` printed it.
const char* const kKnownCertificate = R"(-----BEGIN CERTIFICATE-----
MIIB0zCCAXigAwIBAgIUEFHl1sWoCVFqN/Jw74RllAC48KYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MB4XDTI2MTIyODIzMjAwMVoXDTI5MDQwMTIz
MjEwMVowFDESMBAGA1UEAwwJbG9jYWxob3N0MFkwEwYHKoZIzj0CAQYIKoZIzj0D
AQcDQgAECRLqwEprAy5vWrJsz9zjSdIfivQ952IDYlhvYMYZIZcJmI8NP4aDLcHm
z8runflUKeOqMNTgdaq8rtm7XHmjAaOBpzCBpDAPBgNVHRMBAf8EBTADAQH/MA4G
A1UdDwEB/wQEAwIChDATBgNVHSUEDDAKBggrBgEFBQcDATAdBgNVHQ4EFgQUT2cu
98p3sPdc2DTIYoa3yVYinaowHwYDVR0jBBgwFoAUT2cu98p3sPdc2DTIYoa3yVYi
naowLAYDVR0RBCUwI4IJbG9jYWxob3N0hwR/AAABhxAAAAAAAAAAAAAAAAAAAAAB
MAoGCCqGSM49BAMCA0kAMEYCIQDAERUEWA9eRCn4M+vSYW0dr92UEKkQNqwnOy6n
6zqLmgIhAMVkntOJhkN0sWChrv+yA7FqLpJKZXJYCoCf6b1ZNnK/
-----END CERTIFICATE-----
)";
const char* const kKnownFingerprint =
    "3C:28:B4:D1:DE:CB:66:E6:34:D7:A3:4E:24:F9:E3:01:6F:08:3A:99:BA:54:E6:79:C3:8C:F3:42:66:D5:21:A3";

} // namespace

TEST(CertificatesTest, CarriesEveryNameAndTheAuthorityExtensions)
{
    const SCertificatePair pair = Make({"localhost", "127.0.0.1", "::1", "files.example.org", "*.example.net"}, 30);
    Certificate certificate = Parse(pair.certificatePem);
    ASSERT_TRUE(certificate);

    EXPECT_EQ(CommonName(certificate.get()), "localhost");
    EXPECT_EQ(AlternativeNames(certificate.get()),
              (std::set<std::string>{"DNS:localhost", "IP:127.0.0.1", "IP:::1", "DNS:files.example.org",
                                     "DNS:*.example.net"}));
    // Its own issuer, signed by its own key, the key P-256 and the pair's.
    EXPECT_EQ(X509_check_issued(certificate.get(), certificate.get()), X509_V_OK);
    EVP_PKEY* publicKey = X509_get0_pubkey(certificate.get());
    ASSERT_NE(publicKey, nullptr);
    EXPECT_EQ(X509_verify(certificate.get(), publicKey), 1);
    EXPECT_TRUE(EVP_PKEY_is_a(publicKey, "EC"));
    char group[64] = {};
    EXPECT_EQ(EVP_PKEY_get_utf8_string_param(publicKey, "group", group, sizeof group, nullptr), 1);
    EXPECT_STREQ(group, "prime256v1");
    BIO* keyBio = BIO_new_mem_buf(pair.privateKeyPem.data(), static_cast<int>(pair.privateKeyPem.size()));
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    ASSERT_NE(privateKey, nullptr);
    EXPECT_EQ(X509_check_private_key(certificate.get(), privateKey), 1);
    EVP_PKEY_free(privateKey);
    EXPECT_NE(pair.privateKeyPem.find("-----BEGIN PRIVATE KEY-----"), std::string::npos);

    // An authority (critical), for signatures, certificates and servers, with its key's identifier.
    int critical = -1;
    auto* constraints =
        static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(certificate.get(), NID_basic_constraints, &critical, nullptr));
    ASSERT_NE(constraints, nullptr);
    EXPECT_TRUE(constraints->ca);
    EXPECT_EQ(critical, 1);
    BASIC_CONSTRAINTS_free(constraints);
    EXPECT_EQ(X509_get_key_usage(certificate.get()),
              static_cast<std::uint32_t>(KU_DIGITAL_SIGNATURE | KU_KEY_CERT_SIGN));
    EXPECT_EQ(X509_get_extension_flags(certificate.get()) & EXFLAG_XKUSAGE, static_cast<std::uint32_t>(EXFLAG_XKUSAGE));
    EXPECT_EQ(X509_get_extended_key_usage(certificate.get()), static_cast<std::uint32_t>(XKU_SSL_SERVER));
    EXPECT_NE(X509_get0_subject_key_id(certificate.get()), nullptr);
    EXPECT_EQ(X509_get_version(certificate.get()), X509_VERSION_3);

    // Valid from a minute ago for the days asked.
    const std::time_t now = std::time(nullptr);
    int days = 0;
    int seconds = 0;
    ASSERT_EQ(
        ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate.get()), X509_get0_notAfter(certificate.get())),
        1);
    EXPECT_EQ(days * 86400 + seconds, 30 * 86400 + 60);
    std::time_t minuteAgo = now - 60;
    EXPECT_LE(X509_cmp_time(X509_get0_notBefore(certificate.get()), &minuteAgo), 0);
    std::time_t hourAgo = now - 3600;
    EXPECT_GT(X509_cmp_time(X509_get0_notBefore(certificate.get()), &hourAgo), 0);
}

TEST(CertificatesTest, RepeatedNamesStandOnce)
{
    const SCertificatePair pair = Make({"localhost", "LOCALHOST", "127.0.0.1", "::1", "0:0::1", "127.0.0.1"});
    Certificate certificate = Parse(pair.certificatePem);
    ASSERT_TRUE(certificate);
    EXPECT_EQ(AlternativeNames(certificate.get()), (std::set<std::string>{"DNS:localhost", "IP:127.0.0.1", "IP:::1"}));
}

TEST(CertificatesTest, EachPairHasItsOwnKeyAndSerial)
{
    const SCertificatePair first = Make({"localhost"});
    const SCertificatePair second = Make({"localhost"});
    EXPECT_NE(first.privateKeyPem, second.privateKeyPem);
    Certificate a = Parse(first.certificatePem);
    Certificate b = Parse(second.certificatePem);
    ASSERT_TRUE(a && b);
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(a.get()), X509_get0_serialNumber(b.get())), 0);
    EXPECT_NE(kez::rpc::Fingerprint(first.certificatePem), kez::rpc::Fingerprint(second.certificatePem));
}

TEST(CertificatesTest, RefusesBadNamesAndValidities)
{
    struct SCase
    {
        std::vector<std::string> names;
        int days;
    };
    const std::vector<SCase> cases = {
        {{}, 825},
        {{""}, 825},
        {{"localhost", ""}, 825},
        {{"bad name"}, 825},
        {{"semi;colon.example"}, 825},
        {{"localhost", "DNS:other.example"}, 825},
        {{"localhost", "a,IP:10.0.0.1"}, 825},
        {{"a..b.example"}, 825},
        {{"-lead.example"}, 825},
        {{"trail-.example"}, 825},
        {{"dot.example."}, 825},
        {{"*"}, 825},
        {{"a.*.example"}, 825},
        {{"127.0.0.01"}, 825},
        {{"1.2.3"}, 825},
        {{"fe80::1%eth0"}, 825},
        {{std::string(64, 'a') + ".example"}, 825},
        {{std::string(60, 'a') + ".example"}, 825}, // too long for the common name
        {{"localhost"}, 0},
        {{"localhost"}, -1},
        {{"localhost"}, 40000},
    };
    for (const SCase& test : cases) {
        const std::string shown = (test.names.empty() ? "(none)" : test.names.back()) + " " + std::to_string(test.days);
        SCertificatePair pair;
        std::string problem;
        EXPECT_FALSE(kez::rpc::MakeSelfSigned(test.names, test.days, pair, problem)) << shown;
        EXPECT_FALSE(problem.empty()) << shown;
        EXPECT_TRUE(pair.certificatePem.empty() && pair.privateKeyPem.empty()) << shown;
    }
    // A long name that is not the first is fine.
    const SCertificatePair pair = Make({"localhost", std::string(60, 'a') + ".example"});
    EXPECT_FALSE(pair.certificatePem.empty());
}

TEST(CertificatesTest, VerifiesAsItsOwnAuthorityForItsNamesOnly)
{
    const SCertificatePair pair = Make({"localhost", "127.0.0.1", "::1", "host.example"});
    const SCertificatePair other = Make({"localhost", "127.0.0.1"});
    struct SCase
    {
        const SCertificatePair* trusted;
        std::string name;
        bool ok;
    };
    const std::vector<SCase> cases = {
        {&pair, "localhost", true},    {&pair, "127.0.0.1", true},         {&pair, "::1", true},
        {&pair, "host.example", true}, {&pair, "HOST.example", true},      {&pair, "other.example", false},
        {&pair, "10.0.0.1", false},    {&pair, "sub.host.example", false}, {&other, "localhost", false},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(VerifiesFor(test.trusted->certificatePem, pair.certificatePem, test.name), test.ok) << test.name;
}

TEST(CertificatesTest, GrpcTlsClientTrustsItAsRootForItsNames)
{
    const SCertificatePair pair = Make({"localhost", "127.0.0.1"});
    const SCertificatePair other = Make({"localhost", "127.0.0.1"});
    grpc::SslServerCredentialsOptions options;
    options.pem_key_cert_pairs.push_back({pair.privateKeyPem, pair.certificatePem});
    // The service's calls not implemented: a call that arrives answers UNIMPLEMENTED, so an
    // answer of that code shows that the handshake succeeded.
    kez::rpc::Engine::Service service;
    grpc::ServerBuilder builder;
    builder.RegisterService(&service);
    int port = 0;
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(options), &port);
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    ASSERT_TRUE(server);
    ASSERT_GT(port, 0);

    struct SCase
    {
        const SCertificatePair* trusted;
        std::string nameOverride;
        grpc::StatusCode code;
    };
    const std::vector<SCase> cases = {
        {&pair, "", grpc::StatusCode::UNIMPLEMENTED},
        {&pair, "localhost", grpc::StatusCode::UNIMPLEMENTED},
        {&pair, "elsewhere.example", grpc::StatusCode::UNAVAILABLE},
        {&other, "", grpc::StatusCode::UNAVAILABLE},
    };
    for (const SCase& test : cases) {
        grpc::SslCredentialsOptions credentials;
        credentials.pem_root_certs = test.trusted->certificatePem;
        grpc::ChannelArguments arguments;
        if (!test.nameOverride.empty())
            arguments.SetSslTargetNameOverride(test.nameOverride);
        auto channel = grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(credentials),
                                                 arguments);
        auto stub = kez::rpc::Engine::NewStub(channel);
        grpc::ClientContext context;
        // Only a bound against a hang: a failed handshake ends the call at once.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        kez::rpc::ListServersRequest request;
        kez::rpc::ListServersReply reply;
        EXPECT_EQ(stub->ListServers(&context, request, &reply).error_code(), test.code) << test.nameOverride;
    }
    server->Shutdown();
}

TEST(CertificatesTest, FingerprintIsTheDigestOfTheFirstCertificate)
{
    const SCertificatePair pair = Make({"localhost"});
    const std::string fingerprint = kez::rpc::Fingerprint(pair.certificatePem);
    EXPECT_TRUE(std::regex_match(fingerprint, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}"))) << fingerprint;
    EXPECT_EQ(fingerprint, kez::rpc::Fingerprint(pair.certificatePem));
    EXPECT_EQ(fingerprint, DigestOfBase64(pair.certificatePem));
    EXPECT_EQ(kez::rpc::Fingerprint(kKnownCertificate), kKnownFingerprint);

    // The first certificate counts, whatever stands before it; a text without one has none.
    const SCertificatePair other = Make({"localhost"});
    EXPECT_EQ(kez::rpc::Fingerprint(pair.privateKeyPem + "comment\n" + pair.certificatePem + other.certificatePem),
              fingerprint);
    for (const std::string& text : {std::string(), std::string("no certificate"), pair.privateKeyPem,
                                    std::string("-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n")})
        EXPECT_EQ(kez::rpc::Fingerprint(text), "") << text;
}

TEST(CertificatesTest, FingerprintHexIsThePinFormOfTheSameDigest)
{
    EXPECT_EQ(kez::rpc::FingerprintHex(kKnownCertificate),
              "3c28b4d1decb66e634d7a34e24f9e3016f083a99ba54e679c38cf34266d521a3");
    const SCertificatePair pair = Make({"localhost"});
    const std::string hex = kez::rpc::FingerprintHex(pair.certificatePem);
    EXPECT_TRUE(std::regex_match(hex, std::regex("[0-9a-f]{64}"))) << hex;
    std::string colonless;
    for (const char c : kez::rpc::Fingerprint(pair.certificatePem)) {
        if (c != ':')
            colonless += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(hex, colonless);
    EXPECT_EQ(kez::rpc::FingerprintHex(pair.privateKeyPem + pair.certificatePem), hex);
    for (const std::string& text : {std::string(), std::string("no certificate"), pair.privateKeyPem})
        EXPECT_EQ(kez::rpc::FingerprintHex(text), "") << text;
}

TEST(CertificatesTest, ReadsPemFilesAndRefusesOthers)
{
    const fs::path folder = TestEnvironment::MakeTempDir("pem");
    const SCertificatePair pair = Make({"localhost"});
    WriteText(folder / "good.pem", "a comment first\n" + pair.certificatePem);
    std::string pem;
    std::string problem;
    ASSERT_TRUE(kez::rpc::ReadPemFile(folder / "good.pem", pem, problem)) << problem;
    EXPECT_EQ(pem, "a comment first\n" + pair.certificatePem);

    WriteText(folder / "empty.pem", "");
    WriteText(folder / "text.pem", "just some text\n");
    WriteText(folder / "torn.pem", pair.certificatePem.substr(0, pair.certificatePem.size() / 2));
    WriteText(folder / "garbled.pem", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
    fs::create_directory(folder / "folder.pem");
    for (const char* name : {"missing.pem", "empty.pem", "text.pem", "torn.pem", "garbled.pem", "folder.pem"}) {
        std::string read = "untouched";
        problem.clear();
        EXPECT_FALSE(kez::rpc::ReadPemFile(folder / name, read, problem)) << name;
        EXPECT_NE(problem.find(name), std::string::npos) << problem;
        EXPECT_EQ(read, "untouched") << name;
    }
}

TEST(CertificatesTest, WritesTheKeyPrivateAndTheCertificateReadable)
{
    const SCertificatePair pair = Make({"localhost"});
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        const fs::path folder = TestEnvironment::MakeTempDir("pair");
        std::string problem;
        {
            ScopedUmask umask(mask);
            ASSERT_TRUE(kez::rpc::WritePair(pair, folder / "server.crt", folder / "server.key", problem)) << problem;
        }
        EXPECT_EQ(Mode(folder / "server.crt"), 0644u) << mask;
        EXPECT_EQ(Mode(folder / "server.key"), 0600u) << mask;
        EXPECT_EQ(ReadWhole(folder / "server.crt"), pair.certificatePem);
        EXPECT_EQ(ReadWhole(folder / "server.key"), pair.privateKeyPem);
    }
}

TEST(CertificatesTest, RefusesToOverwriteAndLeavesNothingWhenItFails)
{
    const SCertificatePair pair = Make({"localhost"});
    struct SCase
    {
        const char* what;
        std::vector<std::string> existing; // files there before, each holding "old"
        std::string certificate;
        std::string key;
    };
    const std::vector<SCase> cases = {
        {"certificate exists", {"server.crt"}, "server.crt", "server.key"},
        {"key exists", {"server.key"}, "server.crt", "server.key"},
        {"both exist", {"server.crt", "server.key"}, "server.crt", "server.key"},
        {"one file for both", {}, "same.pem", "same.pem"},
        {"one file spelt twice", {}, "same.pem", "./same.pem"},
        {"missing folder", {}, "none/server.crt", "server.key"},
    };
    for (const SCase& test : cases) {
        const fs::path folder = TestEnvironment::MakeTempDir("refuse");
        for (const std::string& name : test.existing)
            WriteText(folder / name, "old");
        std::string problem;
        EXPECT_FALSE(kez::rpc::WritePair(pair, folder / test.certificate, folder / test.key, problem)) << test.what;
        EXPECT_FALSE(problem.empty()) << test.what;
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) {
            left.insert(entry.path().filename().string());
            EXPECT_EQ(ReadWhole(entry.path()), "old") << test.what << ": " << entry.path();
        }
        EXPECT_EQ(left, std::set<std::string>(test.existing.begin(), test.existing.end())) << test.what;
    }
    // A link where the key would go is not followed.
    const fs::path folder = TestEnvironment::MakeTempDir("link");
    WriteText(folder / "target", "old");
    fs::create_symlink(folder / "target", folder / "server.key");
    std::string problem;
    EXPECT_FALSE(kez::rpc::WritePair(pair, folder / "server.crt", folder / "server.key", problem));
    EXPECT_EQ(ReadWhole(folder / "target"), "old");
    EXPECT_FALSE(fs::exists(folder / "server.crt"));
}
