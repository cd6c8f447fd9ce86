#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kez::qzserver {

// The settings of `qzserver terminal`, read from a file of "key = value" lines ('#' starts a
// comment line). The file must be a regular file of this user with mode 0600, since it names
// the service's key.
//
//   root = DIR                 the naming root whose services the terminal reports and starts
//   server = NAME              the server of the root the terminal reports
//   host = NAME                the host name the consoles reach both services by
//                              (default this computer's name)
//   listen = ADDR:PORT         an IPv4 address the terminal takes commands on; repeats; the
//                              first one's port is announced (port 0 takes a free one), and
//                              a search is answered from a listen address of that port
//   serve.listen = ADDR:PORT   the address serve listens on (see serve --listen)
//   serve.cert = FILE          serve's certificate, serve.key = FILE its private key
//   serve.config = FILE        optional: serve's own configuration (serve --config)
//   start.timeout = MS         how long a start waits for serve to be ready (default 20000)
struct STerminalConfig
{
    std::string root; // absolute
    std::string server;
    std::string host;
    std::vector<std::string> listen;
    std::string serveListen;
    std::string serveCert;
    std::string serveKey;
    std::string serveConfig;
    unsigned startTimeoutMs = 20000;
};

// Reads path into config; false with a message that names the file and the line.
bool ReadTerminalConfig(const std::string& path, STerminalConfig& config, std::string& problem);

// "ADDR:PORT" of a dotted IPv4 address; port 0 when allowZeroPort.
bool ParseIpv4ListenAddress(const std::string& text, std::uint32_t& addressNetworkOrder, std::uint16_t& port,
                            bool allowZeroPort = true);

} // namespace kez::qzserver
