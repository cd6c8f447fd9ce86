/*
 * Makes self-signed server certificates with OpenSSL, reads and writes PEM files and computes
 * certificate fingerprints. MakeSelfSigned checks the names and the days, creates a P-256 key,
 * fills and signs the certificate and returns both as PEM text, which WritePair can store in two
 * new files. ReadPemFile loads a file holding at least one PEM block, and Fingerprint and
 * FingerprintHex share Digest. Functions that can fail with a message return false and set
 * problem, and they set their result just on success. No state is shared apart from OpenSSL's
 * error queue, which is emptied after failures.
 */
#include "base/platform/kezrpc/Certificates.h"

#include "base/platform/engine/core/FileDescriptor.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kez::rpc {

namespace {

using kez::engine::FileDescriptor;

// The free function is a template argument, so the deleter has no state and the smart pointers
// stay as small as raw ones. unique_ptr doesn't call it for null.
template <class T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* value) const { Free(value); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using Names = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, GENERAL_NAMES_free>>;
using Name = std::unique_ptr<GENERAL_NAME, Deleter<GENERAL_NAME, GENERAL_NAME_free>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using Integer = std::unique_ptr<ASN1_INTEGER, Deleter<ASN1_INTEGER, ASN1_INTEGER_free>>;

// The longest PEM file read: far above any certificate chain or key.
constexpr off_t kMaxPemBytes = off_t{16} << 20;
// The longest validity accepted, about a hundred years.
constexpr int kMaxDays = 36525;

// Never asks for a pass phrase: an encrypted PEM block is not read.
int NoPassword(char*, int, int, void*)
{
    // Without a callback OpenSSL's default one would ask on the terminal and block a server
    // process.
    return 0;
}

// The reason of OpenSSL's last error, the queue emptied.
std::string OpenSslReason(const char* what)
{
    std::string text = what;
    // Peeking takes the newest entry of the queue, and emptying the queue below keeps it out of
    // the message of a later failure.
    const unsigned long code = ERR_peek_last_error();
    if (code != 0) {
        std::array<char, 256> reason{};
        ERR_error_string_n(code, reason.data(), reason.size());
        text += ": ";
        text += reason.data();
    }
    ERR_clear_error();
    return text;
}

// Takes the error number as an argument, so the caller's errno is read before the string work here
// can change it.
std::string FileError(const char* what, const std::filesystem::path& file, int error)
{
    return std::string(what) + " \"" + file.string() + "\": " + std::strerror(error);
}

// The address bytes of an IPv4 or IPv6 address text; empty for anything else.
std::string AddressBytes(const std::string& name)
{
    std::array<unsigned char, 16> bytes{};
    if (::inet_pton(AF_INET, name.c_str(), bytes.data()) == 1)
        return std::string(reinterpret_cast<const char*>(bytes.data()), 4);
    if (::inet_pton(AF_INET6, name.c_str(), bytes.data()) == 1)
        return std::string(reinterpret_cast<const char*>(bytes.data()), 16);
    return {};
}

// Checks the name label by label, each 1 to 63 letters, digits or hyphens with no hyphen at either
// end. A trailing dot leaves an empty last label and is refused.
bool IsDnsName(const std::string& name)
{
    if (name.empty() || name.size() > 253)
        return false;
    std::size_t start = 0;
    std::string last;
    while (true) {
        const std::size_t dot = name.find('.', start);
        const std::string label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A star passes just as the whole first label with more after it: "*.example.org" is
        // accepted, while "*", "a.*.org" and "a*.org" are not.
        const bool wildcard = start == 0 && label == "*" && dot != std::string::npos;
        if (!wildcard) {
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
                return false;
            for (const char c : label) {
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                    return false;
            }
        }
        last = label;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // An all-digit last label would be a mistyped address, not a host.
    return !std::all_of(last.begin(), last.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 give where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Makes an extension from its text form and appends it. Issuer and subject in the context are the
// same certificate, as it signs itself. X509_add_ext stores a copy, so the extension made here is
// still freed on return.
bool AddExtension(X509* certificate, int nid, const char* value, std::string& problem)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Extension extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        problem = OpenSslReason("cannot add a certificate extension");
        return false;
    }
    return true;
}

// The subject alternative names: DNS names and IP addresses, each once.
bool AddAlternativeNames(X509* certificate, const std::vector<std::string>& names, std::string& problem)
{
    Names all(sk_GENERAL_NAME_new_null());
    if (!all) {
        problem = OpenSslReason("cannot make the certificate's names");
        return false;
    }
    std::vector<std::string> seen;
    for (const std::string& text : names) {
        const std::string address = AddressBytes(text);
        // The prefix keeps names and addresses apart. "Example.org" and "example.org" share the
        // key "Dexample.org", and "::1" and "0:0:0:0:0:0:0:1" share one key because their 16 bytes
        // are equal.
        const std::string key = address.empty() ? "D" + Lower(text) : "A" + address;
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        Name name(GENERAL_NAME_new());
        // A raw pointer without an owner until GENERAL_NAME_set0_value takes it, hence the
        // explicit free on the failure path, which accepts null.
        ASN1_STRING* value = address.empty() ? ASN1_IA5STRING_new() : ASN1_OCTET_STRING_new();
        const std::string& bytes = address.empty() ? text : address;
        if (!name || !value || ASN1_STRING_set(value, bytes.data(), static_cast<int>(bytes.size())) != 1) {
            ASN1_STRING_free(value);
            problem = OpenSslReason("cannot make the certificate's names");
            return false;
        }
        // From here the value belongs to name and is freed with it.
        GENERAL_NAME_set0_value(name.get(), address.empty() ? GEN_DNS : GEN_IPADD, value);
        if (sk_GENERAL_NAME_push(all.get(), name.get()) <= 0) {
            problem = OpenSslReason("cannot make the certificate's names");
            return false;
        }
        // The stack owns the name once the push has succeeded. Releasing earlier would leak it on
        // failure; not releasing would free it twice.
        name.release();
    }
    // The names are encoded into the certificate, so the stack remains owned here and is freed on
    // return.
    if (X509_add1_ext_i2d(certificate, NID_subject_alt_name, all.get(), 0, X509V3_ADD_DEFAULT) != 1) {
        problem = OpenSslReason("cannot add the certificate's names");
        return false;
    }
    return true;
}

bool ToPem(const Bio& bio, std::string& pem)
{
    char* data = nullptr;
    // Points into the BIO's own buffer, which goes with the BIO, so the text is copied out.
    const long size = BIO_get_mem_data(bio.get(), &data);
    if (size <= 0 || data == nullptr)
        return false;
    pem.assign(data, static_cast<std::size_t>(size));
    return true;
}

// Repeats the write until the whole text is out, since write may take just a part; an interrupted
// call is tried again. An empty text succeeds without a write.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool IsCertificateName(const std::string& name)
{
    return !AddressBytes(name).empty() || IsDnsName(name);
}

// The first name becomes the common name, and all of them go into the alternative names. The input
// is checked before any key is made, and pair stays untouched unless everything succeeded.
bool MakeSelfSigned(const std::vector<std::string>& names, int days, SCertificatePair& pair, std::string& problem)
{
    if (names.empty()) {
        problem = "a certificate needs at least one name";
        return false;
    }
    for (const std::string& name : names) {
        if (!IsCertificateName(name)) {
            problem = "\"" + name + "\" is neither a DNS name nor an IP address";
            return false;
        }
    }
    // The common name holds at most 64 characters.
    if (names.front().size() > 64) {
        problem = "the first name \"" + names.front() + "\" is too long for a common name (64 characters at most)";
        return false;
    }
    if (days < 1 || days > kMaxDays) {
        problem = "a certificate is valid for 1 to " + std::to_string(kMaxDays) + " days";
        return false;
    }

    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) {
        problem = OpenSslReason("cannot make the key");
        return false;
    }
    Certificate certificate(X509_new());
    // With 159 bits the number fits 20 bytes with the top bit clear, so its encoding needs no
    // extra sign byte and stays within the 20 bytes X.509 allows.
    Number serial(BN_new());
    // A positive serial of 159 random bits.
    if (!certificate || !serial || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        BN_rand(serial.get(), 159, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1) {
        problem = OpenSslReason("cannot make the certificate");
        return false;
    }
    Integer serialNumber(BN_to_ASN1_INTEGER(serial.get(), nullptr));
    // Points into the certificate: entries added to it change the certificate directly, and it
    // must not be freed here.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    const std::string& common = names.front();
    // Validity starts a minute in the past, so a peer whose clock is slightly behind doesn't see a
    // certificate from the future. The end counts from now: with days 30 the span is 30 days and
    // one minute. The issuer is copied from the subject, so the common name must be added before
    // it.
    if (!serialNumber || X509_set_serialNumber(certificate.get(), serialNumber.get()) != 1 ||
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60) == nullptr ||
        X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, nullptr) == nullptr ||
        X509_NAME_add_entry_by_NID(subject, NID_commonName, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(common.data()),
                                   static_cast<int>(common.size()), -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), subject) != 1 || X509_set_pubkey(certificate.get(), key.get()) != 1) {
        problem = OpenSslReason("cannot make the certificate");
        return false;
    }
    // The subject key identifier first: the authority key identifier is taken from it.
    if (!AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE", problem) ||
        !AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign", problem) ||
        !AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth", problem) ||
        !AddExtension(certificate.get(), NID_subject_key_identifier, "hash", problem) ||
        !AddExtension(certificate.get(), NID_authority_key_identifier, "keyid:always", problem) ||
        !AddAlternativeNames(certificate.get(), names, problem))
        return false;
    // Signing comes last, because the signature covers the names, dates, key and extensions set
    // above. The call returns the signature's length, so success is a positive number, not just 1.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
        problem = OpenSslReason("cannot sign the certificate");
        return false;
    }

    Bio certificateBio(BIO_new(BIO_s_mem()));
    Bio keyBio(BIO_new(BIO_s_mem()));
    // Collected in a local pair, so a failure halfway doesn't leave the caller a certificate
    // without its key. The key is written without a cipher, so its PEM is not encrypted.
    SCertificatePair made;
    if (!certificateBio || !keyBio || PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        !ToPem(certificateBio, made.certificatePem) || !ToPem(keyBio, made.privateKeyPem)) {
        problem = OpenSslReason("cannot write the certificate as PEM");
        // The key may already have been copied out when a step fails, so its bytes are wiped
        // before the string is freed.
        OPENSSL_cleanse(made.privateKeyPem.data(), made.privateKeyPem.size());
        return false;
    }
    pair = std::move(made);
    return true;
}

// Returns the file's whole text, not just the block it checks. One readable block of whatever type
// is enough, so a certificate chain or a key passes alike.
bool ReadPemFile(const std::filesystem::path& file, std::string& pem, std::string& problem)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        problem = FileError("cannot open", file, errno);
        return false;
    }
    struct stat info
    {
    };
    // Asks the open descriptor, not the path, so the check and the reads concern the same file
    // even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "\"" + file.string() + "\" is not a file";
        return false;
    }
    // Bounds the memory taken below and keeps the length within the int that BIO_new_mem_buf
    // takes: the limit is 16777216 bytes.
    if (info.st_size > kMaxPemBytes) {
        problem = "\"" + file.string() + "\" is too large for a PEM file";
        return false;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = FileError("cannot read", file, errno);
            // The text may hold part of a private key, so it is wiped on the failure paths after
            // reading began.
            OPENSSL_cleanse(text.data(), text.size());
            return false;
        }
        // The file became shorter since its size was taken; the resize below cuts off the zero
        // bytes never filled.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);

    // At least one whole block, its base64 decoded.
    Bio bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    // OpenSSL allocates the three parts, and they are freed whether or not a block was found. The
    // decoded data may be a key, so it is wiped as well.
    const bool block = bio && PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1;
    OPENSSL_free(name);
    OPENSSL_free(header);
    if (data != nullptr)
        OPENSSL_clear_free(data, static_cast<std::size_t>(length));
    // A failed parse leaves entries in the queue that would otherwise turn up in a later,
    // unrelated message.
    ERR_clear_error();
    if (!block) {
        problem = "\"" + file.string() + "\" holds no PEM block";
        OPENSSL_cleanse(text.data(), text.size());
        return false;
    }
    pem = std::move(text);
    return true;
}

namespace {

// The SHA-256 of the DER of the first certificate of a PEM text, each byte as two hex digits
// of the alphabet given, separated by separator when it is not '\0'; empty when none.
std::string Digest(const std::string& certificatePem, const char* hex, char separator)
{
    Bio bio(BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size())));
    Certificate certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, NoPassword, nullptr) : nullptr);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // Text that isn't a certificate gives an empty string, not an error message, so callers must
    // test for empty.
    if (!certificate || X509_digest(certificate.get(), EVP_sha256(), digest.data(), &size) != 1) {
        ERR_clear_error();
        return {};
    }
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        if (i > 0 && separator != '\0')
            text += separator;
        // High half of the byte first: 0xAF gives hex[10] and hex[15], "AF" with the upper-case
        // alphabet.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0f];
    }
    return text;
}

} // namespace

// The form for display: 32 bytes in upper case with colons between them, 95 characters such as
// "0A:FF:...".
std::string Fingerprint(const std::string& certificatePem)
{
    return Digest(certificatePem, "0123456789ABCDEF", ':');
}

// The same digest as 64 lower-case digits without separators, so the two forms can't be compared
// as text.
std::string FingerprintHex(const std::string& certificatePem)
{
    return Digest(certificatePem, "0123456789abcdef", '\0');
}

// Stores the pair in two new files and removes both again if a later step fails. The key is
// complete on disk before the certificate's text is written.
bool WritePair(const SCertificatePair& pair, const std::filesystem::path& certificate, const std::filesystem::path& key,
               std::string& problem)
{
    std::error_code error;
    // The first test finds one existing file reached by two paths, such as through a link. The
    // second covers files that don't exist yet, where "a/./x" and "a/x" become equal. The error
    // argument keeps a missing file from throwing.
    if (std::filesystem::equivalent(certificate, key, error) ||
        certificate.lexically_normal() == key.lexically_normal()) {
        problem = "the certificate and the key need two files";
        return false;
    }
    // Both created before either is written, so that neither is left alone; O_EXCL refuses an
    // existing file or link.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor keyFd(::open(key.c_str(), kFlags, 0600));
    if (keyFd.Get() < 0) {
        problem = FileError(errno == EEXIST ? "will not overwrite" : "cannot create", key, errno);
        return false;
    }
    FileDescriptor certificateFd(::open(certificate.c_str(), kFlags, 0600));
    if (certificateFd.Get() < 0) {
        problem = FileError(errno == EEXIST ? "will not overwrite" : "cannot create", certificate, errno);
        ::unlink(key.c_str());
        return false;
    }
    // Used once both files were created by this call, so it never removes a file that was there
    // before. The message is built before the unlinks, as they may change errno.
    const auto fail = [&](const char* what, const std::filesystem::path& file) {
        problem = FileError(what, file, errno);
        ::unlink(key.c_str());
        ::unlink(certificate.c_str());
        return false;
    };
    // The key stays 0600 whatever the umask; the certificate is made readable once created.
    if (::fchmod(keyFd.Get(), 0600) != 0)
        return fail("cannot set the mode of", key);
    // fsync and close can report write errors that write didn't, so both results count. Release
    // gives up the descriptor first, so it isn't closed a second time on return.
    if (!WriteAll(keyFd.Get(), pair.privateKeyPem) || ::fsync(keyFd.Get()) != 0 || ::close(keyFd.Release()) != 0)
        return fail("cannot write", key);
    if (::fchmod(certificateFd.Get(), 0644) != 0)
        return fail("cannot set the mode of", certificate);
    if (!WriteAll(certificateFd.Get(), pair.certificatePem) || ::fsync(certificateFd.Get()) != 0 ||
        ::close(certificateFd.Release()) != 0)
        return fail("cannot write", certificate);
    return true;
}

} // namespace kez::rpc
