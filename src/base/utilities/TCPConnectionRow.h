#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstdint>

// What the connection handlers need of the row that owns a connection. The row lives in
// the data layer above this library and implements this interface.
class ITCPConnectionRow
{
public:
    virtual ~ITCPConnectionRow() = default;

    // The connection ended: the row forgets it and shows the loss; true when handled.
    virtual bool ReactOnTCPConnectionClosed() = 0;
    // The command code of the last text a terminal sent.
    virtual void SetLastCommandFromTerminal(std::uint32_t command) = 0;
    // The command code of a report about to be posted to the owner window, which takes the
    // codes in the order of its reports.
    virtual void AddReportCommandFromTerminal(std::uint32_t /*command*/) {}
    // The row as the first parameter of the messages posted about it: the pointer the
    // owner window compares with its own rows.
    virtual WPARAM GetRowMessageParam() = 0;
};
