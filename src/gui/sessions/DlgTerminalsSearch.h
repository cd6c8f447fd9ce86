#pragma once

#include "base/platform/kezdbi/KezDbTerminalCommands.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The network side of the terminals window's search, without a window: the UDP broadcast,
// then the main-information exchange over TCP with each terminal that answered. Every answer
// is outside input: texts are cut at their first NUL and to 511 bytes, read only through the
// terminal protocol's interpreter, at most kMaxAnswers are taken per search and a sender
// counts once. The exchanges run side by side, each on a thread of its own, while the
// broadcast's answers are still awaited, so the whole search takes the receive time-out plus
// the slowest exchange (at most kConnectTimeoutMs + kRequestTimeoutMs + kReplyTimeoutMs).
class CDlgTerminalsSearch
{
public:
    static constexpr std::size_t kMaxAnswers = 256;
    static constexpr std::size_t kBufferSize = 512;
    static constexpr std::size_t kMaxText = kBufferSize - 1;
    static constexpr int kConnectTimeoutMs = 100;
    static constexpr int kRequestTimeoutMs = 1000;
    static constexpr int kReplyTimeoutMs = 1000;

    struct SFound
    {
        sockaddr_in address{}; // the sender of the answer, with the terminal's TCP port
        CKezDbTerminalCommands::SHostInfo terminal;
        CKezDbTerminalCommands::SMainInfos infos;
    };

    // Broadcasts the search for terminals on udpPort from a socket of its own, with localName
    // as this computer's name, and collects the terminals that answered and gave their main
    // information, once per terminal name and TCP port, in the order of their first answer.
    // A kez::net::ESearchResult.
    static int Run(std::uint16_t udpPort, unsigned timeoutMs, const std::string& localName, std::vector<SFound>& found);

    // The text of received bytes: up to the first NUL, at most kMaxText bytes.
    static std::string CutText(const char* data, std::size_t size);

    // One main-information exchange with the terminal at address (its TCP port set): the
    // request, then one reply within the time-outs above. False when any step fails or the
    // reply is no main information.
    static bool AskMainInfos(const sockaddr_in& address, CKezDbTerminalCommands::SMainInfos& infos);
};
