#include "base/utilities/VJournalBackupTaskCommand.h"

namespace NVCommands {

namespace {

constexpr std::uint32_t kJournalBackupDefaultInfo = 1;
constexpr std::int32_t kDefaultFileMode = 1;
constexpr const char* kSendMail = "sendmail";
constexpr const char* kDeleteFromServer = "deletefromserver";
constexpr const char* kFileMode = "FileMode";
constexpr const char* kFileName = "FileName";

} // namespace

const char* GetJournalBackupResultText(EJournalBackupResult result)
{
    static constexpr const char* kTexts[] = {"None",
                                             "NotActive",
                                             "SendMailFailed",
                                             "FileNameEmpty",
                                             "NodeEmpty",
                                             "DocumentEmpty",
                                             "FileOpenFailed",
                                             "NodeInsertFailed",
                                             "RootNodeNotFound",
                                             "NodeNKEZXMLNotFound",
                                             "NodeKEZApplicationNotFound",
                                             "MapJournalsEmpty",
                                             "MapJournalEntryEmpty",
                                             "JournalEntryEmpty",
                                             "FillDocumentNotEmpty",
                                             "WritingToFileFailed",
                                             "NotImplemented"};
    return TextAt(kTexts, static_cast<std::int32_t>(result));
}

CVJournalBackupTaskCommand::CVJournalBackupTaskCommand() : CVTaskCommandBase(kKind, kJournalBackupDefaultInfo)
{
    CVJournalBackupTaskCommand::ToXML();
}

CVJournalBackupTaskCommand::CVJournalBackupTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kJournalBackupDefaultInfo, xml)
{
    CVJournalBackupTaskCommand::FromXML();
}

CVJournalBackupTaskCommand::~CVJournalBackupTaskCommand()
{
    CVJournalBackupTaskCommand::Clear();
}

void CVJournalBackupTaskCommand::Clear()
{
    m_uiInfo = kJournalBackupDefaultInfo;
    m_bSendMail = false;
    m_bDeleteFromServer = false;
    m_iStartDate = 0;
    m_iEndDate = 0;
    m_applicationID.Clear();
    m_iFileMode = kDefaultFileMode;
    m_strFileName.clear();
}

void CVJournalBackupTaskCommand::StoreValues()
{
    StoreInfo();
    SetFlag(kSendMail, m_bSendMail);
    SetFlag(kDeleteFromServer, m_bDeleteFromServer);
    SetNumber(kKeyStartDate, m_iStartDate);
    SetNumber(kKeyEndDate, m_iEndDate);
    SetIdentifier(kKeyApplicationID, m_applicationID);
    SetNumber(kFileMode, m_iFileMode);
    SetElementText(kFileName, m_strFileName);
}

bool CVJournalBackupTaskCommand::ToXML()
{
    return StoreSkeleton({kSendMail, kDeleteFromServer},
                         {kKeyStartDate, kKeyEndDate, kFileName, kFileMode, kKeyApplicationID});
}

bool CVJournalBackupTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_bSendMail = ReadAttributeFlag(kSendMail);
    m_bDeleteFromServer = ReadAttributeFlag(kDeleteFromServer);
    m_iStartDate = ReadElementInt(kKeyStartDate);
    m_iEndDate = ReadElementInt(kKeyEndDate);
    m_applicationID = CUUID(GetElementText(kKeyApplicationID));
    m_iFileMode = ReadElementInt(kFileMode);
    m_strFileName = ReadElementWide(kFileName);
    return true;
}

} // namespace NVCommands
