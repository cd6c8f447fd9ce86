/*
 * Supplies the agent's fault names and its test for keywords to the shared rule set, which is
 * given both at construction.
 */
#include "AgentFaults.h"

#include <algorithm>
#include <cctype>

namespace kez::qzagent {

namespace {

bool IsKeyword(const std::string& keyword)
{
    if (keyword == kFaultHandshake || keyword == kFaultUdp || keyword == kFaultObject || keyword == kFaultAnyCommand)
        return true;
    // One to five digits pass as a command code, so "600" does and "123456" does not; whether such
    // a command exists is not checked. The cast is needed because isdigit is undefined for
    // negative char values.
    return !keyword.empty() && keyword.size() <= 5 && std::all_of(keyword.begin(), keyword.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

} // namespace

// The last value of an entry says whether the fault takes a number, as in "delay:MS",
// "form:FIELDS" and "late:MS". A new fault needs its enumerator and an entry here.
CAgentFaults::CAgentFaults()
    : peerkit::CFaultRuleSet(
          {
              {"close", eFaultClose, false},
              {"silence", eFaultSilence, false},
              {"split", eFaultSplit, false},
              {"twice", eFaultTwice, false},
              {"garbage", eFaultGarbage, false},
              {"unknown", eFaultUnknown, false},
              {"malformed", eFaultMalformed, false},
              {"delay", eFaultDelay, true},
              {"refuse", eFaultRefuse, false},
              {"form", eFaultForm, true},
              {"other", eFaultOther, false},
              {"late", eFaultLate, true},
          },
          IsKeyword)
{
}

} // namespace kez::qzagent
