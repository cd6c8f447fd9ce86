/*
 * Turns fault texts into stored rules and hands them out match by match. Add cuts a text at commas
 * and AddOne files each part as a start delay, the refuse flag or a keyword rule. Take searches
 * the keyword rules in the order they were added and counts the use on the stored one, under the
 * same mutex AddOne holds.
 */
#include "peerkit/FaultRuleSet.h"

#include <algorithm>
#include <charconv>

namespace kez::peerkit {

namespace {

// Keeps empty parts, so the result has at least one entry and AddOne can read fields[0] even for
// an empty reply.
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

bool ParseFaultNumber(const std::string& text, unsigned& value)
{
    if (text.empty())
        return false;
    // Signs, blanks and overflow fail here; the end check refuses trailing text, as in "5s".
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return code == std::errc() && end == text.data() + text.size();
}

CFaultRuleSet::CFaultRuleSet(std::vector<SFaultReplyName> replies, std::function<bool(const std::string&)> isKeyword)
    : m_replies(std::move(replies)), m_isKeyword(std::move(isKeyword))
{
}

const char* CFaultRuleSet::ReplyName(int reply) const
{
    for (const SFaultReplyName& entry : m_replies)
        if (entry.reply == reply)
            return entry.name;
    return "?";
}

bool CFaultRuleSet::Add(const std::string& text, std::string& problem)
{
    for (const std::string& part : Split(text, ',')) {
        if (part.empty())
            continue;
        // Parts before a bad one stay in force, as each is stored once parsed.
        if (!AddOne(part, problem))
            return false;
    }
    return true;
}

bool CFaultRuleSet::AddOne(const std::string& text, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    if (text == "refuse") {
        m_refuse = true;
        return true;
    }
    unsigned number = 0;
    if (text.rfind("startdelay:", 0) == 0) {
        if (!ParseFaultNumber(text.substr(11), number)) {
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
    if (!m_isKeyword(rule.keyword)) {
        problem = "unknown command keyword: " + rule.keyword;
        return false;
    }
    std::string reply = text.substr(equals + 1);
    // Cut off before the split at ':', so TEXT may itself contain ':'.
    if (const std::size_t tilde = reply.find('~'); tilde != std::string::npos) {
        rule.subject = reply.substr(tilde + 1);
        reply.erase(tilde);
        if (rule.subject.empty()) {
            problem = "empty text after '~' in: " + text;
            return false;
        }
    }
    const std::vector<std::string> fields = Split(reply, ':');
    const auto known = std::find_if(m_replies.begin(), m_replies.end(),
                                    [&](const SFaultReplyName& entry) { return fields[0] == entry.name; });
    if (known == m_replies.end()) {
        problem = "unknown reply: " + fields[0];
        return false;
    }
    rule.reply = known->reply;
    // Index of the optional count. If "delay" takes a number, "delay:500:2" gives number 500, next
    // 2 and limit 2. A written count of 0 is refused, because 0 means no limit.
    std::size_t next = 1;
    if (known->takesNumber) {
        if (fields.size() < 2 || !ParseFaultNumber(fields[1], rule.number)) {
            problem = std::string(known->name) + " needs a number: " + text;
            return false;
        }
        next = 2;
    }
    if (fields.size() > next + 1 ||
        (fields.size() == next + 1 && (!ParseFaultNumber(fields[next], rule.limit) || rule.limit == 0))) {
        problem = "bad count in: " + text;
        return false;
    }
    m_rules.push_back(rule);
    return true;
}

std::optional<SFaultRule> CFaultRuleSet::Take(const std::string& keyword, const std::string& subject)
{
    std::lock_guard lock(m_mutex);
    // A used-up rule is passed over, so with limit 2 the third match falls to a later fitting
    // rule, if there is one.
    for (SFaultRule& rule : m_rules) {
        if (rule.keyword != keyword || (rule.limit != 0 && rule.used >= rule.limit) ||
            (!rule.subject.empty() && subject.find(rule.subject) == std::string::npos))
            continue;
        ++rule.used;
        // A copy, so it stays valid after the lock is released and m_rules grows.
        return rule;
    }
    return std::nullopt;
}

} // namespace kez::peerkit
