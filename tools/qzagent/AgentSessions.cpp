#include "AgentSessions.h"

#include "base/options/NamingServiceTrust.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/TextConversion.h"

#include <unistd.h>

namespace kez::qzagent {

namespace {

constexpr const char* kLocal = "LOCALHOST";

std::string LocalHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return NamingServiceKey(name);
}

} // namespace

std::string NamingServiceOf(const std::wstring& namingService)
{
    const std::string key = NamingServiceKey(kez::utils::ToUtf8(namingService));
    if (key == kLocal || key == "127.0.0.1" || (!key.empty() && key == LocalHostName()))
        return kLocal;
    return key;
}

bool SameNamingService(const std::wstring& a, const std::wstring& b)
{
    return NamingServiceOf(a) == NamingServiceOf(b);
}

std::unique_ptr<CKezDbI> OpenAgentSession(const CCredentials& credentials, const std::wstring& server,
                                          const std::wstring& namingService, std::uint32_t port, std::string& problem)
{
    const std::string name = kez::utils::ToUtf8(server);
    const std::string host = NamingServiceOf(namingService);
    std::optional<SServerCredentials> login = credentials.Find(host, name);
    if (!login && host == kLocal)
        for (const std::string& alias : {std::string("127.0.0.1"), LocalHostName()})
            if (!alias.empty() && (login = credentials.Find(alias, name)))
                break;
    if (!login) {
        problem = "no credentials for " + name + " of " + host;
        return nullptr;
    }
    if (port == 0 || port > 0xFFFF)
        port = kez::engine::NamingService::kDefaultPort;
    auto session = std::make_unique<CKezDbI>();
    session->SetAppInfo("qzagent", DBVERSION{}, "deploy agent");
    if (!session->OpenServerAny(name.c_str(), host.c_str(), static_cast<std::uint16_t>(port))) {
        problem = "cannot open " + name + " of " + host + ": " + session->GetLastErrorStr();
        return nullptr;
    }
    if (!session->Login(login->user.c_str(), login->password.c_str())) {
        problem =
            "the login of " + login->user + " on " + name + " of " + host + " failed: " + session->GetLastErrorStr();
        return nullptr;
    }
    return session;
}

void InstallAgentTrust(const CCredentials& credentials)
{
    CKezDbI::SetNamingServiceTrust([&credentials](const std::string& host, std::string& pem, std::string& pinned,
                                                  std::string& problem) {
        const std::optional<KezOptions::SNamingServiceTrust> trust = credentials.Trust(host);
        return KezOptions::TrustCredentials(trust ? *trust : KezOptions::SNamingServiceTrust(), pem, pinned, problem);
    });
}

} // namespace kez::qzagent
