#pragma once

// The command of the server's e-mailer task: one mail, with the alert level, application and
// period of the journal entries it reports.
//   <ApplicationData info="0">
//       <From/> <To/> <Header/> <Body/> <AlertLevel/> <ApplicationID/> <StartDate/> <EndDate/>

#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/VTaskCommandBase.h"

#include <cstdint>
#include <string>

namespace NVCommands {

// What an e-mailer task reported, as the server writes it.
enum class EEmailerResult : std::int32_t
{
    None = 0,
    NotActive = 1,
    SendMailFailed = 2,
    LogFileOpenFailed = 3,
    NotImplemented = 4,
};
// "None", "NotActive", ...; the empty text for other values.
const char* GetEmailerResultText(EEmailerResult result);

class CVEmailerTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 0;

    CVEmailerTaskCommand();
    // A bad identifier text leaves the cleared identifier.
    explicit CVEmailerTaskCommand(const std::string& xml);
    CVEmailerTaskCommand(const CVEmailerTaskCommand&) = default;
    CVEmailerTaskCommand& operator=(const CVEmailerTaskCommand&) = default;
    ~CVEmailerTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    // A bad identifier text leaves the identifier as it was.
    bool FromXML() override;

    const std::wstring& GetFrom() const { return m_strFrom; }
    void SetFrom(const std::wstring& text) { m_strFrom = text; }
    const std::wstring& GetTo() const { return m_strTo; }
    void SetTo(const std::wstring& text) { m_strTo = text; }
    const std::wstring& GetHeader() const { return m_strHeader; }
    void SetHeader(const std::wstring& text) { m_strHeader = text; }
    const std::wstring& GetBody() const { return m_strBody; }
    void SetBody(const std::wstring& text) { m_strBody = text; }
    std::int16_t GetAlertLevel() const { return m_sAlertLevel; }
    void SetAlertLevel(std::int16_t level) { m_sAlertLevel = level; }
    const CUUID& GetApplicationID() const { return m_applicationID; }
    void SetApplicationID(const CUUID& id) { m_applicationID = id; }
    std::int32_t GetStartDate() const { return m_iStartDate; }
    void SetStartDate(std::int32_t date) { m_iStartDate = date; }
    std::int32_t GetEndDate() const { return m_iEndDate; }
    void SetEndDate(std::int32_t date) { m_iEndDate = date; }

private:
    std::wstring m_strFrom;
    std::wstring m_strTo;
    std::wstring m_strHeader;
    std::wstring m_strBody;
    std::int16_t m_sAlertLevel = 0;
    CUUID m_applicationID;
    std::int32_t m_iStartDate = 0;
    std::int32_t m_iEndDate = 0;
};

} // namespace NVCommands
