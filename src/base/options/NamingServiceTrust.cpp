#include "base/options/NamingServiceTrust.h"

#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"

#include <fstream>
#include <iterator>

namespace KezOptions {

namespace {
// A certificate file is small; anything larger is not one.
constexpr std::streamsize kMaxPemBytes = 1024 * 1024;
} // namespace

std::wstring NamingServiceTrustKey(const std::string& host)
{
    std::string upper = host;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return GetRegistryRootKeyPath() + L"\\NamingServices\\" + kez::utils::FromUtf8(upper);
}

bool ReadNamingServiceTrust(const std::string& host, std::string& pem, std::string& problem)
{
    pem.clear();
    CRegistryUtilityCU key(NamingServiceTrustKey(host));
    const std::wstring file = key.GetString(L"CAFile", L"", false, false, false);
    if (file.empty())
        return true;
    const std::string path = kez::utils::ToUtf8(file);
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        problem = "the certificate file \"" + path + "\" cannot be read";
        return false;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(kMaxPemBytes) + 1);
    stream.read(text.data(), kMaxPemBytes + 1);
    text.resize(static_cast<std::size_t>(stream.gcount()));
    if (text.size() > static_cast<std::size_t>(kMaxPemBytes) ||
        text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        problem = "the file \"" + path + "\" holds no certificate";
        return false;
    }
    pem = std::move(text);
    return true;
}

} // namespace KezOptions
