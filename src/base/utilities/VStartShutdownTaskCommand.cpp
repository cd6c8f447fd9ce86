#include "base/utilities/VStartShutdownTaskCommand.h"

#include "base/utilities/TextConversion.h"

namespace NVCommands {

namespace {

constexpr std::uint32_t kDefaultInfo = 0;
constexpr const char* kMessage = "Message";
constexpr const char* kMessageStart = "MessageStart";
constexpr const char* kMessageInterval = "MessageInterval";
constexpr const char* kMessageAtLeast = "MessageAtLeast";

} // namespace

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand() : CVTaskCommandBase(kKind, kDefaultInfo)
{
    CVStartShutdownTaskCommand::ToXML();
}

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kDefaultInfo, xml)
{
    CVStartShutdownTaskCommand::FromXML();
}

CVStartShutdownTaskCommand::~CVStartShutdownTaskCommand()
{
    CVStartShutdownTaskCommand::Clear();
}

void CVStartShutdownTaskCommand::Clear()
{
    m_uiInfo = kDefaultInfo;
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
    pugi::xml_document document;
    pugi::xml_node data = WriteHeader(document);
    for (const char* key : {kMessage, kMessageStart, kMessageInterval, kMessageAtLeast})
        data.append_child(key);
    return StoreSkeleton(document);
}

bool CVStartShutdownTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_strMessage = kez::utils::FromUtf8(GetElementText(kMessage));
    m_uiMessageStart = ReadUnsigned(GetElementText(kMessageStart).c_str());
    m_uiMessageInterval = ReadUnsigned(GetElementText(kMessageInterval).c_str());
    m_uiMessageAtLeast = ReadUnsigned(GetElementText(kMessageAtLeast).c_str());
    return true;
}

} // namespace NVCommands
