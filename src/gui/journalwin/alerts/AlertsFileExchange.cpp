/*
 * Collects the selected list rows into entries and writes them to an XML file, or reads such
 * entries back and turns them into RQL statements for the view's server. Export fills the whole
 * content in memory before it writes, while a progress object drives the status bar. Import takes
 * a worker session first, then the file, then looks each entry up in the view by application and
 * level to decide between an insert and field-wise updates. Both share the remembered file in the
 * registry and the replaceable path chooser. One instance is owned here and registered through
 * SetAlertsExchange.
 */
#include "gui/journalwin/alerts/AlertsFileExchange.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/journal/AlertsXml.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/singles/PathText.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Registry.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/journalwin/alerts/AlertsEdit.h"
#include "gui/journalwin/alerts/AlertsToolBar.h"
#include "gui/journalwin/alerts/AlertsView.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

namespace kez::alerts {

namespace {

constexpr const wchar_t* kLastUsedValue = L"LastUsedExportFile";
constexpr const wchar_t* kFilter = L"XML files (*.xml)|*.xml||";
constexpr std::size_t kFileBuffer = 1048;

// Reading and writing the remembered file both go through this key; if they differed, Import could
// not propose the file Export used last.
std::wstring SettingsKey()
{
    return GetRegistryRootKeyPath() + L"\\settings\\alerts\\general";
}

// Eight digits, a hyphen and six digits in local time: 15 characters and the terminator, well
// within the 32 of the buffer. It has no colons or slashes, so it can stand in a file name.
std::wstring LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return kez::utils::Utf8ToWide(text);
}

const CUUID& ColumnUUID(unsigned column)
{
    return CRowSysAlert::GetDescription().GetColumn(column).m_uuidColumn;
}

// Null has two causes, no holder for the column or a holder without a value; callers treat both
// alike.
const std::wstring* TextValue(const CRowSysAlert& row, unsigned column)
{
    const auto* holder = row.GetColumnHolder<std::wstring>(column);
    return holder ? holder->Get() : nullptr;
}

const long* MinutesValue(const CRowSysAlert& row)
{
    const auto* holder = row.GetColumnHolder<long>(CRowSysAlert::eColCollectForMinutes);
    return holder ? holder->Get() : nullptr;
}

// Entries carry UTF-8 while the statement builder takes wide text, hence the conversion. Quotes
// are doubled by the builder, so it's becomes 'it''s'; doubling them here as well would change the
// stored text.
std::string SetTextStatement(unsigned column, const CUUID& row, const std::string& utf8)
{
    return CAlertsEdit::BuildSetTextStatement(ColumnUUID(column), row, kez::utils::Utf8ToWide(utf8));
}

// One statement on the session; false and the server's reason when it failed or found no
// row to change.
bool RunStatement(CKezDbServerBase& session, const std::string& statement, std::wstring& failure)
{
    // Failure can show at two points: a negative return from executing, or a negative return from
    // fetching the result, which is tried only when Proceed answers true. Both end in the same
    // error lookup, and failure stays untouched on success.
    CVDBEngine engine(&session);
    bool ok = engine.ExecuteRQLStatement(statement.c_str()) >= 0;
    if (ok && engine.Proceed()) {
        CVDBResult result;
        ok = engine.GetDBResult(result, 10, 30000, nullptr, nullptr, false, false) >= 0;
    }
    if (!ok)
        failure = CKezDbServerBase::GetErrorStringFromLastDBERROR(&session, true);
    return ok;
}

// The server's reasons for the statements it refused, once each; nothing without any.
void ShowRefusals(const std::vector<std::wstring>& failures)
{
    if (failures.empty())
        return;
    std::wstring text = L"Sorry,\nnot all of the Alerts could be imported:\n";
    // The set only filters; the text grows in the order of first appearance. Reasons A, B, A
    // therefore show A and B, so the number of lines says nothing about how many statements were
    // refused.
    std::set<std::wstring> shown;
    for (const std::wstring& failure : failures) {
        if (shown.insert(failure).second)
            text += L"\n" + failure;
    }
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The tail must continue the sentence "The specified file 'path'", so callers pass a predicate
// such as "could not be opened for reading!".
std::wstring FileMessage(const wchar_t* head, const std::wstring& path, const wchar_t* tail)
{
    return std::wstring(head) + L"\n\nReason:\nThe specified file\n'" + path + L"'\n" + tail;
}

// The status bar's pane 0 with a progress bar while it lives.
class CExportProgress
{
public:
    // Without a status bar each method does nothing, so Export needs no check of its own.
    CExportProgress(CFMFCStatusBar* status, long total) : m_status(status)
    {
        if (m_status) {
            m_status->EnablePaneProgressBar(0, total);
            m_status->SetPaneText(0, L"Preparing export file...", TRUE);
        }
    }
    // Clears the pane on every way out of the scope. The maximum of -1 takes the place of the
    // total given in the constructor.
    ~CExportProgress()
    {
        if (m_status) {
            m_status->SetPaneText(0, L"", TRUE);
            m_status->EnablePaneProgressBar(0, -1);
        }
    }
    // A copy would reset the pane when it is destroyed, while the original is still showing
    // progress.
    CExportProgress(const CExportProgress&) = delete;
    CExportProgress& operator=(const CExportProgress&) = delete;

    void Step(long done, long total)
    {
        if (!m_status)
            return;
        // With 3 of 12 rows done the pane reads "3 of 12 Alerts exported". The count is of entries
        // collected in memory; the file itself is written only after Saving.
        const std::wstring text = KezUtilities::FormatNumber(static_cast<std::int64_t>(done)) + L" of " +
                                  KezUtilities::FormatNumber(static_cast<std::int64_t>(total)) + L" Alerts exported";
        m_status->SetPaneText(0, text.c_str(), TRUE);
        m_status->SetPaneProgress(0, done);
    }
    void Saving()
    {
        if (m_status)
            m_status->SetPaneText(0, L"Saving export file...", TRUE);
    }

private:
    CFMFCStatusBar* m_status;
};

// Owns the installed object; the pointer kept by SetAlertsExchange and the one in g_previous own
// nothing.
std::unique_ptr<CAlertsFileExchange> g_fileExchange;
IAlertsExchange* g_previous = nullptr;

} // namespace

CAlertsFileExchange::CAlertsFileExchange() = default;
CAlertsFileExchange::~CAlertsFileExchange() = default;

void CAlertsFileExchange::SetPathChooser(PathChooser chooser)
{
    m_chooser = std::move(chooser);
}

void CAlertsFileExchange::SetOverwriteQuestion(OverwriteQuestion question)
{
    m_question = std::move(question);
}

std::wstring CAlertsFileExchange::GetLastUsedFile()
{
    CRegistryUtility registry(SettingsKey(), HKEY_CURRENT_USER);
    return registry.GetString(kLastUsedValue, std::wstring(), false, false, false);
}

bool CAlertsFileExchange::SetLastUsedFile(const std::wstring& path)
{
    CRegistryUtility registry(SettingsKey(), HKEY_CURRENT_USER);
    return registry.WriteString(kLastUsedValue, path, false, false);
}

std::wstring CAlertsFileExchange::ChoosePath(CWnd* parent, bool open, const std::wstring& proposal,
                                             const std::wstring& folder) const
{
    // A chooser that is set replaces the dialog altogether, including its checks that the file
    // exists and its prompt before an existing file is overwritten.
    if (m_chooser)
        return m_chooser(parent, open, proposal, folder);
    // For saving, the dialog itself asks before an existing file is replaced, so Export writes
    // without a further question. OFN_NOCHANGEDIR keeps browsing from moving the process's current
    // directory.
    const DWORD flags = open ? OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
                             : OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    CFileDialog dialog(open ? TRUE : FALSE, L"xml", nullptr, flags, kFilter, parent);
    // The buffer must have its size before the proposal is copied, since the copy goes straight
    // into lpstrFile.
    dialog.SetFileNameBufferSize(kFileBuffer);
    // A longer name than the buffer holds is cut; the user sees and may change it.
    const std::wstring start = proposal.substr(0, kFileBuffer - 1);
    std::copy(start.begin(), start.end(), dialog.m_ofn.lpstrFile);
    // At most 1047 characters were copied, so the terminator lands within the 1048 of the buffer,
    // at index 1047 at the latest.
    dialog.m_ofn.lpstrFile[start.size()] = L'\0';
    dialog.m_ofn.lpstrTitle =
        open ? L"Please select the Alerts export file you want to import from" : L"Export selected Alerts to...";
    // The dialog gets a bare pointer into folder, which stays valid because the caller's string
    // outlives DoModal.
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::wstring();
}

UINT CAlertsFileExchange::AskOverwrite(CWnd* parent, const std::wstring& text) const
{
    if (m_question)
        return m_question(parent, text);
    CDlgAskExtended ask(parent, text, L"Question", CDlgAskExtended::eIconQuestion, false);
    // Pressing Enter without reading leaves the listed alert as it is.
    ask.DefaultButton(CDlgAskExtended::eNo);
    return static_cast<UINT>(ask.DoModal());
}

// ---- Entries and statements ----

SAlertXmlEntry CAlertsFileExchange::EntryOf(const CRowSysAlert& row)
{
    SAlertXmlEntry entry;
    entry.applicationId = row.GetApplicationID();
    entry.level = row.GetLevel();
    const std::wstring* subject = TextValue(row, CRowSysAlert::eColSubject);
    const std::wstring* description = TextValue(row, CRowSysAlert::eColDescription);
    const std::wstring* mail = TextValue(row, CRowSysAlert::eColEmailAccount);
    const long* minutes = MinutesValue(row);
    entry.subject = subject ? kez::utils::WideToUtf8(*subject) : std::string();
    entry.description = description ? kez::utils::WideToUtf8(*description) : std::string();
    entry.sendMailTo = mail ? kez::utils::WideToUtf8(*mail) : std::string();
    // Zero and negative minutes both become 0: -5 is exported as 0, 30 stays 30.
    entry.collectForMinutes = minutes && *minutes > 0 ? static_cast<std::int32_t>(*minutes) : 0;
    return entry;
}

std::string CAlertsFileExchange::InsertStatement(const SAlertXmlEntry& entry)
{
    std::string statement;
    const std::vector<SUserTableColumnValue> values = {
        SDBFieldValue(CRowSysAlert::eColApplicationID, entry.applicationId),
        SDBFieldValue(CRowSysAlert::eColLevel, entry.level),
        SDBFieldValue(CRowSysAlert::eColSubject, entry.subject),
        SDBFieldValue(CRowSysAlert::eColDescription, entry.description),
        SDBFieldValue(CRowSysAlert::eColCollectForMinutes, entry.collectForMinutes),
        SDBFieldValue(CRowSysAlert::eColEmailAccount, entry.sendMailTo),
    };
    // The empty result is the only sign of failure; Import reports it as a failed assertion and
    // goes on with the next entry.
    if (!CRowUserTablesGeneric::BuildInsertStatement(statement, CRowSysAlert::GetDescription(), values))
        return {};
    return statement;
}

// Each field is compared on its own and gets its own statement, so a refused one does not keep the
// others from running. A row with 30 minutes and an entry that differs only in having 15 gives a
// single SET to 15.
std::vector<std::string> CAlertsFileExchange::OverwriteStatements(const CRowSysAlert& row, const SAlertXmlEntry& entry)
{
    std::vector<std::string> statements;
    const CUUID& uuid = row.GetRowUUID();
    const std::wstring* subject = TextValue(row, CRowSysAlert::eColSubject);
    const std::wstring* description = TextValue(row, CRowSysAlert::eColDescription);
    const std::wstring* mail = TextValue(row, CRowSysAlert::eColEmailAccount);
    const long* minutes = MinutesValue(row);
    // Compared in UTF-8, the entry's encoding. An absent subject counts as empty, so it gives no
    // statement against an empty entry; the description below works the same way.
    if ((subject ? kez::utils::WideToUtf8(*subject) : std::string()) != entry.subject)
        statements.push_back(SetTextStatement(CRowSysAlert::eColSubject, uuid, entry.subject));
    if ((description ? kez::utils::WideToUtf8(*description) : std::string()) != entry.description)
        statements.push_back(SetTextStatement(CRowSysAlert::eColDescription, uuid, entry.description));
    // Absent recipients and an empty entry count as equal, which avoids a statement that would
    // only turn an absent value into an empty text.
    if ((!mail && !entry.sendMailTo.empty()) || (mail && kez::utils::WideToUtf8(*mail) != entry.sendMailTo))
        statements.push_back(SetTextStatement(CRowSysAlert::eColEmailAccount, uuid, entry.sendMailTo));
    // Absent minutes count as 0. Null against 0 gives nothing, null against 15 sets 15, and 30
    // against 0 writes the number 0, not NULL.
    if ((!minutes && entry.collectForMinutes != 0) || (minutes && *minutes != entry.collectForMinutes))
        statements.push_back("RQL SET {" + ColumnUUID(CRowSysAlert::eColCollectForMinutes).ToString() + "}.{" +
                             uuid.ToString() + "} = " + std::to_string(entry.collectForMinutes));
    return statements;
}

// ---- Export ----

bool CAlertsFileExchange::Export(CAlertsView& view)
{
    CVListCtrl* list = view.GetListCtrl();
    if (!list || view.GetServerId() == 0 || view.GetWarningState() == CAlertsView::kWarningReplication ||
        view.GetSelectedCount() == 0 || !view.GetpServer())
        return false;
    // The view has just reported a selection, so a list without a selected item means that the two
    // disagree; this is reported as an error instead of writing an empty file.
    if (list->GetNextItem(-1, LVNI_SELECTED) < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(view.GetServerName(), view.GetServerHost(), display, true);
    // The proposed name has no extension; the dialog's default extension xml supplies it.
    const std::wstring path = ChoosePath(&view, false, L"Alerts_" + display + L"_" + LocalTimeStamp(), L"");
    if (path.empty())
        return false;

    SAlertsXmlContent content;
    content.namingService = kez::utils::WideToUtf8(view.GetServerHost());
    content.server = kez::utils::WideToUtf8(view.GetServerName());
    const long total = static_cast<long>(view.GetSelectedCount());
    // Starts as a failure code, so only a 0 from the writer counts as success.
    int written = -1;
    kez::journal::SExchangeFailure failure;
    {
        // The inner scope ends before the message boxes below, so the pane is already cleared when
        // one of them opens.
        CExportProgress progress(view.GetpAlertsStatusBar(), total);
        // The search starts at -1, before the first item, and continues after the item found last,
        // so the file keeps the order of the list.
        for (int item = list->GetNextItem(-1, LVNI_SELECTED); item >= 0;
             item = list->GetNextItem(item, LVNI_SELECTED)) {
            const auto* row = dynamic_cast<const CRowSysAlert*>(list->GetRowAt(static_cast<std::uint64_t>(item)));
            if (!row)
                break;
            content.alerts.push_back(EntryOf(*row));
            progress.Step(static_cast<long>(content.alerts.size()), total);
        }
        progress.Saving();
        written = WriteAlertsXmlFile(KezSingles::WideToPath(path), content, &failure);
    }
    // Both codes are reported as a file that could not be opened; other non-zero results show the
    // writer's own text.
    if (written == -2 || written == -3) {
        AfxMessageBox(FileMessage(L"Sorry, the export failed!", path,
                                  L"could not be opened for writing!\n\nPlease try again\n1.) with a different file "
                                  L"name or\n2.) after checking the privileges on the file specified or its "
                                  L"attributes.")
                          .c_str(),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (written != 0) {
        const std::wstring text = L"Sorry, the export failed!\n\nReason:\n" + failure.text;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Reached only after a complete write, so a failed export leaves the remembered file alone.
    // The next Import starts from this path.
    SetLastUsedFile(path);
    return true;
}

// ---- Import ----

bool CAlertsFileExchange::Import(CAlertsView& view)
{
    if (!view.CanImport())
        return false;
    // The session is requested before the file dialog, so that nobody picks a file for an import
    // that cannot run. The object stays in scope to the end because every statement below uses its
    // session.
    CVAcquireWorkerSession acquire(
        L"CAlertsView::DoImport", view.GetServerId(), nullptr,
        L"Sorry, the import cannot be done!\n\nReason:\nYou are not logged into a Kez QZ Server!",
        L"Sorry, the import cannot be done right now!\n\nReason:\nNo worker session for updating the Kez QZ Server "
        L"could be acquired.\nPlease wait until another job is done and then try again.");
    CKezDbServerBase* session = acquire.GetSession();
    if (!session)
        return false;

    // Must come before ChoosePath, which takes its proposal and starting folder from these two
    // variables.
    std::wstring remembered = GetLastUsedFile();
    std::wstring folder;
    kez::utils::ForgetMissingRememberedFile(remembered, folder);
    const std::wstring path = ChoosePath(&view, true, remembered, folder);
    if (path.empty())
        return false;

    SAlertsXmlContent content;
    kez::journal::SExchangeFailure failure;
    if (ReadAlertsXmlFile(KezSingles::WideToPath(path), content, &failure) != 0) {
        // Only a file that cannot be opened gets the advice about privileges; every other read
        // failure is presented as invalid content.
        const bool unreadable = failure.error == kez::journal::EExchangeError::eCannotOpen;
        const std::wstring text =
            unreadable ? FileMessage(L"Sorry, the import failed!", path,
                                     L"could not be opened for reading!\n\nPlease try again\n1.) with a different "
                                     L"file name or\n2.) after checking the privileges on the file specified or its "
                                     L"attributes.")
                       : FileMessage(L"Sorry, the import failed!", path,
                                     L"seems not to be a valid XML file containing Alerts!\n\nPlease try again with "
                                     L"another file.");
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (content.alerts.empty()) {
        AfxMessageBox(FileMessage(L"Sorry, the import failed!", path,
                                  L"does not contain a single Alert!\n\nPlease try again with another file.")
                          .c_str(),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Remembered once the file has proved readable and holds an alert, and thus kept even if the
    // user cancels below or the server refuses statements.
    SetLastUsedFile(path);

    std::wstring previous;
    // The lookups in the loop go through the view. With a narrower application selected, an
    // existing alert could be missing there and be inserted instead of overwritten, so the view is
    // widened and searched first.
    const bool switched = view.SelectApplicationByNameInToolBar(CVToolBarComboBoxButtonApplication::kAny, &previous);
    if (switched)
        view.DoSearch();
    // The loop asks only while the last answer is Yes or No, so starting with No makes the first
    // conflict ask. Answers of Yes, No and YesToAll to three conflicts overwrite the first, skip
    // the second, and overwrite the third and all later ones without asking.
    UINT answer = CDlgAskExtended::eNo;
    bool cancelled = false;
    std::vector<std::wstring> failures;
    for (const SAlertXmlEntry& entry : content.alerts) {
        const CRowSysAlert* listedRow = view.GetpRowSysAlertByUniqueKey(entry.applicationId, entry.level);
        if (!listedRow) {
            const std::string statement = InsertStatement(entry);
            if (statement.empty())
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            else if (std::wstring failure; !RunStatement(*session, statement, failure))
                failures.push_back(failure);
            continue;
        }
        // A copy: the list may drop the row while the question is open.
        const CRowSysAlert row(*listedRow);
        if (answer == CDlgAskExtended::eYes || answer == CDlgAskExtended::eNo) {
            const std::wstring text = L"An alert for the application '" +
                                      CVQZServersData::GetApplicationName(view.GetServerId(), entry.applicationId) +
                                      L"' with level = '" +
                                      KezUtilities::FormatNumber(static_cast<std::int64_t>(entry.level)) +
                                      L"' does already exist!\n\nDo you really want to overwrite it?";
            answer = AskOverwrite(&view, text);
            // Ends the whole import, not just this entry. Changes made for earlier entries are not
            // undone here.
            if (answer == CDlgAskExtended::eCancel) {
                cancelled = true;
                break;
            }
        }
        // Skips this entry on No; any answer other than Yes, No or YesToAll also skips every later
        // conflict silently, while entries not yet listed are still inserted.
        if (answer != CDlgAskExtended::eYes && answer != CDlgAskExtended::eYesToAll)
            continue;
        for (const std::string& statement : OverwriteStatements(row, entry)) {
            if (std::wstring failure; !RunStatement(*session, statement, failure))
                failures.push_back(failure);
        }
    }
    // Comes before the check for Cancel, so that refusals collected up to then are shown in that
    // case too.
    ShowRefusals(failures);
    if (cancelled)
        return false;
    // Puts back the application selected before the import and searches again, so that the list
    // matches the selection.
    if (switched && view.SelectApplicationByNameInToolBar(previous))
        view.DoSearch();
    return true;
}

// ---- Installation ----

void InstallAlertsFileExchange()
{
    if (g_fileExchange)
        return;
    g_fileExchange = std::make_unique<CAlertsFileExchange>();
    // Keeps whatever was installed before, so that removal can put it back.
    g_previous = SetAlertsExchange(g_fileExchange.get());
}

void RemoveAlertsFileExchange()
{
    if (!g_fileExchange)
        return;
    // The order matters: the registered pointer is replaced before the object is destroyed, so
    // GetAlertsExchange does not hand out a dead one. Exchanges installed later must be removed
    // first, since this restores g_previous without looking at what is registered now.
    SetAlertsExchange(g_previous);
    g_previous = nullptr;
    g_fileExchange.reset();
}

CAlertsFileExchange* GetAlertsFileExchange()
{
    return g_fileExchange.get();
}

} // namespace kez::alerts
