/*
 * Ties peerkit's general rule set to the renderer's commands and replies. The constructor gives
 * the set the reply names and a test for known keywords; the set then reads and counts the rules.
 * Replies travel through it as plain numbers, which Take casts back to EFaultReply.
 */
#include "FaultRules.h"

#include <algorithm>

namespace kez::qzpeer {

namespace {

// A reply left out here is unknown to the rule set, even if FaultReplyName has a name for it.
constexpr EFaultReply kReplies[] = {
    EFaultReply::error, EFaultReply::empty, EFaultReply::wrongId, EFaultReply::delay,
    EFaultReply::close, EFaultReply::hang,  EFaultReply::split,   EFaultReply::garbage,
};

std::vector<peerkit::SFaultReplyName> ReplyNames()
{
    std::vector<peerkit::SFaultReplyName> names;
    // The last member is true for delay alone, the one reply whose rule carries milliseconds.
    for (const EFaultReply reply : kReplies)
        names.push_back({FaultReplyName(reply), static_cast<int>(reply), reply == EFaultReply::delay});
    return names;
}

} // namespace

const char* FaultReplyName(EFaultReply reply)
{
    switch (reply) {
    case EFaultReply::error:
        return "error";
    case EFaultReply::empty:
        return "empty";
    case EFaultReply::wrongId:
        return "wrongid";
    case EFaultReply::delay:
        return "delay";
    case EFaultReply::close:
        return "close";
    case EFaultReply::hang:
        return "hang";
    case EFaultReply::split:
        return "split";
    case EFaultReply::garbage:
        return "garbage";
    }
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

CFaultRules::CFaultRules()
    : m_rules(ReplyNames(), [](const std::string& keyword) {
          // The comparison is exact, capitals and inner spaces included.
          const auto& keywords = Keywords();
          return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
      })
{
}

std::optional<SFaultRule> CFaultRules::Take(const std::string& keyword)
{
    // Taking uses the rule up by one, so call this once per command.
    const std::optional<peerkit::SFaultRule> taken = m_rules.Take(keyword);
    if (!taken)
        return std::nullopt;
    SFaultRule rule;
    rule.keyword = taken->keyword;
    rule.reply = static_cast<EFaultReply>(taken->reply);
    rule.delay = taken->Delay();
    rule.limit = taken->limit;
    rule.used = taken->used;
    return rule;
}

} // namespace kez::qzpeer
