#pragma once

// The agent's fault rules (AgentUsage gives the forms): keywords HANDSHAKE, UDP, OBJECT (each
// object a deploy task copies), a command code or * for any command.

#include "peerkit/FaultRuleSet.h"

namespace kez::qzagent {

enum EAgentFault
{
    eFaultClose,     // the connection closed without the answer
    eFaultSilence,   // nothing sent; the connection stays open
    eFaultSplit,     // the line in several writes
    eFaultTwice,     // the line twice in one write
    eFaultGarbage,   // bytes that are no line of the protocol
    eFaultUnknown,   // a line with a code nobody handles
    eFaultMalformed, // the answer's code with fields that do not read
    eFaultDelay,     // the answer, late; OBJECT: the copy of each object, late
    eFaultRefuse,    // HANDSHAKE: the reply refused whatever it holds
    eFaultForm,      // UDP: the search answer with this many fields
    eFaultOther,     // UDP: the answer from another port
    eFaultLate,      // UDP: as split, the second datagram this many milliseconds later
};

class CAgentFaults : public peerkit::CFaultRuleSet
{
public:
    CAgentFaults();
};

inline constexpr const char* kFaultHandshake = "HANDSHAKE";
inline constexpr const char* kFaultUdp = "UDP";
inline constexpr const char* kFaultObject = "OBJECT";
inline constexpr const char* kFaultAnyCommand = "*";

} // namespace kez::qzagent
