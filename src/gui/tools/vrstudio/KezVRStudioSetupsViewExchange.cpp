// The export of the selected setups to an XML file and the import of such a file into the
// view's server.

#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/journal/AlertsXml.h"
#include "base/platform/singles/PathText.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Registry.h"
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
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsStatements.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <utility>

namespace {

// A finished export stores its path under this name and the next import proposes that file.
// DoExport builds a new name each time and does not read it.
constexpr const wchar_t* kLastUsedValue = L"LastUsedExportFile";
constexpr const wchar_t* kFilter = L"XML files (*.xml)|*.xml||";
// Counted in characters with the terminator included, so a proposal can fill at most 1047 of them.
constexpr std::size_t kFileBuffer = 1048;

// Function-local, so it is constructed on first use. While the function is empty, ChoosePath shows
// the file dialog.
CKezVRStudioSetupsView::PathChooser& Chooser()
{
    static CKezVRStudioSetupsView::PathChooser chooser;
    return chooser;
}

// Works like Chooser, for the question in AskOverwrite.
CKezVRStudioSetupsView::OverwriteQuestion& Question()
{
    static CKezVRStudioSetupsView::OverwriteQuestion question;
    return question;
}

// Reading and writing the remembered file both build their key here, which keeps them on the same
// registry path.
std::wstring SettingsKey()
{
    return GetRegistryRootKeyPath() + L"\\" + CKezVRStudioSetupsFrame::kSettingsKey + L"\\general";
}

// Eight digits, a hyphen and six digits make 15 characters, well within the 32-byte buffer. The
// largest unit comes first, so file names that differ only in the stamp sort by time, and no
// character in it is forbidden in a file name.
std::wstring LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return kez::utils::Utf8ToWide(text);
}

// The tail continues the sentence begun with "The specified file", so callers start it with a verb
// in lower case.
std::wstring FileMessage(const wchar_t* head, const std::wstring& path, const wchar_t* tail)
{
    return std::wstring(head) + L"\n\nReason:\nThe specified file\n'" + path + L"'\n" + tail;
}

void Inform(const std::wstring& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

// The row's Value in UTF-8; empty when it is absent or null.
std::string ValueOf(const CRowKezVRStudioSetup& row)
{
    // Two levels can be missing: the row may have no value object, and the object may hold null.
    // Both give the same result as a stored empty text.
    const AD<std::wstring>* value = row.GetValue();
    const std::wstring* text = value ? value->Get() : nullptr;
    return text ? kez::utils::ToUtf8(*text) : std::string();
}

// Tells a stored empty text from an absent or null one, which ValueOf answers alike.
bool HasValue(const CRowKezVRStudioSetup& row)
{
    const AD<std::wstring>* value = row.GetValue();
    return value && value->Get() != nullptr;
}

// Pane 0 keeps its text for the time of the export, pane 2 shows the progress.
class CExportProgress
{
public:
    CExportProgress(CFMFCStatusBar* status, long total) : m_status(status)
    {
        // Without a status bar each member does nothing, so the export runs the same way with no
        // display.
        if (!m_status)
            return;
        // Must be read before the SetPaneText below replaces it; the destructor puts it back
        // however the scope is left.
        m_kept = m_status->GetPaneText(0);
        m_status->EnablePaneProgressBar(2, total);
        m_status->SetPaneText(0, L"Preparing export file...", TRUE);
    }
    ~CExportProgress()
    {
        if (!m_status)
            return;
        m_status->SetPaneText(0, m_kept.c_str(), TRUE);
        m_status->EnablePaneProgressBar(2, -1);
    }
    // A copy would restore the pane a second time when it is destroyed, possibly while the export
    // is still running.
    CExportProgress(const CExportProgress&) = delete;
    CExportProgress& operator=(const CExportProgress&) = delete;

    // done counts the rows collected so far, beginning with 1: with 3 and 12 the text starts with
    // "3 of 12".
    void Step(long done, long total)
    {
        if (!m_status)
            return;
        const std::wstring text = KezUtilities::FormatNumber(done) + L" of " + KezUtilities::FormatNumber(total) +
                                  L" Kez VR Studio Setups exported";
        m_status->SetPaneText(0, text.c_str(), TRUE);
        m_status->SetPaneProgress(2, done);
    }
    void Saving()
    {
        if (m_status)
            m_status->SetPaneText(0, L"Saving export file...", TRUE);
    }

private:
    CFMFCStatusBar* m_status;
    std::wstring m_kept;
};

} // namespace

// Answers the replaced function, so a caller can install its own for a while and then hand the old
// one back.
CKezVRStudioSetupsView::PathChooser CKezVRStudioSetupsView::SetPathChooser(PathChooser chooser)
{
    return std::exchange(Chooser(), std::move(chooser));
}

CKezVRStudioSetupsView::OverwriteQuestion CKezVRStudioSetupsView::SetOverwriteQuestion(OverwriteQuestion question)
{
    return std::exchange(Question(), std::move(question));
}

std::wstring CKezVRStudioSetupsView::GetLastUsedExportFile()
{
    CRegistryUtility registry(SettingsKey(), HKEY_CURRENT_USER);
    return registry.GetString(kLastUsedValue, std::wstring(), false, false, false);
}

bool CKezVRStudioSetupsView::SetLastUsedExportFile(const std::wstring& path)
{
    CRegistryUtility registry(SettingsKey(), HKEY_CURRENT_USER);
    return registry.WriteString(kLastUsedValue, path, false, false);
}

std::wstring CKezVRStudioSetupsView::ChoosePath(bool open, const std::wstring& proposal, const std::wstring& folder)
{
    // An installed chooser replaces the dialog altogether, including the dialog's own question
    // before an existing file is overwritten. DoExport does not ask that question itself.
    if (Chooser())
        return Chooser()(this, open, proposal, folder);
    const DWORD flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_SHAREAWARE | OFN_NOCHANGEDIR |
                        (open ? OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(open ? TRUE : FALSE, L"xml", nullptr, flags, kFilter, this);
    dialog.SetFileNameBufferSize(kFileBuffer);
    // A longer name than the buffer holds is cut; the user sees and may change it.
    const std::wstring start = proposal.substr(0, kFileBuffer - 1);
    // lpstrFile has to point to the enlarged buffer, so the size is set before this copy. The
    // terminator lands at index 1047 at the latest, the last place in the buffer.
    std::copy(start.begin(), start.end(), dialog.m_ofn.lpstrFile);
    dialog.m_ofn.lpstrFile[start.size()] = L'\0';
    dialog.m_ofn.lpstrTitle = open ? L"Please select the Kez VR Studio Setups export file you want to import from"
                                   : L"Export selected Kez VR Studio Setups to...";
    // Only the pointer is stored. The string belongs to the caller and outlives DoModal.
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::wstring();
}

UINT CKezVRStudioSetupsView::AskOverwrite(const std::wstring& text)
{
    // The function has to answer with the CDlgAskExtended button values, because DoImport compares
    // the result with them.
    if (Question())
        return Question()(this, text);
    CDlgAskExtended ask(this, text, L"Question", CDlgAskExtended::eIconQuestion, false);
    ask.ButtonText(CDlgAskExtended::eYes, L"&Yes");
    ask.ButtonText(CDlgAskExtended::eYesToAll, L"Yes &to all");
    ask.ButtonText(CDlgAskExtended::eNo, L"&No");
    ask.ButtonText(CDlgAskExtended::eNoToAll, L"No to &all");
    ask.ButtonText(CDlgAskExtended::eCancel, L"&Cancel");
    // Pressing Enter without choosing keeps the listed setup as it is.
    ask.DefaultButton(CDlgAskExtended::eNo);
    return static_cast<UINT>(ask.DoModal());
}

// ---- Export ----

bool CKezVRStudioSetupsView::DoExport()
{
    if (!CanView())
        return false;
    CWaitCursor wait;
    // An import finds a setup by its StudioID and CameraID, so a file naming one pair twice could
    // not be matched to single rows again.
    if (!CheckForDuplicates(true)) {
        Inform(L"Sorry, the export cannot be done!\n\nReason:\nThere are one or more duplicate Kez VR Studio Setups "
               L"in the selection!\n\nPlease try again after you have deleted them.");
        return false;
    }
    // The dialog runs a message loop in which row notifications can change the list. The rows and
    // their number are therefore read after it has closed.
    const std::wstring path =
        ChoosePath(false, L"KezVRStudioSetups_" + ServerDisplayName() + L"_" + LocalTimeStamp(), L"");
    if (path.empty())
        return false;

    SVRStudioSetupsExport content;
    content.namingService = kez::utils::ToUtf8(m_strNamingService);
    content.server = kez::utils::ToUtf8(m_strServerName);
    const long total = static_cast<long>(GetSelectedCount());
    int written = -1;
    kez::journal::SExchangeFailure failure;
    {
        // The enclosing block ends before the message boxes below, so the status bar has its
        // former text back when one of them opens.
        CExportProgress progress(GetpKezVRStudioSetupsStatusBar(), total);
        // Starting at -1 includes row 0; each further call searches behind item, so the file keeps
        // the order of the list.
        for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0;
             item = m_list.GetNextItem(item, LVNI_SELECTED)) {
            const auto* row =
                dynamic_cast<const CRowKezVRStudioSetup*>(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
            if (!row)
                break;
            content.setups.push_back({row->GetStudioID(), row->GetCameraID(), ValueOf(*row)});
            progress.Step(static_cast<long>(content.setups.size()), total);
        }
        progress.Saving();
        // Written beside the file and renamed over it: a refused export leaves the file as it was.
        written = WriteVRStudioSetupsXmlFile(KezSingles::WideToPath(path), content, &failure);
    }
    // Both results are told as a file that cannot be opened for writing; other non-zero results
    // show the text the writer left in failure.
    if (written == -2 || written == -3) {
        Inform(FileMessage(L"Sorry, the export failed!", path,
                           L"could not be opened for writing!\n\nPlease try again\n1.) with a different file name "
                           L"or\n2.) after checking the privileges on the file specified or its attributes."));
        return false;
    }
    if (written != 0) {
        Inform(L"Sorry, the export failed!\n\nReason:\n" + failure.text);
        return false;
    }
    // Reached only after a successful write, so a cancelled or failed export keeps the path
    // remembered before.
    SetLastUsedExportFile(path);
    return true;
}

// ---- Import ----

bool CKezVRStudioSetupsView::DoImport()
{
    if (!CanImport())
        return false;
    CWaitCursor wait;
    // All rows count here, not just the selected ones: FindSetup answers the first row of a pair,
    // so a second one would never be compared or updated.
    if (!CheckForDuplicates(false)) {
        Inform(L"Sorry, the import cannot be done!\n\nReason:\nThere are one or more duplicate Kez VR Studio "
               L"Setups!\n\nPlease try again after you have deleted them.");
        return false;
    }
    // Acquired before the file dialog, so nobody picks a file for an import that cannot start. The
    // session comes from this object, which therefore has to stay in scope until the last
    // statement has run.
    CVAcquireWorkerSession acquire(
        L"CKezVRStudioSetupsView::DoImport", m_usServerId, nullptr,
        L"Sorry, the import cannot be done!\n\nReason:\nYou are not logged into a Kez QZ Server!",
        L"Sorry, the import cannot be done right now!\n\nReason:\nNo worker session for updating the Kez QZ Server "
        L"could be acquired.\nPlease wait until another job is done and then try again.");
    CKezDbServerBase* session = acquire.GetSession();
    if (!session)
        return false;

    std::wstring proposal = GetLastUsedExportFile();
    std::wstring folder;
    // folder is still empty here, and this call is the one place that can fill it before both
    // strings go to the dialog.
    kez::utils::ForgetMissingRememberedFile(proposal, folder);
    const std::wstring path = ChoosePath(true, proposal, folder);
    if (path.empty())
        return false;

    // The reader caps the file's size, its nodes and its entries.
    SVRStudioSetupsExport content;
    kez::journal::SExchangeFailure failure;
    // One error value separates a file that cannot be opened from one that can be opened but not
    // understood, since the user needs different advice for each.
    if (ReadVRStudioSetupsXmlFile(KezSingles::WideToPath(path), content, &failure) != 0) {
        Inform(failure.error == kez::journal::EExchangeError::eCannotOpen
                   ? FileMessage(L"Sorry, the import failed!", path,
                                 L"could not be opened for reading!\n\nPlease try again\n1.) with a different file "
                                 L"name or\n2.) after checking the privileges on the file specified or its "
                                 L"attributes.")
                   : FileMessage(L"Sorry, the import failed!", path,
                                 L"seems not to be a valid XML file containing Kez VR Studio Setups!\n\nPlease try "
                                 L"again with another file."));
        return false;
    }
    // A readable file without entries is refused with its own message and is not remembered.
    if (content.setups.empty()) {
        Inform(FileMessage(L"Sorry, the import failed!", path,
                           L"does not contain a single Kez VR Studio Setup!\n\nPlease try again with another file."));
        return false;
    }
    // Stored before the loop, so the file is proposed again even if the user cancels at one of the
    // questions.
    SetLastUsedExportFile(path);

    // The answer lives across entries. Starting with No makes the first listed pair ask; Yes and
    // No hold for one entry, the "to all" answers for the rest. With three listed pairs answered
    // No and then Yes to all, the first is kept, the second and third may be overwritten, and no
    // third question appears.
    UINT answer = CDlgAskExtended::eNo;
    // Pairs this import inserted: the list learns of them only from later notifications, and
    // a file naming a new pair twice must not make two rows of it.
    std::set<std::pair<short, short>> inserted;
    for (const SVRStudioSetupXmlEntry& entry : content.setups) {
        const CRowKezVRStudioSetup* listed = FindSetup(entry.studioId, entry.cameraId);
        if (!listed) {
            // For a new pair given twice, the first insert into the set succeeds and sends the
            // statement; the second is refused and skipped, so the first entry's value counts. If
            // the list has learned of the row in between, FindSetup finds it and the second entry
            // takes the overwrite path instead.
            if (inserted.insert({entry.studioId, entry.cameraId}).second)
                kez::vrstudio::ExecuteAndRead(
                    *session, kez::vrstudio::BuildInsertStatement(entry.studioId, entry.cameraId, entry.value));
            continue;
        }
        // What the list holds now: the question's loop may take the row away.
        const CUUID row = listed->GetRowUUID();
        // These are copies, and listed must not be used after AskOverwrite, since the pointer may
        // then be stale.
        const bool hadValue = HasValue(*listed);
        const std::string value = ValueOf(*listed);
        if (answer == CDlgAskExtended::eYes || answer == CDlgAskExtended::eNo) {
            answer =
                AskOverwrite(L"A Kez VR Studio Setup with StudioID = '" + KezUtilities::FormatNumber(entry.studioId) +
                             L"' and CameraID = '" + KezUtilities::FormatNumber(entry.cameraId) +
                             L"' does already exist!\n\nDo you really want to overwrite it?");
            // Ends the import at once. Statements already sent for earlier entries stay in effect;
            // nothing here takes them back.
            if (answer == CDlgAskExtended::eCancel)
                return false;
        }
        // No to all skips listed pairs only: new pairs are handled above the question and are
        // still inserted.
        if (answer != CDlgAskExtended::eYes && answer != CDlgAskExtended::eYesToAll)
            continue;
        // Avoids needless updates. A listed "A" against "A" sends nothing, and neither does null
        // against an empty entry; "A" against an empty entry goes on and is cleared.
        const bool equal = value == entry.value || (!hadValue && entry.value.empty());
        if (equal)
            continue;
        // The row is addressed by its UUID, not by its pair. An empty entry clears the value
        // instead of storing an empty text.
        kez::vrstudio::ExecuteAndRead(*session, entry.value.empty()
                                                    ? kez::vrstudio::BuildClearValueStatement(row)
                                                    : kez::vrstudio::BuildSetValueStatement(row, entry.value));
    }
    // Says that the entries were worked through, which is also the case when each of them was
    // skipped.
    return true;
}
