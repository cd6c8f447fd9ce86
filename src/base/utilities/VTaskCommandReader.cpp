#include "base/utilities/VTaskCommandReader.h"

namespace NVCommands {

CVTaskCommandReader::CVTaskCommandReader(const std::string& text)
    : m_holder(std::string(), CVXmlDocumentHolder::eSourceText, false)
{
    if (text.empty())
        return;
    m_holder.Open(text, CVXmlDocumentHolder::eSourceText, false);
    for (const std::int32_t kind : {CVEmailerTaskCommand::kKind, CVJournalBackupTaskCommand::kKind,
                                    CVCleanupExpiredTaskCommand::kKind, CVCleanupTavikDataelementsTaskCommand::kKind,
                                    CVCleanupTavikChangelogTaskCommand::kKind, CVStartShutdownTaskCommand::kKind}) {
        if (CVTaskCommandBase::HoldsKind(m_holder, kind)) {
            m_iKind = kind;
            return;
        }
    }
}

template <typename Command> Command CVTaskCommandReader::Get(Command& instance) const
{
    if (m_iKind == Command::kKind)
        instance = Command(m_holder.GetSource());
    return instance;
}

CVEmailerTaskCommand CVTaskCommandReader::GetEmailerTaskCommand()
{
    return Get(m_emailer);
}

CVJournalBackupTaskCommand CVTaskCommandReader::GetJournalBackupTaskCommand()
{
    return Get(m_journalBackup);
}

CVStartShutdownTaskCommand CVTaskCommandReader::GetStartShutdownTaskCommand()
{
    return Get(m_startShutdown);
}

CVCleanupExpiredTaskCommand CVTaskCommandReader::GetCleanupExpiredTaskCommand()
{
    return Get(m_cleanupExpired);
}

CVCleanupTavikDataelementsTaskCommand CVTaskCommandReader::GetCleanupTavikDataelementsTaskCommand()
{
    return Get(m_cleanupTavikDataelements);
}

CVCleanupTavikChangelogTaskCommand CVTaskCommandReader::GetCleanupTavikChangelogTaskCommand()
{
    return Get(m_cleanupTavikChangelog);
}

} // namespace NVCommands
