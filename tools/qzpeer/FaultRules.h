#pragma once

// Fault rules of the stand-in renderer, for tests. A rule is
//
//   KEYWORD=REPLY[:N]        REPLY one of error, empty, wrongid, close, hang, split, garbage
//   KEYWORD=delay:MS[:N]     the reply MS milliseconds late
//   startdelay:MS            listen only after MS milliseconds
//   refuse                   end at once without listening
//
// KEYWORD names a command: MAIN VERSION, ONAIR, SWITCH_EXTERNAL, SWITCH_EDIT, DATABASE STATUS,
// DATABASE CONNECT, LOCATION (the "*LOCATION_PATH GET" query), GET, SAVE, CLOSE. N limits the
// rule to the first N commands it matches; without it the rule holds for every one. Several
// rules go into one text separated by ',' (QZPEER_RENDERER_FAULTS); the first rule of a keyword
// that still applies wins. Only delay and split carry the command out; the other replies leave
// the state as it was.

#include "peerkit/FaultRuleSet.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kez::qzpeer {

enum class EFaultReply
{
    error,   // "<id> ERROR <fault>"
    empty,   // just the NUL
    wrongId, // the reply with the id 2
    delay,   // the reply, late
    close,   // the connection closed without a reply
    hang,    // no reply; the connection stays open
    split,   // the reply in several TCP writes
    garbage, // bytes that are no reply
};

struct SFaultRule
{
    std::string keyword;
    EFaultReply reply = EFaultReply::error;
    std::chrono::milliseconds delay{0};
    unsigned limit = 0; // 0: every match
    unsigned used = 0;
};

const char* FaultReplyName(EFaultReply reply);

class CFaultRules
{
public:
    CFaultRules();

    // One rule or a ',' separated list; false with the reason for a text that is none.
    bool Add(const std::string& text, std::string& problem) { return m_rules.Add(text, problem); }

    // The rule that applies to the next command of the keyword, counted as used.
    std::optional<SFaultRule> Take(const std::string& keyword);

    std::chrono::milliseconds StartDelay() const { return m_rules.StartDelay(); }
    bool Refuse() const { return m_rules.Refuse(); }

    static const std::vector<std::string>& Keywords();

private:
    peerkit::CFaultRuleSet m_rules;
};

} // namespace kez::qzpeer
