#pragma once

#include <string>

// Receives what a CTCPConnection gets: each text, then the end of the connection. Both
// run on the connection's service thread.
class CTCPConnectionHandler
{
public:
    virtual ~CTCPConnectionHandler() = default;

    virtual void OnReceive(const std::string& text) = 0;
    virtual void OnConnectionClosed() {}
    // The owner lets go of the connection: from now on the handler tells it nothing.
    virtual void Unbind() {}
};
