#pragma once

#include <cstdint>
#include <string>

// Records carried by the texts of the terminal protocol. Texts are UTF-8. The console and the
// terminal read them through CKezDbTerminalCommands, which names each one.
namespace KezDbTerminal {

// A party of the search: the console's name and the port it listens on for answers, or a
// terminal's name and the TCP port it takes commands on.
struct SHostInfo
{
    std::string m_host;
    std::uint16_t m_port = 0;

    bool operator==(const SHostInfo& other) const = default;
};

// The state of the server a terminal looks after.
struct SServerMainInfo
{
    std::string m_host;
    // As sent; the console uses the low 16 bits of a port above 65535.
    std::uint32_t m_port = 0;
    bool m_up = false;
    std::string m_name;

    bool operator==(const SServerMainInfo& other) const = default;
};

// The state of the naming service a terminal looks after.
struct SNamingServiceMainInfo
{
    std::string m_host;
    // As sent; the console uses the low 16 bits of a port above 65535.
    std::uint32_t m_port = 0;
    bool m_up = false;

    bool operator==(const SNamingServiceMainInfo& other) const = default;
};

// A terminal's answer to the main-information request: both services at once. The ports are
// the 16-bit ports the terminal row shows.
struct SMainInfos
{
    std::string m_namingServiceHost;
    std::uint16_t m_namingServicePort = 0;
    bool m_namingServiceUp = false;
    std::string m_serverHost;
    std::uint16_t m_serverPort = 0;
    bool m_serverUp = false;
    std::string m_serverName;

    bool operator==(const SMainInfos& other) const = default;
};

} // namespace KezDbTerminal
