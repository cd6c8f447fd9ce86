#pragma once

// The command of the server's shutdown task: before it shuts down, the server tells the
// logged-in sessions the message, first MessageStart seconds before, then every
// MessageInterval seconds, and MessageAtLeast seconds before (0: never).
//   <ApplicationData info="0">
//       <Message>...</Message> <MessageStart>900</MessageStart>
//       <MessageInterval>300</MessageInterval> <MessageAtLeast>300</MessageAtLeast>

#include "base/utilities/VTaskCommandBase.h"

#include <cstdint>
#include <string>

namespace NVCommands {

class CVStartShutdownTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 2;

    // Default values, with the skeleton as text.
    CVStartShutdownTaskCommand();
    // The text, and its values when it holds a start-shutdown command; else the defaults.
    explicit CVStartShutdownTaskCommand(const std::string& xml);
    CVStartShutdownTaskCommand(const CVStartShutdownTaskCommand&) = default;
    CVStartShutdownTaskCommand& operator=(const CVStartShutdownTaskCommand&) = default;
    ~CVStartShutdownTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    bool FromXML() override;

    const std::wstring& GetMessage() const { return m_strMessage; }
    void SetMessage(const std::wstring& message) { m_strMessage = message; }
    std::uint32_t GetMessageStart() const { return m_uiMessageStart; }
    void SetMessageStart(std::uint32_t seconds) { m_uiMessageStart = seconds; }
    std::uint32_t GetMessageInterval() const { return m_uiMessageInterval; }
    void SetMessageInterval(std::uint32_t seconds) { m_uiMessageInterval = seconds; }
    std::uint32_t GetMessageAtLeast() const { return m_uiMessageAtLeast; }
    void SetMessageAtLeast(std::uint32_t seconds) { m_uiMessageAtLeast = seconds; }

private:
    std::wstring m_strMessage;
    std::uint32_t m_uiMessageStart = 0;
    std::uint32_t m_uiMessageInterval = 0;
    std::uint32_t m_uiMessageAtLeast = 0;
};

} // namespace NVCommands
