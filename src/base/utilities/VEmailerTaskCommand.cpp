#include "base/utilities/VEmailerTaskCommand.h"

namespace NVCommands {

namespace {

constexpr std::uint32_t kEmailerDefaultInfo = 0;
constexpr const char* kFrom = "From";
constexpr const char* kTo = "To";
constexpr const char* kHeader = "Header";
constexpr const char* kBody = "Body";
constexpr const char* kAlertLevel = "AlertLevel";

} // namespace

const char* GetEmailerResultText(EEmailerResult result)
{
    static constexpr const char* kTexts[] = {"None", "NotActive", "SendMailFailed", "LogFileOpenFailed",
                                             "NotImplemented"};
    return TextAt(kTexts, static_cast<std::int32_t>(result));
}

CVEmailerTaskCommand::CVEmailerTaskCommand() : CVTaskCommandBase(kKind, kEmailerDefaultInfo)
{
    CVEmailerTaskCommand::ToXML();
}

CVEmailerTaskCommand::CVEmailerTaskCommand(const std::string& xml) : CVTaskCommandBase(kKind, kEmailerDefaultInfo, xml)
{
    CVEmailerTaskCommand::FromXML();
}

CVEmailerTaskCommand::~CVEmailerTaskCommand()
{
    CVEmailerTaskCommand::Clear();
}

void CVEmailerTaskCommand::Clear()
{
    m_uiInfo = kEmailerDefaultInfo;
    m_strFrom.clear();
    m_strTo.clear();
    m_strHeader.clear();
    m_strBody.clear();
    m_sAlertLevel = 0;
    m_applicationID.Clear();
    m_iStartDate = 0;
    m_iEndDate = 0;
}

void CVEmailerTaskCommand::StoreValues()
{
    StoreInfo();
    SetElementText(kFrom, m_strFrom);
    SetElementText(kTo, m_strTo);
    SetElementText(kHeader, m_strHeader);
    SetElementText(kBody, m_strBody);
    SetNumber(kAlertLevel, m_sAlertLevel);
    SetIdentifier(kKeyApplicationID, m_applicationID);
    SetNumber(kKeyStartDate, m_iStartDate);
    SetNumber(kKeyEndDate, m_iEndDate);
}

bool CVEmailerTaskCommand::ToXML()
{
    return StoreSkeleton({}, {kFrom, kTo, kHeader, kBody, kAlertLevel, kKeyApplicationID, kKeyStartDate, kKeyEndDate});
}

bool CVEmailerTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_strFrom = ReadElementWide(kFrom);
    m_strTo = ReadElementWide(kTo);
    m_strHeader = ReadElementWide(kHeader);
    m_strBody = ReadElementWide(kBody);
    m_sAlertLevel = static_cast<std::int16_t>(ReadElementInt(kAlertLevel));
    m_applicationID.initFromString(GetElementText(kKeyApplicationID));
    m_iStartDate = ReadElementInt(kKeyStartDate);
    m_iEndDate = ReadElementInt(kKeyEndDate);
    return true;
}

} // namespace NVCommands
