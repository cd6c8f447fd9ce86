#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/TCPConnectionHandlerDefaultForTCPConnectionContainedInRow.h"

#include <string>

// The handler of a terminal row's connection: keeps each text's command code in the row
// and posts the state reports to the owner window, with the row as first parameter and
// the record (heap, owned by the receiving window) as second.
class CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal
    : public CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow
{
public:
    void OnReceive(const std::string& text) override;

    // Registers both messages with their record as owned second parameter; the getters
    // register on first use too. Same ids on every call.
    static void RegisterMessages();
    // Carries a CKezDbTerminalCommands::SServerMainInfo*.
    static UINT GetServerMainInfoMessage();
    // Carries a CKezDbTerminalCommands::SNamingServiceMainInfo*.
    static UINT GetNamingServiceMainInfoMessage();
};
