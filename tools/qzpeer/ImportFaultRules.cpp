#include "ImportFaultRules.h"

#include <algorithm>

namespace kez::qzpeer {

namespace {

constexpr EImportFault kFaults[] = {
    EImportFault::old,     EImportFault::code,  EImportFault::fail,  EImportFault::garbage,
    EImportFault::wrongId, EImportFault::empty, EImportFault::close, EImportFault::hang,
    EImportFault::split,   EImportFault::delay, EImportFault::crash,
};

std::vector<peerkit::SFaultReplyName> ReplyNames()
{
    std::vector<peerkit::SFaultReplyName> names;
    for (const EImportFault reply : kFaults)
        names.push_back({ImportFaultName(reply), static_cast<int>(reply),
                         reply == EImportFault::code || reply == EImportFault::fail || reply == EImportFault::delay});
    return names;
}

bool IsKeyword(const std::string& keyword)
{
    const auto& keywords = CImportFaultRules::Keywords();
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

} // namespace

const char* ImportFaultName(EImportFault reply)
{
    switch (reply) {
    case EImportFault::old:
        return "old";
    case EImportFault::code:
        return "code";
    case EImportFault::fail:
        return "fail";
    case EImportFault::garbage:
        return "garbage";
    case EImportFault::wrongId:
        return "wrongid";
    case EImportFault::empty:
        return "empty";
    case EImportFault::close:
        return "close";
    case EImportFault::hang:
        return "hang";
    case EImportFault::split:
        return "split";
    case EImportFault::delay:
        return "delay";
    case EImportFault::crash:
        return "crash";
    }
    return "?";
}

const std::vector<std::string>& CImportFaultRules::Keywords()
{
    static const std::vector<std::string> keywords = {"VERSION", "INIT",   "CONNECT",    "DB_PATH",
                                                      "ANALYZE", "IMPORT", "DISCONNECT", "EXIT"};
    return keywords;
}

CImportFaultRules::CImportFaultRules(std::uint16_t port) : m_port(port), m_rules(ReplyNames(), IsKeyword) {}

bool CImportFaultRules::Add(const std::string& text, std::string& problem)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string rule = text.substr(start, end - start);
        start = end + 1;
        if (rule.empty())
            continue;
        bool here = true;
        if (const std::size_t at = rule.rfind('@'); at != std::string::npos) {
            unsigned port = 0;
            if (!peerkit::ParseFaultNumber(rule.substr(at + 1), port) || port == 0 || port > 0xFFFF) {
                problem = "bad port in: " + rule;
                return false;
            }
            here = port == m_port;
            rule.erase(at);
        }
        if (rule == "nosemaphore") {
            m_noSemaphore = m_noSemaphore || here;
            continue;
        }
        if (here) {
            if (!m_rules.Add(rule, problem))
                return false;
        } else {
            // Checked all the same, so that a mistake shows on every engine.
            peerkit::CFaultRuleSet check(ReplyNames(), IsKeyword);
            if (!check.Add(rule, problem))
                return false;
        }
    }
    return true;
}

std::optional<SImportFault> CImportFaultRules::Take(const std::string& keyword, const std::string& subject)
{
    const std::optional<peerkit::SFaultRule> taken = m_rules.Take(keyword, subject);
    if (!taken)
        return std::nullopt;
    return SImportFault{taken->keyword, static_cast<EImportFault>(taken->reply), taken->number};
}

} // namespace kez::qzpeer
