#pragma once

// Fault rules of the peer programs, for tests. A text holds rules separated by ',':
//
//   KEYWORD=REPLY[:NUMBER][:N][~TEXT]
//                                REPLY from the program's table; NUMBER where its entry takes one;
//                                with ~TEXT only for subjects (a path, say) that contain TEXT
//   startdelay:MS                listen only after MS milliseconds
//   refuse                       end at once without listening
//
// KEYWORD is checked by the program. N limits the rule to the first N matches; without it the
// rule holds for every one. The first rule of a keyword that still applies wins.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kez::peerkit {

struct SFaultReplyName
{
    const char* name;
    int reply;
    bool takesNumber; // "delay:MS", "form:N"
};

struct SFaultRule
{
    std::string keyword;
    int reply = 0;
    unsigned number = 0;
    unsigned limit = 0; // 0: every match
    unsigned used = 0;
    std::string subject; // empty: any subject

    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(number); }
};

class CFaultRuleSet
{
public:
    CFaultRuleSet(std::vector<SFaultReplyName> replies, std::function<bool(const std::string&)> isKeyword);

    // One rule or a ',' separated list; false with the reason for a text that is none.
    bool Add(const std::string& text, std::string& problem);

    // The rule that applies to the next match of the keyword (with a subject the rule's TEXT
    // must occur in), counted as used.
    std::optional<SFaultRule> Take(const std::string& keyword, const std::string& subject = {});

    const char* ReplyName(int reply) const;
    std::chrono::milliseconds StartDelay() const { return m_startDelay; }
    bool Refuse() const { return m_refuse; }

private:
    bool AddOne(const std::string& text, std::string& problem);

    const std::vector<SFaultReplyName> m_replies;
    const std::function<bool(const std::string&)> m_isKeyword;
    std::mutex m_mutex;
    std::vector<SFaultRule> m_rules;
    std::chrono::milliseconds m_startDelay{0};
    bool m_refuse = false;
};

// A decimal number of at most 32 bits, nothing else.
bool ParseFaultNumber(const std::string& text, unsigned& value);

} // namespace kez::peerkit
