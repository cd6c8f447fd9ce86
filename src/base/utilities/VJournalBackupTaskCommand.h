#pragma once

// The command of the server's journal backup task: the journal entries of an application and
// period written to a file, optionally mailed and deleted from the server.
//   <ApplicationData info="1" sendmail="0" deletefromserver="0">
//       <StartDate/> <EndDate/> <FileName/> <FileMode>1</FileMode> <ApplicationID/>

#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/VTaskCommandBase.h"

#include <cstdint>
#include <string>

namespace NVCommands {

// What a journal backup task reported, as the server writes it.
enum class EJournalBackupResult : std::int32_t
{
    None = 0,
    NotActive = 1,
    SendMailFailed = 2,
    FileNameEmpty = 3,
    NodeEmpty = 4,
    DocumentEmpty = 5,
    FileOpenFailed = 6,
    NodeInsertFailed = 7,
    RootNodeNotFound = 8,
    NodeNKEZXMLNotFound = 9,
    NodeKEZApplicationNotFound = 10,
    MapJournalsEmpty = 11,
    MapJournalEntryEmpty = 12,
    JournalEntryEmpty = 13,
    FillDocumentNotEmpty = 14,
    WritingToFileFailed = 15,
    NotImplemented = 16,
};
// "None", "NotActive", ...; the empty text for other values.
const char* GetJournalBackupResultText(EJournalBackupResult result);

class CVJournalBackupTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 1;

    CVJournalBackupTaskCommand();
    explicit CVJournalBackupTaskCommand(const std::string& xml);
    CVJournalBackupTaskCommand(const CVJournalBackupTaskCommand&) = default;
    CVJournalBackupTaskCommand& operator=(const CVJournalBackupTaskCommand&) = default;
    ~CVJournalBackupTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    // The identifier is always replaced: a bad or missing text gives the null identifier.
    bool FromXML() override;

    bool GetSendMail() const { return m_bSendMail; }
    void SetSendMail(bool value) { m_bSendMail = value; }
    bool GetDeleteFromServer() const { return m_bDeleteFromServer; }
    void SetDeleteFromServer(bool value) { m_bDeleteFromServer = value; }
    std::int32_t GetStartDate() const { return m_iStartDate; }
    void SetStartDate(std::int32_t date) { m_iStartDate = date; }
    std::int32_t GetEndDate() const { return m_iEndDate; }
    void SetEndDate(std::int32_t date) { m_iEndDate = date; }
    const CUUID& GetApplicationID() const { return m_applicationID; }
    void SetApplicationID(const CUUID& id) { m_applicationID = id; }
    std::int32_t GetFileMode() const { return m_iFileMode; }
    void SetFileMode(std::int32_t mode) { m_iFileMode = mode; }
    const std::wstring& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::wstring& name) { m_strFileName = name; }

private:
    bool m_bSendMail = false;
    bool m_bDeleteFromServer = false;
    std::int32_t m_iStartDate = 0;
    std::int32_t m_iEndDate = 0;
    CUUID m_applicationID;
    std::int32_t m_iFileMode = 1;
    std::wstring m_strFileName;
};

} // namespace NVCommands
