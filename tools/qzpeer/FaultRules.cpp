#include "FaultRules.h"

#include <algorithm>
#include <charconv>

namespace kez::qzpeer {

namespace {

struct SReplyName
{
    const char* name;
    EFaultReply reply;
};

constexpr SReplyName kReplies[] = {
    {"error", EFaultReply::error}, {"empty", EFaultReply::empty},     {"wrongid", EFaultReply::wrongId},
    {"delay", EFaultReply::delay}, {"close", EFaultReply::close},     {"hang", EFaultReply::hang},
    {"split", EFaultReply::split}, {"garbage", EFaultReply::garbage},
};

bool ParseNumber(const std::string& text, unsigned& value)
{
    if (text.empty())
        return false;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return code == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

const char* FaultReplyName(EFaultReply reply)
{
    for (const SReplyName& entry : kReplies)
        if (entry.reply == reply)
            return entry.name;
    return "?";
}

const std::vector<std::string>& CFaultRules::Keywords()
{
    static const std::vector<std::string> keywords = {
        "MAIN VERSION", "ONAIR", "SWITCH_EXTERNAL", "SWITCH_EDIT", "DATABASE STATUS", "DATABASE CONNECT", "LOCATION",
        "GET",          "SAVE",  "CLOSE",
    };
    return keywords;
}

bool CFaultRules::Add(const std::string& text, std::string& problem)
{
    for (const std::string& part : Split(text, ',')) {
        if (part.empty())
            continue;
        if (!AddOne(part, problem))
            return false;
    }
    return true;
}

bool CFaultRules::AddOne(const std::string& text, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    if (text == "refuse") {
        m_refuse = true;
        return true;
    }
    unsigned number = 0;
    if (text.rfind("startdelay:", 0) == 0) {
        if (!ParseNumber(text.substr(11), number)) {
            problem = "startdelay needs milliseconds: " + text;
            return false;
        }
        m_startDelay = std::chrono::milliseconds(number);
        return true;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        problem = "not a fault rule: " + text;
        return false;
    }
    SFaultRule rule;
    rule.keyword = text.substr(0, equals);
    const auto& keywords = Keywords();
    if (std::find(keywords.begin(), keywords.end(), rule.keyword) == keywords.end()) {
        problem = "unknown command keyword: " + rule.keyword;
        return false;
    }
    const std::vector<std::string> fields = Split(text.substr(equals + 1), ':');
    const auto* const known = std::find_if(std::begin(kReplies), std::end(kReplies),
                                           [&](const SReplyName& entry) { return fields[0] == entry.name; });
    if (known == std::end(kReplies)) {
        problem = "unknown reply: " + fields[0];
        return false;
    }
    rule.reply = known->reply;
    std::size_t next = 1;
    if (rule.reply == EFaultReply::delay) {
        if (fields.size() < 2 || !ParseNumber(fields[1], number)) {
            problem = "delay needs milliseconds: " + text;
            return false;
        }
        rule.delay = std::chrono::milliseconds(number);
        next = 2;
    }
    if (fields.size() > next + 1 ||
        (fields.size() == next + 1 && (!ParseNumber(fields[next], rule.limit) || rule.limit == 0))) {
        problem = "bad count in: " + text;
        return false;
    }
    m_rules.push_back(rule);
    return true;
}

std::optional<SFaultRule> CFaultRules::Take(const std::string& keyword)
{
    std::lock_guard lock(m_mutex);
    for (SFaultRule& rule : m_rules) {
        if (rule.keyword != keyword || (rule.limit != 0 && rule.used >= rule.limit))
            continue;
        ++rule.used;
        return rule;
    }
    return std::nullopt;
}

} // namespace kez::qzpeer
