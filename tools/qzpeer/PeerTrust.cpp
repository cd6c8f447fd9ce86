#include "PeerTrust.h"

#include "base/platform/kezdbi/KezDbI.h"

#include <algorithm>

namespace kez::qzpeer {

namespace {

std::string UpperCased(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

bool AddTrust(const std::string& text, TrustTable& table, std::string& problem)
{
    const std::size_t equals = text.find('=');
    const std::string host = UpperCased(text.substr(0, std::min(equals, text.size())));
    KezOptions::SNamingServiceTrust trust;
    if (equals == std::string::npos || host.empty() ||
        !KezOptions::ParseNamingServiceTrust(text.substr(equals + 1), trust, problem)) {
        problem = "bad trust \"" + text + "\"" + (problem.empty() ? std::string() : ": " + problem);
        return false;
    }
    table[host] = trust;
    return true;
}

void InstallTrust(const TrustTable& table)
{
    CKezDbI::SetNamingServiceTrust([table](const std::string& host, std::string& pem, std::string& pinned,
                                           std::string& problem) {
        const auto found = table.find(UpperCased(host));
        return KezOptions::TrustCredentials(found != table.end() ? found->second : KezOptions::SNamingServiceTrust(),
                                            pem, pinned, problem);
    });
}

} // namespace kez::qzpeer
