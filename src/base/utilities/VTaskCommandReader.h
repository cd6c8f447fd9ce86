#pragma once

// Tells which server task command a stored text holds and gives that command. The kinds are
// tried in the order e-mailer, journal backup, cleanup of expired items, of Tavik data
// elements, of the Tavik change log, start-shutdown; the first found decides.

#include "base/utilities/VCleanupTaskCommands.h"
#include "base/utilities/VEmailerTaskCommand.h"
#include "base/utilities/VJournalBackupTaskCommand.h"
#include "base/utilities/VStartShutdownTaskCommand.h"
#include "base/utilities/VTaskCommandBase.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <cstdint>
#include <string>

namespace NVCommands {

class CVTaskCommandReader
{
public:
    // An empty text is no command and is not parsed.
    explicit CVTaskCommandReader(const std::string& text);

    // The kind index found, CVTaskCommandBase::kUnknownKind for none.
    std::int32_t GetKind() const { return m_iKind; }

    // The command read from the text when it is of that kind, else the kind's defaults.
    CVEmailerTaskCommand GetEmailerTaskCommand();
    CVJournalBackupTaskCommand GetJournalBackupTaskCommand();
    CVStartShutdownTaskCommand GetStartShutdownTaskCommand();
    CVCleanupExpiredTaskCommand GetCleanupExpiredTaskCommand();
    CVCleanupTavikDataelementsTaskCommand GetCleanupTavikDataelementsTaskCommand();
    CVCleanupTavikChangelogTaskCommand GetCleanupTavikChangelogTaskCommand();

private:
    template <typename Command> Command Get(Command& instance) const;

    CVEmailerTaskCommand m_emailer;
    CVJournalBackupTaskCommand m_journalBackup;
    CVStartShutdownTaskCommand m_startShutdown;
    CVCleanupExpiredTaskCommand m_cleanupExpired;
    CVCleanupTavikDataelementsTaskCommand m_cleanupTavikDataelements;
    CVCleanupTavikChangelogTaskCommand m_cleanupTavikChangelog;
    CVXmlDocumentHolder m_holder;
    std::int32_t m_iKind = CVTaskCommandBase::kUnknownKind;
};

} // namespace NVCommands
