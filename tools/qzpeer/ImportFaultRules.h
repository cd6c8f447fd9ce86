#pragma once

// Fault rules of the stand-in import engine, for tests. Rules are separated by ',' (option
// --fault, environment QZPEER_IMPORT_FAULTS):
//
//   KEYWORD=REPLY[:N][~TEXT][@PORT]
//   KEYWORD=code:NUMBER[:N][~TEXT][@PORT]   "<id> NUMBER" (CONNECT=code:508 refuses the log-in)
//   KEYWORD=fail:NUMBER[:N][~TEXT][@PORT]   "<id> -NUMBER" (ANALYZE=fail:12 gives the count -12;
//                                           IMPORT=fail:26 adds the detail "fault")
//   KEYWORD=delay:MS[:N][~TEXT][@PORT]      the usual answer MS milliseconds late
//   startdelay:MS[@PORT]                    the semaphore released at once, but listening only
//                                           after MS milliseconds: connects are refused meanwhile
//   nosemaphore[@PORT]                      listening, but the semaphore never released
//   refuse[@PORT]                           end at once, neither listening nor releasing
//
// KEYWORD: VERSION, INIT, CONNECT, DB_PATH, ANALYZE, IMPORT, DISCONNECT, EXIT. REPLY:
//   old      VERSION answers a version below the console's minimum (elsewhere the usual answer)
//   garbage  bytes that are no answer
//   wrongid  the usual answer under the id 9
//   empty    just the NUL
//   close    the connection closed without an answer
//   hang     no answer; the connection stays open and everything sent on it is ignored
//   split    the usual answer in several TCP writes
//   crash    the process aborts while handling the command
// N limits a rule to its first N matches. ~TEXT limits it to commands whose path (ANALYZE,
// IMPORT, INIT) or text (the others) contains TEXT. @PORT limits it to the engine started on
// that port (the port given on its command line). The first rule of a keyword that still
// applies wins. Only delay and split carry the command out.

#include "peerkit/FaultRuleSet.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kez::qzpeer {

enum class EImportFault
{
    old,
    code,
    fail,
    garbage,
    wrongId,
    empty,
    close,
    hang,
    split,
    delay,
    crash,
};

struct SImportFault
{
    std::string keyword;
    EImportFault reply = EImportFault::garbage;
    unsigned number = 0; // code and fail: the code; delay: milliseconds
};

const char* ImportFaultName(EImportFault reply);

class CImportFaultRules
{
public:
    // port: the engine's port, for the rules limited to one.
    explicit CImportFaultRules(std::uint16_t port);

    // One rule or a ',' separated list; false with the reason for a text that is none.
    bool Add(const std::string& text, std::string& problem);

    // The rule that applies to the next command of the keyword with this subject.
    std::optional<SImportFault> Take(const std::string& keyword, const std::string& subject);

    std::chrono::milliseconds StartDelay() const { return m_rules.StartDelay(); }
    bool Refuse() const { return m_rules.Refuse(); }
    bool NoSemaphore() const { return m_noSemaphore; }

    static const std::vector<std::string>& Keywords();

private:
    const std::uint16_t m_port;
    peerkit::CFaultRuleSet m_rules;
    bool m_noSemaphore = false;
};

} // namespace kez::qzpeer
