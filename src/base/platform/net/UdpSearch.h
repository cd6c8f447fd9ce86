#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The console's searches on the local network: one text broadcast on a UDP port, then the
// answers that come back to the sending socket within a time-out. Every search of the console
// (naming services, terminals, deploy agents) goes through Search, so that one seam decides
// where they are sent.
namespace kez::net {

// The addresses (with port) a search on port is sent to.
using BroadcastTargets = std::function<std::vector<sockaddr_in>(std::uint16_t port)>;

// Installs the targets of every search; an empty one puts the default back. Tests install one
// that sends to 127.0.0.1. Answers the targets installed before.
BroadcastTargets SetBroadcastTargets(BroadcastTargets targets);
// The installed targets of a search on port.
std::vector<sockaddr_in> GetBroadcastTargets(std::uint16_t port);
// The default: the broadcast address of each IPv4 interface that is up and broadcasts, once
// each; 127.255.255.255 when there is none.
std::vector<sockaddr_in> InterfaceBroadcastTargets(std::uint16_t port);

enum ESearchResult : int
{
    eSearchOk = 0,
    eSearchNoSocket = 1, // no socket could be opened
    eSearchNotSent = 2,  // the text reached no target
};

// Opens a UDP socket on a free port of every address (broadcasts allowed), sends the text
// makeText gives for that port, with its NUL, to every target of port, and hands each
// datagram that arrives until timeoutMs passes to onDatagram with its sender. When the text
// reaches no target, the sending is tried again, with the targets read anew, up to
// sendAttempts times in all; only then is the search eSearchNotSent. A datagram
// longer than maxDatagram bytes is dropped. The time is read from kez::win::CurrentClock()
// when the search starts and before each datagram it waits for; the waits themselves keep
// to the real clock.
int Search(std::uint16_t port, const std::function<std::string(std::uint16_t localPort)>& makeText, unsigned timeoutMs,
           std::size_t maxDatagram,
           const std::function<void(const std::string& datagram, const sockaddr_in& sender)>& onDatagram,
           unsigned sendAttempts = 1);

// A host name as clients reach it: labels of ASCII letters, digits and '-' (not first or
// last), at most 63 bytes each, joined by single dots, 253 bytes at most; a dotted IPv4
// address is one too.
bool IsHostName(std::string_view name) noexcept;

// This computer's name, empty when it has none.
std::string LocalHostName();

// The IPv4 address (in host order, such as INADDR_LOOPBACK) with the port.
sockaddr_in Ipv4Address(std::uint32_t hostOrder, std::uint16_t port);

// "ADDR:PORT" of an IPv4 address.
std::string ToText(const sockaddr_in& address);

} // namespace kez::net
