#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One server that a naming service lists: its name (UTF-8) and the port it answers on.
class CVDBServer
{
public:
    CVDBServer() = default;
    CVDBServer(std::string name, std::uint16_t port) : m_name(std::move(name)), m_port(port) {}

    const std::string& Name() const noexcept { return m_name; }
    std::uint16_t Port() const noexcept { return m_port; }

private:
    std::string m_name;
    std::uint16_t m_port = 0;
};
