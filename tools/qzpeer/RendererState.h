#pragma once

// The stand-in renderer's state and its answers to the command texts (id, a blank, then the
// command; the reply starts with the same id):
//
//   MAIN VERSION                          "<id> <version>"
//   ONAIR REGISTER                        "<id> OK"; registered
//   SWITCH_EXTERNAL HIDDEN                "<id> OK"; external mode, hidden
//   SWITCH_EDIT HIDDEN                    "<id> OK"; edit mode, hidden
//   DATABASE STATUS                       "<id> CONNECTED <user> <server> <HOST> <port>" or
//                                         "<id> DISCONNECTED"
//   DATABASE CONNECT user[:pw] srv host port
//                                         logs in through the client library; the password as
//                                         given, else its unscrambled form; "<id> OK" or
//                                         "<id> ERROR <reason>" (the earlier connection stays)
//   <UUID>*LOCATION_PATH GET              "<id> <POOL>*<path>"; "<id> " for a type without a pool
//   <UUID> GET                            "<id> ERROR <invalid location <POOL>*<path>>"
//   <POOL> SAVE <UUID>                    rewrites the object's content unchanged with the
//                                         version tag "kez" and the stand-in's version
//   <POOL> CLOSE <UUID>                   "<id> OK"
//
// Everything else, and every refusal, is "<id> ERROR <...>". Thread-safe.

#include "base/platform/kezdbi/KezDbI.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace kez::qzpeer {

class CRendererState
{
public:
    CRendererState() = default;
    ~CRendererState();
    CRendererState(const CRendererState&) = delete;
    CRendererState& operator=(const CRendererState&) = delete;

    // The reply text, without its NUL.
    std::string Answer(const std::string& command);

    // Which fault keyword a command falls under (FaultRules.h); empty for none.
    static std::string Keyword(const std::string& command);
    // The id at the start of a command: its first word when that is a number, else "0".
    static std::string CommandId(const std::string& command);
    // The command with the password of DATABASE CONNECT replaced by "***".
    static std::string Redacted(const std::string& command);
    // The pool word of an object type; empty for a type that has none.
    static std::string PoolOfType(std::uint16_t type);

private:
    std::string Connect(const std::string& login, const std::string& server, const std::string& host,
                        const std::string& port);
    std::string Status() const;
    std::string Location(const std::string& uuidText, bool asLocation);
    std::string Save(const std::string& pool, const std::string& uuidText);
    bool Connected() const;

    mutable std::mutex m_mutex;
    bool m_registered = false;
    bool m_external = false;
    bool m_hidden = false;
    std::unique_ptr<CKezDbI> m_db;
    std::string m_user;
    std::string m_server;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::set<std::string> m_open;
};

} // namespace kez::qzpeer
