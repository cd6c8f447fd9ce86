/*
 * Connects the settings file dialogs with CManagerProfileUtility. Both commands get their path
 * from AskForSettingsFile and stop when it is empty. An export writes to that path at once. An
 * import goes through PrepareSettingsImport, which looks at the file first, asks about the
 * programs it would set and hands it over only if the user does not say no.
 */
#include "gui/shell/frame/SettingsFileCommands.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/ManagerProfileUtility.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryKeyNode.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VRegistryExportImport.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/shell/frame/MainFrameServices.h"

#include <QDir>
#include <QStandardPaths>

namespace kez::shell {

namespace {

// An export asks before it replaces a file, whereas an import accepts only a path and file that
// exist.
constexpr DWORD kExportFlags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_SHAREAWARE | OFN_EXPLORER | OFN_ENABLESIZING;
constexpr DWORD kImportFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                               OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_ENABLESIZING;
constexpr std::size_t kMaxProgramsNamed = 20;

// Walks the keys depth first and takes the string values whose name ends in "Exe" in any case, so
// "EditorExe" and "editorexe" both count. The root adds nothing to the path: key B below A is
// listed as "A\B".
void CollectPrograms(const SRegistryKeyNode& node, const std::wstring& keyPath,
                     std::vector<SSettingsFileProgram>& programs)
{
    for (const SRegistryValueEntry& value : node.values) {
        if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || value.text.empty() ||
            !kez::utils::EndsWithNoCase(value.name, std::wstring(L"Exe")))
            continue;
        programs.push_back({keyPath, value.name, kez::utils::FromUtf8(value.text)});
    }
    for (const SRegistryKeyNode& sub : node.subKeys)
        CollectPrograms(sub, keyPath.empty() ? sub.name : keyPath + L"\\" + sub.name, programs);
}

// A cut-down one-line form of outside text for a question.
std::wstring Shown(const std::wstring& text)
{
    // The text comes out of the file, so line breaks and other control characters become '?' and
    // cannot add lines of their own to the question. A text of 300 characters is cut to its first
    // 260 and "...".
    constexpr std::size_t kMax = 260;
    std::wstring shown;
    for (wchar_t c : text.substr(0, kMax))
        shown += c < 0x20 ? L'?' : c;
    if (text.size() > kMax)
        shown += L"...";
    return shown;
}

// Whether the user takes the programs the file would set; true when it sets none.
bool ConfirmPrograms(const std::wstring& file)
{
    const std::vector<SSettingsFileProgram> programs = FindProgramPathsInSettingsFile(file);
    if (programs.empty())
        return true;
    const std::wstring name = GetApplicationName();
    std::wstring text = L"The settings file sets the following programs that the '" + name + L"' starts:\n\n";
    // With 23 programs the first 20 are named and the line "... and 3 more" follows, which keeps
    // the box at a readable height.
    for (std::size_t i = 0; i < programs.size() && i < kMaxProgramsNamed; ++i)
        text += Shown(programs[i].valueName) + L": " + Shown(programs[i].path) + L"\n";
    if (programs.size() > kMaxProgramsNamed)
        text += L"... and " + std::to_wstring(programs.size() - kMaxProgramsNamed) + L" more\n";
    text += L"\nImport them only when you trust the file.\n\nContinue anyway?";
    // No is the default button, so a hasty Enter does not accept the programs.
    return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

} // namespace

std::wstring GetDefaultSettingsExportName()
{
    std::wstring name =
        GetApplicationName(false) + L" settings-" + GetLocalComputerName() + L"-" + GetWindowsUserName();
    ReplaceInvalidFileNameChars(name, L"settings", false);
    return name;
}

std::wstring GetDefaultSettingsExportFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents location may be reported although the folder is not there, so its existence is
    // tested as well.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return folder.toStdWString();
}

std::vector<SSettingsFileProgram> FindProgramPathsInSettingsFile(const std::wstring& file)
{
    std::vector<SSettingsFileProgram> programs;
    SRegistryKeyNode tree;
    if (!CVRegistryExportImport::ReadSettingsFile(file, kez::utils::ToUtf8(CVRegistryExportImport::kKeyName), tree))
        return programs;
    // The empty start path makes the listed paths relative to the settings root.
    CollectPrograms(tree, std::wstring(), programs);
    return programs;
}

namespace {

// The settings file the user chooses in the open (open) or save dialog; empty when none.
std::wstring AskForSettingsFile(CWnd* pMainFrame, bool open, const std::wstring& title, const std::wstring& proposed,
                                const std::wstring& folder)
{
    CFileDialog dialog(open ? TRUE : FALSE, kSettingsFileExtension, nullptr, open ? kImportFlags : kExportFlags,
                       kSettingsFileFilter, pMainFrame, 0, TRUE);
    // The buffer has to get its full size before the proposed name is copied into it and before
    // the dialog runs.
    if (!dialog.SetFileNameBufferSize(kSettingsFileNameChars)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return std::wstring();
    }
    if (!proposed.empty()) {
        // One character is kept for the terminating null, so a proposal of 2000 characters is cut
        // to 1047.
        const std::wstring name = proposed.substr(0, kSettingsFileNameChars - 1);
        std::copy(name.begin(), name.end(), dialog.m_ofn.lpstrFile);
        dialog.m_ofn.lpstrFile[name.size()] = 0;
    }
    // Here and for the title m_ofn gets only a pointer, so both strings must live until DoModal
    // returns; they belong to the caller and do.
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return std::wstring();
    return dialog.GetPathName();
}

} // namespace

void ExportSettingsToFile(CWnd* pMainFrame)
{
    KEZ_FUNCTION_TRACE(L"kez::shell::ExportSettingsToFile");
    const std::wstring title = L"Export " + GetApplicationName(false) + L" settings (incl. layouts) to...";
    const std::wstring path =
        AskForSettingsFile(pMainFrame, false, title, GetDefaultSettingsExportName(), GetDefaultSettingsExportFolder());
    if (!path.empty())
        CManagerProfileUtility::ExportToFile(path, GetLocalComputerName(), GetWindowsUserName());
}

// False comes either from the user's No or from PrepareImportFromFile. A file whose header cannot
// be read goes to the latter without a question.
bool PrepareSettingsImport(const std::wstring& file)
{
    KEZ_FUNCTION_TRACE(L"kez::shell::PrepareSettingsImport");
    // A file the utility refuses is refused before anything is asked about it.
    if (CVRegistryExportImport::ReadSettingsFileHeader(file) == CVRegistryExportImport::eSuccess &&
        !ConfirmPrograms(file))
        return false;
    return CManagerProfileUtility::PrepareImportFromFile(file);
}

void ImportSettingsFromFile(CWnd* pMainFrame)
{
    KEZ_FUNCTION_TRACE(L"kez::shell::ImportSettingsFromFile");
    const std::wstring title = L"Import " + GetApplicationName(false) + L" settings (incl. layouts) from...";
    // With no name and no folder proposed, the dialog keeps its own starting point.
    const std::wstring path = AskForSettingsFile(pMainFrame, true, title, std::wstring(), std::wstring());
    if (!path.empty())
        PrepareSettingsImport(path);
}

} // namespace kez::shell
