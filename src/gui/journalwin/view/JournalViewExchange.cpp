// Export of the selected journal entries to a journal exchange file and import of such a
// file into the list, through the same entry filter as the live feed.

#include "base/journal/JournalExchangeFile.h"
#include "base/journal/JournalRow.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "gui/journalwin/filter/JournalFilterCriteria.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/WaitCursor.h"

#include <ctime>
#include <filesystem>

namespace {

// Empty unless SetFileChooser installed one; while it is empty, both Ask methods show the real
// dialogs.
CVJournalView::FileChooser g_fileChooser;

const wchar_t* const kXmlFilter = L"XML files (*.xml)|*.xml||";
constexpr std::size_t kNameBufferChars = 1048;

std::wstring ReadLastUsedFile()
{
    CRegistryUtility settings(GetRegistryRootKeyPath() + L"\\" + CVJournalView::kSettingsSection, HKEY_CURRENT_USER);
    return settings.GetString(CVJournalView::kLastUsedLogFile, L"", false, false, false);
}

void WriteLastUsedFile(const std::wstring& path)
{
    CRegistryUtility settings(GetRegistryRootKeyPath() + L"\\" + CVJournalView::kSettingsSection, HKEY_CURRENT_USER);
    settings.WriteString(CVJournalView::kLastUsedLogFile, path, false, false);
}

// A proposed file name, never a path: the server and user names may hold separators.
std::wstring AsFileName(std::wstring name)
{
    // Only separators, colons and embedded nulls are replaced, so "srv\db:1" becomes "srv_db_1". A
    // null has to go too, because the name reaches the dialog through c_str() and would end there.
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c == 0)
            c = L'_';
    return name;
}

std::wstring NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t buffer[32] = {};
    // Eight digits, a hyphen and six digits make 15 characters, well within the buffer of 32. Year
    // first means that names with the same prefix sort by time.
    std::wcsftime(buffer, 32, L"%Y%m%d-%H%M%S", &local);
    return buffer;
}

// State that DoImport hands to AddImportedEntry through the callback's void pointer. It owns
// nothing: view, criteria and serverName are borrowed and must outlive the enumeration.
struct SImportContext
{
    CVJournalView* view = nullptr;
    const JournalFilterCriteria* criteria = nullptr;
    // Entries seen so far, filtered ones included; count is the file's total, so the two together
    // give the progress.
    std::size_t counter = 0;
    std::size_t count = 0;
    std::uint16_t serverId = 0;
    const std::wstring* serverName = nullptr;
    bool failed = false;
};

} // namespace

// Hands back the previous chooser so that the caller can restore it afterwards. Passing an empty
// function brings the file dialogs back.
CVJournalView::FileChooser CVJournalView::SetFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(g_fileChooser);
    g_fileChooser = std::move(chooser);
    return previous;
}

std::wstring CVJournalView::AskExportPath(const std::wstring& defaultName)
{
    // An installed chooser replaces the dialog entirely; an export has no folder to propose, hence
    // the empty last argument.
    if (g_fileChooser)
        return g_fileChooser(false, defaultName, std::wstring());
    CFileDialog dialog(FALSE, L"xml", defaultName.c_str(),
                       OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_SHAREAWARE | OFN_EXPLORER | OFN_ENABLESIZING,
                       kXmlFilter, this);
    dialog.m_ofn.lpstrTitle = L"Export selected journal entries to...";
    dialog.SetFileNameBufferSize(kNameBufferChars);
    return dialog.DoModal() == IDOK ? std::wstring(dialog.GetPathName()) : std::wstring();
}

// DoImport fills at most one of the two arguments: remembered when that file still exists,
// otherwise the folder it was in.
std::wstring CVJournalView::AskImportPath(const std::wstring& remembered, const std::wstring& folder)
{
    if (g_fileChooser)
        return g_fileChooser(true, remembered, folder);
    CFileDialog dialog(TRUE, L"xml", remembered.c_str(),
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_SHAREAWARE |
                           OFN_EXPLORER | OFN_ENABLESIZING,
                       kXmlFilter, this);
    dialog.m_ofn.lpstrTitle = L"Please select the journal backup file you want to import from";
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.SetFileNameBufferSize(kNameBufferChars);
    return dialog.DoModal() == IDOK ? std::wstring(dialog.GetPathName()) : std::wstring();
}

int CVJournalView::AskSlowExport(std::size_t count)
{
    XMSGBOXPARAMS params;
    // Only the captions change. The answers remain IDYES and IDNO, which is what DoExport tests.
    params.buttonTexts[IDYES] = L"C&ontinue";
    params.buttonTexts[IDNO] = L"&Optimize";
    const std::wstring caption = kez::win::GetApplicationCaption() + L" - Journal";
    const std::wstring text = L"You have selected " + Grouped(count) +
                              L" entries for export.\n"
                              L"Since you didn't check 'Optimize search for export'\n"
                              L"important data (Details) needed for the export\n"
                              L"has to be read in for each selected entry.\n"
                              L"Press 'Continue' to go on with the slow export.\n"
                              L"Press 'Optimize' to automatically start the optimized search first.";
    return XMessageBox(GetSafeHwnd(), text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION, &params);
}

void CVJournalView::StartExport()
{
    // DoExport opens modal dialogs, which keep dispatching messages, so a second command can
    // arrive while the first export is still waiting for an answer. The flag turns it away, and
    // every exit of DoExport clears it again.
    if (m_bExportRunning)
        return;
    m_bExportRunning = true;
    DoExport();
}

void CVJournalView::StartImport()
{
    if (m_bImportRunning)
        return;
    m_bImportRunning = true;
    DoImport();
}

void CVJournalView::ToggleImport()
{
    if (m_bImportRunning)
        CancelImport();
    else
        StartImport();
}

// Works in stages: selection, check that the entries' Data is obtainable, target path, collecting
// the records, saving. Nothing is written to the file before all records are collected. Returns
// true only when the save succeeded; an empty selection, a cancel and a failure all give false.
bool CVJournalView::DoExport()
{
    // Set here as well because this method is public and can be entered without StartExport.
    m_bExportRunning = true;
    const std::vector<int> selected = SelectedIndices();
    if (selected.empty()) {
        CancelExport();
        return false;
    }
    // May be null. That matters only when the rows lack their Data; with m_bDataRead set the
    // export needs no connection.
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_usServerId);
    if (!m_bDataRead) {
        if (!server) {
            AfxMessageBox(L"Sorry,\nexport cannot be done, because important data is missing and server is not "
                          L"available anymore to read it in!",
                          MB_ICONINFORMATION);
            if (GetSafeHwnd())
                SetFocus();
            CancelExport();
            return false;
        }
        // The question comes from 1000 entries up: 999 are read without asking, 1000 are not.
        if (selected.size() >= 1000) {
            const int answer = AskSlowExport(selected.size());
            if (answer == IDNO) {
                CancelExport();
                SetOptimizeChecked();
                ToggleSearch();
                return false;
            }
            if (answer != IDYES) {
                // Cancel and 0 are ordinary ways to stop. Another value is reported as unexpected,
                // but stops the export just the same.
                if (answer != IDCANCEL && answer != 0)
                    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
                CancelExport();
                if (GetSafeHwnd())
                    SetFocus();
                return false;
            }
        }
    }
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(m_strServerName, m_strServerHost, display, true);
    const std::wstring proposal = AsFileName(L"KezDbJournalLog_" + display + L"_" + NowText() + L"_" + m_strUserName);
    const std::wstring path = AskExportPath(proposal);
    if (path.empty()) {
        CancelExport();
        return false;
    }
    CWaitCursor wait;
    // Stored before the save, so the path is remembered even if writing fails. An import stores
    // its path only after the file has loaded.
    WriteLastUsedFile(path);
    // Pane 0 is borrowed for progress texts; both ways out below put this text back.
    const std::wstring remembered = GetStatusText(0);
    ShowProgress(static_cast<long>(selected.size()));
    SetStatusText(0, L"Preparing export file...");
    std::vector<SVSysJournalData> records;
    records.reserve(selected.size());
    CVListCtrl& list = m_lcJournalEntries;
    std::size_t counter = 0;
    for (const int index : selected) {
        // A list row of another type, or none at all, is reported and skipped, so records can end
        // up shorter than the selection.
        auto* row = dynamic_cast<CJournalRow*>(list.GetRowAt(static_cast<std::uint64_t>(index)));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A list row that is no journal row.", true);
            continue;
        }
        SVSysJournalData record;
        // A null server goes with rows that already hold their Data; otherwise the connection is
        // passed along so that the missing part can be read for this entry.
        if (!row->GetAsVSysJournalData(record, m_bDataRead ? nullptr : server)) {
            // An entry without its Data is no copy of it; the export and a delete after it stop.
            SetStatusText(0, remembered);
            HideProgress();
            CancelExport();
            kez::journal::SExchangeFailure failure;
            // The position counts from 1 among the collected records: with 4 stored, the failing
            // one is named as entry 5.
            failure.Set(kez::journal::EExchangeError::eNotExportable,
                        kez::journal::EntryPrefix(records.size() + 1) + L"its data could not be read from the server");
            ShowExchangeFailure(L"Sorry, the export failed!", failure);
            return false;
        }
        records.push_back(std::move(record));
        // Updates on each tenth record only, so 25 entries refresh the pane at 10 and 20 instead
        // of redrawing it every time.
        if (++counter % 10 == 0) {
            SetStatusText(0, Grouped(counter) + L" of " + Grouped(selected.size()) + L" journal entries exported");
            SetProgress(static_cast<long>(records.size()));
        }
    }
    SetStatusText(0, L"Saving export file...");
    CJournalExchangeFile file;
    // The names are stored as UTF-8, and DoImport converts them back. A negative result is a
    // failure; zero still counts as success.
    const int saved =
        file.Save(path, kez::utils::WideToUtf8(m_strServerName), kez::utils::WideToUtf8(m_strServerHost), records);
    SetStatusText(0, remembered);
    HideProgress();
    CancelExport();
    if (saved < 0)
        ShowExchangeFailure(L"Sorry, the export failed!", file.GetFailure());
    return saved >= 0;
}

// A file that could not be read or written is no silent cancel: the user learns why.
void CVJournalView::ShowExchangeFailure(const wchar_t* head, const kez::journal::SExchangeFailure& failure)
{
    const std::wstring text = std::wstring(head) + L"\n\nReason:\n" + failure.text;
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Loads the file first and touches the view only afterwards, so a cancel, a missing filter pane or
// an unreadable file leaves the old list and its server in place. Past that point the view
// describes the file rather than a search.
bool CVJournalView::DoImport()
{
    m_bImportRunning = true;
    std::wstring remembered = ReadLastUsedFile();
    std::wstring folder;
    std::error_code error;
    // The error_code overload reports an unreachable path as "no regular file" instead of
    // throwing. If "D:\logs\a.xml" is gone, the dialog starts in "D:\logs" with no name proposed.
    if (!remembered.empty() && !std::filesystem::is_regular_file(std::filesystem::path(remembered), error)) {
        const auto slash = remembered.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            folder = remembered.substr(0, slash);
        remembered.clear();
    }
    const std::wstring path = AskImportPath(remembered, folder);
    if (path.empty()) {
        CancelImport();
        return false;
    }
    CWaitCursor wait;
    CVJournalViewFilter* filter = GetFilterView();
    if (!filter) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No filter pane.", true);
        CancelImport();
        return false;
    }
    // Taken once before the enumeration, so the whole file is judged by the same criteria.
    const JournalFilterCriteria criteria(filter->GetFilterValues());
    CJournalExchangeFile file;
    const int count = file.Load(path);
    if (count < 0) {
        CancelImport();
        ShowExchangeFailure(L"Sorry, the import failed!", file.GetFailure());
        return false;
    }
    m_strServerName = kez::utils::Utf8ToWide(file.GetServerText());
    m_strServerHost = kez::utils::Utf8ToWide(file.GetHostText());
    m_strUserName.clear();
    CVListCtrl& list = m_lcJournalEntries;
    ClearList();
    // Paints the emptied list now; with redraw switched off next, the old rows would otherwise
    // stay on screen during the import.
    list.UpdateWindow();
    // Must be paired with SetRedraw(TRUE) below, so no early return may be added between the two.
    list.SetRedraw(FALSE);
    ApplyApplicationColumnWidth();
    WriteLastUsedFile(path);

    CKezDbServers* servers = CKezDbServers::Instance();
    // Stays 0, meaning no server, when the file lacks the server's name or its host.
    std::uint16_t serverId = 0;
    if (!m_strServerName.empty() && !m_strServerHost.empty()) {
        std::wstring display;
        CKezDbServerBase::BuildServerDisplayName(m_strServerName, m_strServerHost, display, true);
        CKezDbServer* connected = nullptr;
        serverId = servers->GetServerIdByName(display, &connected);
        // The file's own server wins if it is connected. Otherwise the filter pane's choice is
        // used, except that "all servers" (255) becomes 0, since no row may carry that id.
        if (serverId == 0 || !connected)
            serverId = filter->GetServerId() == kAllServers ? 0 : filter->GetServerId();
    }
    m_usServerId = serverId;
    m_pServerRegisteredName = serverId != 0 ? servers->GetServerName(serverId) : nullptr;
    // Imported rows carry their Data, so DoExport can write them out again without a server.
    m_bDataRead = true;
    m_bFromFile = true;
    SetStatusText(1, L"");

    ShowProgress(count);
    SImportContext context;
    context.view = this;
    context.criteria = &criteria;
    context.count = static_cast<std::size_t>(count);
    context.serverId = m_usServerId;
    context.serverName = m_pServerRegisteredName;
    // The context and the criteria live in this stack frame, so the callback may use them only
    // during this call.
    file.Enumerate(&CVJournalView::AddImportedEntry, &context);
    HideProgress();
    // The first number counts listed rows: if the filter rejects 20 of 100 entries, the text reads
    // "80 of 100".
    SetStatusText(0, Grouped(list.GetRowCount()) + L" of " + Grouped(static_cast<std::uint64_t>(count)) +
                         L" journal entries imported");
    SetStatusText(1, GetServerText());
    // The rows were inserted without updating the control's count, so it is set once here, before
    // sorting and before drawing resumes.
    list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    list.Sort(false);
    list.SetRedraw(TRUE);
    list.Invalidate();
    CancelImport();
    return true;
}

bool CVJournalView::AddImportedEntry(const VSysJournalData& entry, void* data)
{
    auto* context = static_cast<SImportContext*>(data);
    if (!context || !context->view)
        return false;
    CVJournalView& view = *context->view;
    // Counted before the filter, so progress follows the position in the file, not the number of
    // rows listed.
    ++context->counter;
    if (context->counter % 100 == 0) {
        view.SetStatusText(0, Grouped(context->counter) + L" of " + Grouped(context->count) + L" journal entries");
        view.SetProgress(static_cast<long>(context->counter));
    }
    // An inactive filter lets everything through. A rejected entry returns true just like a listed
    // one; false is kept for failures.
    if (context->criteria && context->criteria->m_bActive && IsFilteredOut(entry, *context->criteria))
        return true;
    auto* row = new (std::nothrow) CJournalRow(context->serverId, context->serverName, entry);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The journal row could not be made.", true);
        return false;
    }
    // Once inserted, the row is left to the list; if the insertion fails it still belongs to this
    // method and is deleted here.
    if (!view.m_lcJournalEntries.InsertRow(row, /*updateCount=*/false, false, false, /*append=*/false, 0)) {
        delete row;
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The journal row could not be listed.", true);
        return false;
    }
    return true;
}

bool CVJournalView::IsOptimizeChecked()
{
    CVJournalFrame* frame = GetJournalFrame();
    // Without a frame the option counts as not checked.
    return frame && frame->IsOptimizeForExport();
}

void CVJournalView::SetOptimizeChecked()
{
    if (CVJournalFrame* frame = GetJournalFrame())
        frame->SetOptimizeForExport(true);
}
