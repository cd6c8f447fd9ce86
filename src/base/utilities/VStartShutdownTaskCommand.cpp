#include "base/utilities/VStartShutdownTaskCommand.h"

#include "base/utilities/TextConversion.h"

namespace NVCommands {

namespace {

constexpr unsigned kForm = 1;
constexpr unsigned kVersion = 2;
constexpr const char* kMessage = "Message";
constexpr const char* kMessageStart = "MessageStart";
constexpr const char* kMessageInterval = "MessageInterval";
constexpr const char* kMessageAtLeast = "MessageAtLeast";

} // namespace

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand() : CVTaskCommandBase(kCommandIndex, kForm, kVersion)
{
    ToXML();
}

CVStartShutdownTaskCommand::CVStartShutdownTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kCommandIndex, kForm, kVersion)
{
    SetXML(xml);
}

CVStartShutdownTaskCommand::~CVStartShutdownTaskCommand()
{
    Clear();
}

void CVStartShutdownTaskCommand::Clear()
{
    CVTaskCommandBase::Clear();
    m_strMessage.clear();
    m_iMessageStart = 0;
    m_iMessageInterval = 0;
    m_iMessageAtLeast = 0;
}

bool CVStartShutdownTaskCommand::StoreValues(int value, const std::wstring& message, int messageStart,
                                             int messageInterval, int messageAtLeast)
{
    m_iValue = value;
    m_strMessage = message;
    m_iMessageStart = messageStart;
    m_iMessageInterval = messageInterval;
    m_iMessageAtLeast = messageAtLeast;
    return ToXML();
}

bool CVStartShutdownTaskCommand::ToXML()
{
    pugi::xml_document document;
    pugi::xml_node element = NewCommandElement(document);
    if (!element)
        return false;
    element.append_child(kMessage).text().set(kez::utils::WideToUtf8(m_strMessage).c_str());
    element.append_child(kMessageStart).text().set(m_iMessageStart);
    element.append_child(kMessageInterval).text().set(m_iMessageInterval);
    element.append_child(kMessageAtLeast).text().set(m_iMessageAtLeast);
    return StoreDocument(document);
}

bool CVStartShutdownTaskCommand::FromXML()
{
    Clear();
    const pugi::xml_node element = FindCommandElement();
    if (!element)
        return false;
    m_iValue = ReadInt(element.text().get());
    m_strMessage = kez::utils::Utf8ToWide(element.child(kMessage).text().get());
    m_iMessageStart = ReadInt(element.child(kMessageStart).text().get());
    m_iMessageInterval = ReadInt(element.child(kMessageInterval).text().get());
    m_iMessageAtLeast = ReadInt(element.child(kMessageAtLeast).text().get());
    return true;
}

} // namespace NVCommands
