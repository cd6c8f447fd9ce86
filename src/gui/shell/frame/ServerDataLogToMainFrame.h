#pragma once

#include "base/serverdata/ServerDataLog.h"

namespace kez::shell {

// The server data's warnings as rows of the main frame's events log.
class CServerDataLogToMainFrame : public IServerDataLog
{
public:
    void LogMessage(unsigned int kind, const std::wstring& text) override;
};

} // namespace kez::shell
