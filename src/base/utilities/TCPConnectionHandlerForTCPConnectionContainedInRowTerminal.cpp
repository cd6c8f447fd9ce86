#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"

#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/win/Messages.h"

#include <cstdint>
#include <memory>

namespace {

using SServerMainInfo = CKezDbTerminalCommands::SServerMainInfo;
using SNamingServiceMainInfo = CKezDbTerminalCommands::SNamingServiceMainInfo;

// The record is handed over only when the post was accepted; otherwise it is ours to delete.
template <class Record> void PostRecord(HWND hwnd, UINT message, WPARAM row, std::unique_ptr<Record> record)
{
    if (PostMessageW(hwnd, message, row, reinterpret_cast<LPARAM>(record.get())) != FALSE)
        record.release();
}

} // namespace

void CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal::OnReceive(const std::string& text)
{
    WithBoundRow([&text](ITCPConnectionRow& row, HWND hwnd) {
        std::uint32_t command = 0;
        std::string rest;
        if (!CKezDbTerminalCommandInterpreter::GetCommandFromTerminal(text, command, rest))
            command = 0;
        row.SetLastCommandFromTerminal(command);
        switch (command) {
        case 1:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: {
            auto record = std::make_unique<SServerMainInfo>();
            if (CKezDbTerminalCommandInterpreter::GetServerMainInfo(rest, *record, false)) {
                row.AddReportCommandFromTerminal(command);
                PostRecord(hwnd, GetServerMainInfoMessage(), row.GetRowMessageParam(), std::move(record));
            }
            break;
        }
        case 2:
        case 9:
        case 10:
        case 11:
        case 12: {
            auto record = std::make_unique<SNamingServiceMainInfo>();
            if (CKezDbTerminalCommandInterpreter::GetNamingServiceMainInfo(rest, *record, false)) {
                row.AddReportCommandFromTerminal(command);
                PostRecord(hwnd, GetNamingServiceMainInfoMessage(), row.GetRowMessageParam(), std::move(record));
            }
            break;
        }
        default:
            break;
        }
    });
}

void CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal::RegisterMessages()
{
    GetServerMainInfoMessage();
    GetNamingServiceMainInfoMessage();
}

UINT CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal::GetServerMainInfoMessage()
{
    static const UINT message = kez::win::RegisterWindowMessageOwned<SServerMainInfo>(
        L"KezDbManagerTCPConnectionHandlerForTCPConnectionContainedInRowTerminalHasReceivedServerMainInfoCommand",
        kez::win::EParamOwner::LParam);
    return message;
}

UINT CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal::GetNamingServiceMainInfoMessage()
{
    static const UINT message = kez::win::RegisterWindowMessageOwned<SNamingServiceMainInfo>(
        L"KezDbManagerTCPConnectionHandlerForTCPConnectionContainedInRowTerminalHasReceivedNamingServiceMainInfoComman"
        L"d",
        kez::win::EParamOwner::LParam);
    return message;
}
