#pragma once

// The command of the server's shutdown task: the server shuts down, after telling the
// logged-in sessions a message: first MessageStart minutes before, then every
// MessageInterval minutes, at least MessageAtLeast minutes before.

#include "base/utilities/VTaskCommandBase.h"

#include <string>

namespace NVCommands {

class CVStartShutdownTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr unsigned kCommandIndex = 2;

    // Default values, with their XML text built at once.
    CVStartShutdownTaskCommand();
    // Keeps and parses the text and reads the values back; defaults when the text holds no
    // start-shutdown command or does not parse.
    explicit CVStartShutdownTaskCommand(const std::string& xml);
    ~CVStartShutdownTaskCommand() override;

    void Clear() override;
    // The values, then their XML text.
    bool StoreValues(int value, const std::wstring& message, int messageStart, int messageInterval, int messageAtLeast);
    using CVTaskCommandBase::StoreValues;
    bool ToXML() override;
    bool FromXML() override;

    const std::wstring& GetMessage() const { return m_strMessage; }
    int GetMessageStart() const { return m_iMessageStart; }
    int GetMessageInterval() const { return m_iMessageInterval; }
    int GetMessageAtLeast() const { return m_iMessageAtLeast; }

private:
    std::wstring m_strMessage;
    int m_iMessageStart = 0;
    int m_iMessageInterval = 0;
    int m_iMessageAtLeast = 0;
};

} // namespace NVCommands
