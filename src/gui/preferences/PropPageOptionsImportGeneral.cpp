/*
 * Builds the import options page in code and edits a private copy of the import options,
 * m_options. OnInitDialog creates the controls, copies the manager's current set into m_options
 * and lets UpdateControls show it. The handlers then change only that copy and compare it twice:
 * with a freshly built set to enable "Set defaults", and with the manager's set to mark the page
 * modified. OnApply is the one place that hands the copy back to the manager. The browse handlers
 * run modal dialogs and put the process's working directory back before they store a choice.
 */
#include "gui/preferences/PropPageOptionsImportGeneral.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/FolderDialog.h"
#include "gui/controls/VFileDialog.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/ApplicationFolders.h"
#include "gui/preferences/ImportLogRoot.h"

#include <filesystem>
#include <system_error>

namespace {

using kez::preferences::CreatePageControl;
using ImportGeneralPage = CPropPageOptionsImportGeneral;
using ImportGeneral = COptionsImportGeneral;

// Returns a reference to the manager's own set, not a copy. Use it to compare or to copy from;
// writing through it would bypass OnApply and the modified state.
ImportGeneral& CurrentImportGeneral()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsImportGeneral();
}

// Builds a new set on each call, which the page uses as its defaults. Nothing is cached, so a
// comparison with it doesn't depend on earlier edits.
ImportGeneral FreshImportGeneral()
{
    return ImportGeneral(HKEY_CURRENT_USER);
}

// Pairs a list text with the number stored for it. The number travels as item data, so code never
// has to derive it from the list position.
struct SQualityEntry
{
    const wchar_t* text;
    int value;
};
// The order here is the order in the list. The first entry doubles as the fallback selection in
// UpdateControls, so a new entry put in front would change what an unknown stored value shows.
constexpr SQualityEntry kImageQualities[] = {
    {L"LOW", ImportGeneralPage::kImageQualityLow},
    {L"MEDIUM", ImportGeneralPage::kImageQualityMedium},
    {L"HIGH", ImportGeneralPage::kImageQualityHigh},
};

// Read-only keeps typed paths out while the text can still be selected and copied. The edits have
// no change handler, so each new path has to go through StoreText.
constexpr DWORD kPathEdit = WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;

} // namespace

// ON_COMMAND is enough for the buttons and the check box because a click arrives with notification
// code 0. The combo box reports CBN_SELCHANGE, which is not 0, and so needs ON_CONTROL.
BEGIN_MESSAGE_MAP(CPropPageOptionsImportGeneral, CPropPageOptionsBase)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_PB_BROWSE_LOG_FOLDER,
           &CPropPageOptionsImportGeneral::OnBnClickedBrowseLogFolder)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_PB_BROWSE_TEMP_FOLDER,
           &CPropPageOptionsImportGeneral::OnBnClickedBrowseTempFolder)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_PB_BROWSE_IMPORT_EXE,
           &CPropPageOptionsImportGeneral::OnBnClickedBrowseImportExe)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_PB_CLEAR_IMPORT_EXE,
           &CPropPageOptionsImportGeneral::OnBnClickedClearImportExe)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_CB_AUTO_START_RESUME,
           &CPropPageOptionsImportGeneral::OnBnClickedAutoStartResume)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsImportGeneral::IDC_CB_IMAGE_QUALITY,
           &CPropPageOptionsImportGeneral::OnCbnSelchangeImageQuality)
ON_COMMAND(CPropPageOptionsImportGeneral::IDC_PB_SET_DEFAULTS, &CPropPageOptionsImportGeneral::OnBnClickedSetDefaults)
ON_UPDATE_COMMAND_UI(CPropPageOptionsImportGeneral::IDC_PB_SET_DEFAULTS,
                     &CPropPageOptionsImportGeneral::OnUpdateSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsImportGeneral::CPropPageOptionsImportGeneral()
    : CPropPageOptionsBase(IDD, L"Import", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    // The size is in dialog units and must hold the layout in CreateControls with its margin of 7:
    // "Set defaults" ends at 236 + 57 = 293 across and 223 + 14 = 237 down, in a page of 300 by
    // 244.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 244);
}

CPropPageOptionsImportGeneral::~CPropPageOptionsImportGeneral() = default;

// Child windows get their tab order from the order of creation, so moving a call here also moves
// the control in the keyboard sequence.
void CPropPageOptionsImportGeneral::CreateControls()
{
    CreatePageControl(m_gbDirectories, *this, L"Button", L"Directories", 0, IDC_GB_DIRECTORIES, 7, 7, 286, 84);
    CreatePageControl(m_stLogFolder, *this, L"Static",
                      L"See below the root directory for log files written by imports; Press 'Browse...' to change it.",
                      SS_LEFT, IDC_ST_LOG_FOLDER, 14, 19, 272, 16);
    CreatePageControl(m_edLogFolder, *this, L"Edit", L"", kPathEdit, IDC_ED_LOG_FOLDER, 14, 37, 212, 12);
    CreatePageControl(m_pbBrowseLogFolder, *this, L"Button", L"Browse...", WS_TABSTOP, IDC_PB_BROWSE_LOG_FOLDER, 230,
                      36, 56, 14);
    CreatePageControl(
        m_stTempFolder, *this, L"Static",
        L"See below the root directory for temporary files used by imports; Press 'Browse...' to change it.", SS_LEFT,
        IDC_ST_TEMP_FOLDER, 14, 53, 272, 16);
    CreatePageControl(m_edTempFolder, *this, L"Edit", L"", kPathEdit, IDC_ED_TEMP_FOLDER, 14, 71, 212, 12);
    CreatePageControl(m_pbBrowseTempFolder, *this, L"Button", L"Browse...", WS_TABSTOP, IDC_PB_BROWSE_TEMP_FOLDER, 230,
                      70, 56, 14);

    CreatePageControl(m_gbBehavior, *this, L"Button", L"Behavior", 0, IDC_GB_BEHAVIOR, 7, 96, 286, 26);
    CreatePageControl(m_cbAutoStartResume, *this, L"Button", L"Automatically start import in case of 'Resume'",
                      WS_TABSTOP, IDC_CB_AUTO_START_RESUME, 14, 108, 272, 10);

    CreatePageControl(m_gbTroubleshooting, *this, L"Button", L"Troubleshooting", 0, IDC_GB_TROUBLESHOOTING, 7, 127, 286,
                      58);
    CreatePageControl(m_stImportExe, *this, L"Static",
                      L"Below you may set the complete path for the import executable. Use only in case of "
                      L"troubles!\nClear it to have regular import conditions.",
                      SS_LEFT, IDC_ST_IMPORT_EXE, 14, 138, 272, 26);
    CreatePageControl(m_edImportExe, *this, L"Edit", L"", kPathEdit, IDC_ED_IMPORT_EXE, 14, 167, 152, 12);
    CreatePageControl(m_pbClearImportExe, *this, L"Button", L"Clear", WS_TABSTOP, IDC_PB_CLEAR_IMPORT_EXE, 170, 166, 56,
                      14);
    CreatePageControl(m_pbBrowseImportExe, *this, L"Button", L"Browse...", WS_TABSTOP, IDC_PB_BROWSE_IMPORT_EXE, 230,
                      166, 56, 14);

    CreatePageControl(m_gbImageImport, *this, L"Button", L"Image import settings", 0, IDC_GB_IMAGE_IMPORT, 7, 190, 286,
                      28);
    CreatePageControl(m_stImageQuality, *this, L"Static", L"Image quality", SS_LEFT, IDC_ST_IMAGE_QUALITY, 14, 203, 70,
                      8);
    // Created directly, so the child and visible styles and the conversion from dialog units are
    // spelled out. For a drop-down list the height of 60 includes the opened list, not just the
    // closed field. The right edge, 88 + 138 = 226, lines up with the folder edits at 14 + 212.
    m_cbImageQuality.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                            ::DialogUnitsToPixels(88, 201, 138, 60), this, IDC_CB_IMAGE_QUALITY);

    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 223, 57,
                      14);
}

// The controls have to exist before the anchors, which refer to them by ID, and before
// UpdateControls writes to them. Controls with a left and a right anchor grow with the page; those
// with one anchor keep their size and follow that corner.
BOOL CPropPageOptionsImportGeneral::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    for (UINT id : {IDC_GB_DIRECTORIES, IDC_GB_BEHAVIOR, IDC_GB_TROUBLESHOOTING, IDC_GB_IMAGE_IMPORT, IDC_ED_LOG_FOLDER,
                    IDC_ED_TEMP_FOLDER, IDC_ED_IMPORT_EXE, IDC_CB_IMAGE_QUALITY})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    for (UINT id :
         {IDC_PB_BROWSE_LOG_FOLDER, IDC_PB_BROWSE_TEMP_FOLDER, IDC_PB_CLEAR_IMPORT_EXE, IDC_PB_BROWSE_IMPORT_EXE})
        AddAnchor(id, TOP_RIGHT);
    for (UINT id :
         {IDC_ST_LOG_FOLDER, IDC_ST_TEMP_FOLDER, IDC_ST_IMPORT_EXE, IDC_ST_IMAGE_QUALITY, IDC_CB_AUTO_START_RESUME})
        AddAnchor(id, TOP_LEFT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    // Replaces the defaults that the constructor put into m_options. UpdateControls doesn't touch
    // the "Set defaults" button, so its state is set separately here.
    m_options = CurrentImportGeneral();
    m_pbSetDefaults.EnableWindow(m_options != FreshImportGeneral() ? TRUE : FALSE);
    m_bShown = true;
    UpdateControls();
    return TRUE;
}

void CPropPageOptionsImportGeneral::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
}

// Copies m_options into the controls and changes neither the options nor the modified state, so
// callers update that state themselves. It can run repeatedly because the list is emptied before
// it is filled.
void CPropPageOptionsImportGeneral::UpdateControls()
{
    m_edLogFolder.SetWindowTextW(m_options.GetOptionString(ImportGeneral::idLogBaseDir).c_str());
    m_edTempFolder.SetWindowTextW(m_options.GetOptionString(ImportGeneral::idTempBaseDir).c_str());
    m_edImportExe.SetWindowTextW(m_options.GetOptionString(ImportGeneral::idKezImportExe).c_str());
    m_cbAutoStartResume.SetCheck(
        static_cast<int>(m_options.GetValue<bool>(ImportGeneral::idDoAutoStartResume) ? BST_CHECKED : BST_UNCHECKED));

    // While this is set, OnCbnSelchangeImageQuality returns at once, so refilling the list can't
    // overwrite the stored quality.
    m_bFilling = true;
    m_cbImageQuality.ResetContent();
    for (const SQualityEntry& entry : kImageQualities)
        m_cbImageQuality.SetItemData(m_cbImageQuality.AddString(entry.text), static_cast<DWORD_PTR>(entry.value));
    // A stored value without an entry shows "LOW" and stays stored until an entry is picked.
    const int quality = m_options.GetValue<int>(ImportGeneral::idImageQuality);
    // Looks for the entry whose item data equals the stored number. A stored 5 matches at index 1,
    // "MEDIUM"; a stored 3 matches nothing and leaves index 0 selected while m_options keeps the
    // 3.
    int selected = 0;
    for (int index = 0; index < m_cbImageQuality.GetCount(); ++index) {
        if (static_cast<int>(m_cbImageQuality.GetItemData(index)) == quality) {
            selected = index;
            break;
        }
    }
    m_cbImageQuality.SetCurSel(selected);
    m_bFilling = false;
}

// Both comparisons cover the whole option set, so changing a value back by hand also clears the
// modified state. Call it after m_options has its final value.
void CPropPageOptionsImportGeneral::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != FreshImportGeneral() ? TRUE : FALSE);
    SetModified(m_options != CurrentImportGeneral() ? TRUE : FALSE);
}

// Keeps the working copy and the read-only edit in step: store first, show the same text, then
// compare. An empty text is valid and is how the executable is cleared.
void CPropPageOptionsImportGeneral::StoreText(unsigned int optionId, CEdit& edit, const std::wstring& text)
{
    m_options.SetOptionValue<std::wstring>(optionId, text);
    edit.SetWindowTextW(text.c_str());
    UpdateState();
}

// Uses the overload that reports through an error code, so a missing folder doesn't throw. An
// empty start-up folder and a failed change are both reported, and the caller carries on in either
// case.
void CPropPageOptionsImportGeneral::RestoreWorkingDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    std::error_code error;
    if (!startup.empty())
        std::filesystem::current_path(std::filesystem::path(startup), error);
    if (startup.empty() || error)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// With no stored folder the dialog starts in a proposed one, and the proposal is kept so it can be
// cleaned up. If a folder is stored, the proposal stays default-constructed. Clean-up comes after
// the dialog and the storing, since the dialog needs its start folder until then.
void CPropPageOptionsImportGeneral::OnBnClickedBrowseLogFolder()
{
    std::wstring start = m_options.GetOptionString(ImportGeneral::idLogBaseDir);
    kez::preferences::SImportLogRootProposal proposal;
    if (start.empty()) {
        proposal = kez::preferences::ProposeImportLogRoot();
        start = proposal.folder;
    }
    CFolderDialog dialog(start.c_str(), kLogFolderTitle);
    const bool chosen = dialog.DoModal() == IDOK;
    RestoreWorkingDirectory();
    if (chosen)
        StoreText(ImportGeneral::idLogBaseDir, m_edLogFolder, dialog.GetFolderPath());
    // Only an empty folder goes; a failure is of no concern.
    kez::preferences::RemoveImportLogRootProposal(proposal);
}

void CPropPageOptionsImportGeneral::OnBnClickedBrowseTempFolder()
{
    const std::wstring start = m_options.GetOptionString(ImportGeneral::idTempBaseDir);
    CFolderDialog dialog(start.c_str(), kTempFolderTitle);
    // The answer is kept first so that the working directory is restored on cancel as well as on
    // OK.
    const bool chosen = dialog.DoModal() == IDOK;
    RestoreWorkingDirectory();
    if (chosen)
        StoreText(ImportGeneral::idTempBaseDir, m_edTempFolder, dialog.GetFolderPath());
}

void CPropPageOptionsImportGeneral::OnBnClickedBrowseImportExe()
{
    const std::wstring name = kDefaultKezImportExe;
    // The filter is a pair of shown text and pattern separated by bars and closed by two bars.
    // Here it becomes "Import executable (kez_import.exe)|kez_import.exe||", so only files of that
    // name are listed.
    const std::wstring filter = L"Import executable (" + name + L")|" + name + L"||";
    CVFileDialog dialog(TRUE, L"exe", nullptr,
                        OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHAREAWARE |
                            OFN_EXPLORER | OFN_ENABLESIZING,
                        filter.c_str(), this);
    dialog.SetFileNameBufferSize(1048);
    dialog.m_ofn.lpstrTitle = kImportExeTitle;
    // The folder of the chosen executable (a file path is no start folder), else the import folder.
    std::wstring startFolder = m_options.GetOptionString(ImportGeneral::idKezImportExe);
    if (startFolder.empty()) {
        startFolder = kez::preferences::GetApplicationFolders().GetImportDirectory();
    } else {
        // The error code keeps is_directory from throwing; a path that doesn't exist simply counts
        // as no directory. C:\Tools\kez_import.exe therefore gives C:\Tools.
        std::error_code error;
        const std::filesystem::path path(startFolder);
        if (!std::filesystem::is_directory(path, error))
            startFolder = path.parent_path().wstring();
    }
    // Only the pointer is stored, so startFolder must stay alive and unchanged until DoModal
    // returns.
    dialog.m_ofn.lpstrInitialDir = startFolder.c_str();
    const INT_PTR answer = dialog.DoModal();
    RestoreWorkingDirectory();
    if (answer == IDOK)
        StoreText(ImportGeneral::idKezImportExe, m_edImportExe, dialog.GetPathName());
}

void CPropPageOptionsImportGeneral::OnBnClickedClearImportExe()
{
    StoreText(ImportGeneral::idKezImportExe, m_edImportExe, std::wstring());
}

// Setting the check mark from code sends no click, so UpdateControls needs no m_bFilling guard for
// this box.
void CPropPageOptionsImportGeneral::OnBnClickedAutoStartResume()
{
    if (!m_bShown)
        return;
    m_options.SetOptionValue<bool>(ImportGeneral::idDoAutoStartResume, m_cbAutoStartResume.GetCheck() == BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsImportGeneral::OnCbnSelchangeImageQuality()
{
    if (!m_bShown || m_bFilling)
        return;
    const int index = m_cbImageQuality.GetCurSel();
    m_options.SetOptionValue<int>(ImportGeneral::idImageQuality,
                                  index == CB_ERR ? 0 : static_cast<int>(m_cbImageQuality.GetItemData(index)));
    // Updates the button and the modified state by way of OnUpdateSetDefaults instead of
    // UpdateState. FALSE leaves controls without a command handler as they are.
    UpdateData(TRUE);
    UpdateDialogControls(this, FALSE);
}

// Also refreshes the modified state, and does so even when no command object is passed.
void CPropPageOptionsImportGeneral::OnUpdateSetDefaults(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_options != FreshImportGeneral() ? TRUE : FALSE);
    SetModified(m_options != CurrentImportGeneral() ? TRUE : FALSE);
}

// Replaces every option on the page, but only in the working copy; the manager's set stays until
// OnApply. If that set already equals the defaults, the page ends up unmodified.
void CPropPageOptionsImportGeneral::OnBnClickedSetDefaults()
{
    m_options = FreshImportGeneral();
    UpdateControls();
    m_pbSetDefaults.EnableWindow(FALSE);
    SetModified(m_options != CurrentImportGeneral() ? TRUE : FALSE);
}

// Hands the copy over only if it differs from the current set. Having nothing to store counts as
// success, so TRUE is returned there too.
BOOL CPropPageOptionsImportGeneral::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    if (m_options != CurrentImportGeneral())
        CKezDbManagerOptions::Instance()->SetOptionsImportGeneral(m_options);
    return TRUE;
}
