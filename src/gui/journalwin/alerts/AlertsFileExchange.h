#pragma once

// The alerts exchange over alerts files: Export writes the view's selected alerts into a file
// the user chooses; Import reads such a file and inserts its alerts into the view's server,
// or, after a question, overwrites the fields of a listed alert of the same application and
// level that differ; the server's reasons for what it refused are shown at the end. The last
// file used is remembered for the current user.

#include "gui/journalwin/alerts/AlertsExchange.h"

#include "base/platform/win/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class CRowSysAlert;
class CWnd;
struct SAlertXmlEntry;

namespace kez::alerts {

class CAlertsFileExchange : public IAlertsExchange
{
public:
    // The path the user chose; empty for Cancel. open: an existing file to read, otherwise
    // the file to write; the proposal is a file name or, for an open, the last file, and the
    // folder may be empty.
    using PathChooser =
        std::function<std::wstring(CWnd* parent, bool open, const std::wstring& proposal, const std::wstring& folder)>;
    // The answer (a CDlgAskExtended result) to the question whether a listed alert is
    // overwritten.
    using OverwriteQuestion = std::function<UINT(CWnd* parent, const std::wstring& text)>;

    CAlertsFileExchange();
    ~CAlertsFileExchange() override;

    bool Export(CAlertsView& view) override;
    bool Import(CAlertsView& view) override;

    // Empty functions restore the dialogs.
    void SetPathChooser(PathChooser chooser);
    void SetOverwriteQuestion(OverwriteQuestion question);

    // The remembered file; empty when there is none.
    static std::wstring GetLastUsedFile();
    static bool SetLastUsedFile(const std::wstring& path);

    // The entry of an alert row: absent or null minutes are 0, absent or null recipients empty.
    static SAlertXmlEntry EntryOf(const CRowSysAlert& row);
    // The statement that inserts the entry's alert; empty when it cannot be built.
    static std::string InsertStatement(const SAlertXmlEntry& entry);
    // The statements that make the listed alert hold the entry's values: one per field that
    // differs (subject, description, recipients, minutes); none when all are equal.
    static std::vector<std::string> OverwriteStatements(const CRowSysAlert& row, const SAlertXmlEntry& entry);

private:
    std::wstring ChoosePath(CWnd* parent, bool open, const std::wstring& proposal, const std::wstring& folder) const;
    UINT AskOverwrite(CWnd* parent, const std::wstring& text) const;

    PathChooser m_chooser;
    OverwriteQuestion m_question;
};

// Installs one exchange for the alerts window; a second call does nothing.
void InstallAlertsFileExchange();
void RemoveAlertsFileExchange();
// The installed one; null before InstallAlertsFileExchange.
CAlertsFileExchange* GetAlertsFileExchange();

} // namespace kez::alerts
