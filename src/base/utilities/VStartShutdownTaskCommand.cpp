#include "base/utilities/VStartShutdownTaskCommand.h"

namespace NVCommands {

namespace {

constexpr std::uint32_t kStartShutdownDefaultInfo = 0;
constexpr const char* kMessage = "Message";
constexpr const char* kMessageStart = "MessageStart";
constexpr const char* kMessageInterval = "MessageInterval";
constexpr const char* kMessageAtLeast = "MessageAtLeast";

} // namespace

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand() : CVTaskCommandBase(kKind, kStartShutdownDefaultInfo)
{
    CVStartShutdownTaskCommand::ToXML();
}

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kStartShutdownDefaultInfo, xml)
{
    CVStartShutdownTaskCommand::FromXML();
}

CVStartShutdownTaskCommand::~CVStartShutdownTaskCommand()
{
    CVStartShutdownTaskCommand::Clear();
}

void CVStartShutdownTaskCommand::Clear()
{
    m_uiInfo = kStartShutdownDefaultInfo;
    m_strMessage.clear();
    m_uiMessageStart = 0;
    m_uiMessageInterval = 0;
    m_uiMessageAtLeast = 0;
}

void CVStartShutdownTaskCommand::StoreValues()
{
    StoreInfo();
    SetElementText(kMessage, m_strMessage);
    SetNumber(kMessageStart, m_uiMessageStart);
    SetNumber(kMessageInterval, m_uiMessageInterval);
    SetNumber(kMessageAtLeast, m_uiMessageAtLeast);
}

bool CVStartShutdownTaskCommand::ToXML()
{
    return StoreSkeleton({}, {kMessage, kMessageStart, kMessageInterval, kMessageAtLeast});
}

bool CVStartShutdownTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_strMessage = ReadElementWide(kMessage);
    m_uiMessageStart = ReadElementUnsigned(kMessageStart);
    m_uiMessageInterval = ReadElementUnsigned(kMessageInterval);
    m_uiMessageAtLeast = ReadElementUnsigned(kMessageAtLeast);
    return true;
}

} // namespace NVCommands
