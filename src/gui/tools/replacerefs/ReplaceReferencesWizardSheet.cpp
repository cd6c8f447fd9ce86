/*
 * Runs a two-page wizard over a selection and a replacement map that the caller passes by pointer.
 * The selection is filtered once, on first use, down to file rows whose type can hold references,
 * and replacements are then stored in the map under their reference. Whether the map holds an
 * entry decides the state of the Finish button. Finishing, cancelling and closing share one
 * completion step, which posts the result to the owner window; a modeless sheet then destroys its
 * window and finally deletes itself.
 */
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage1.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage2.h"

#include <QTimer>

#include <algorithm>
#include <new>

namespace {

// Types whose objects hold no references.
constexpr std::uint16_t kTypesWithoutReferences[] = {1, 2, 47, 49, 51, 148, 167, 195, 212, 256};
// Types that cannot be referenced.
constexpr std::uint16_t kTypesNotReferenced[] = {1, 2, 47, 48, 148, 167, 212, 256};

template <std::size_t N> bool Contains(const std::uint16_t (&types)[N], std::uint16_t type)
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

} // namespace

BEGIN_MESSAGE_MAP(CReplaceReferencesWizardSheet, CPropertySheet)
ON_COMMAND(ID_WIZFINISH, &CReplaceReferencesWizardSheet::OnFinish)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CReplaceReferencesWizardSheet::CReplaceReferencesWizardSheet(
    CWnd* ownerWindow, UINT completionMessage,
    // NOLINTNEXTLINE(modernize-pass-by-value): the owner's form
    const std::wstring& name, std::uint16_t serverId, std::vector<CRow*>* selection,
    CRowFilesReplacementMap* replacements)
    : CPropertySheet(L"", ownerWindow, 0), m_ownerWindow(ownerWindow), m_name(name), m_serverId(serverId),
      m_selection(selection), m_replacements(replacements), m_completionMessage(completionMessage)
{
    SetWizardMode();
    m_psh.dwFlags &= ~PSH_HASHELP;
    // A failed allocation leaves the pointer null and is reported; the wizard then simply lacks
    // that page, and the destructor's delete of null does nothing.
    m_page1 = new (std::nothrow) CReplaceReferencesWizardPage1();
    if (m_page1)
        AddPage(m_page1);
    else
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
    m_page2 = new (std::nothrow) CReplaceReferencesWizardPage2();
    if (m_page2)
        AddPage(m_page2);
    else
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
}

CReplaceReferencesWizardSheet::~CReplaceReferencesWizardSheet()
{
    // A sheet whose window never existed still owns its pages.
    delete m_page1;
    delete m_page2;
}

bool CReplaceReferencesWizardSheet::IsValidSelectionType(std::uint16_t typeId)
{
    return !Contains(kTypesWithoutReferences, typeId);
}

bool CReplaceReferencesWizardSheet::IsValidSelectionRow(const CRow* row)
{
    const auto* file = dynamic_cast<const CRowFiles*>(row);
    return file && IsValidSelectionType(file->GetType());
}

bool CReplaceReferencesWizardSheet::IsOfferedReferenceType(std::uint16_t typeId)
{
    // The two type lists differ: 49 is offered as a reference yet is no valid selection, while 48
    // is a valid selection yet is not offered.
    return !Contains(kTypesNotReferenced, typeId);
}

std::vector<CRow*>* CReplaceReferencesWizardSheet::FillVectorOfpRowFilesValid()
{
    if (m_selectionFiltered) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"the selection is filtered already", true);
        return m_selection;
    }
    // Set before the null check, so a missing selection counts as filtered too and the getters do
    // not run the filter again.
    m_selectionFiltered = true;
    if (!m_selection)
        return m_selection;
    std::vector<CRow*>& rows = *m_selection;
    // Compacts in place: the write position never passes the read position, so no unread row is
    // overwritten. With types 4, 47, 5 the row of type 47 is deleted, the third row moves to index
    // 1, and the erase leaves two rows.
    auto kept = rows.begin();
    for (CRow* row : rows) {
        if (IsValidSelectionRow(row))
            *kept++ = row;
        else if (dynamic_cast<CRowFiles*>(row))
            delete row; // a file row of a type without references
    }
    rows.erase(kept, rows.end());
    return m_selection;
}

std::size_t CReplaceReferencesWizardSheet::GetValidCount()
{
    if (!m_selectionFiltered)
        FillVectorOfpRowFilesValid();
    return m_selection ? m_selection->size() : 0;
}

CRowFiles* CReplaceReferencesWizardSheet::GetValidRow(std::size_t index)
{
    if (!m_selectionFiltered)
        FillVectorOfpRowFilesValid();
    CRowFiles* row = nullptr;
    // An index past the end and a null selection both leave the row null, which is reported below.
    if (m_selection && index < m_selection->size())
        row = dynamic_cast<CRowFiles*>((*m_selection)[index]);
    if (!row)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"no valid row at the index", true);
    return row;
}

void CReplaceReferencesWizardSheet::SetReplacement(const CRowFiles& reference, const CRowFiles& replacement)
{
    if (!m_replacements)
        return;
    // The map keeps the file columns only: the list's own columns refer to rows of the list.
    CRowFiles key(reference);
    // Without this the lookup key would carry the list's columns, unlike the keys already stored.
    key.RemoveValue(CReplaceReferencesWizardPage2::kColumnBy);
    key.RemoveValue(CReplaceReferencesWizardPage2::kColumnReplacement);
    auto entry = m_replacements->find(key);
    // The copy of the key is only a first value, overwritten by the assignment below; a reference
    // that already has an entry keeps its key and gets the new replacement.
    if (entry == m_replacements->end())
        entry = m_replacements->emplace(key, key).first;
    entry->second = replacement;
    entry->second.RemoveValue(CReplaceReferencesWizardPage2::kColumnBy);
    entry->second.RemoveValue(CReplaceReferencesWizardPage2::kColumnReplacement);
    // Finish is enabled when the map holds one entry; further entries leave the buttons as they
    // are.
    if (m_replacements->size() == 1)
        SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CReplaceReferencesWizardSheet::RemoveReplacement(const CRowFiles& reference)
{
    if (!m_replacements)
        return;
    // Entries are matched through the primary key, so the row passed in is not stripped of its
    // list columns first.
    std::erase_if(*m_replacements, [&reference](const auto& entry) {
        return entry.first.IsEqualInKey(reference, CRowFilesPrimaryKey::GetKey());
    });
    if (m_replacements->empty())
        SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
}

void CReplaceReferencesWizardSheet::ClearReplacements()
{
    if (m_replacements)
        m_replacements->clear();
    SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
}

BOOL CReplaceReferencesWizardSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        // A result of zero means the main window gave no icon, and the sheet's own is left alone.
        const LRESULT icon = main->SendMessage(WM_GETICON, ICON_SMALL, 0);
        if (icon)
            SendMessage(WM_SETICON, ICON_SMALL, icon);
    }
    return TRUE;
}

void CReplaceReferencesWizardSheet::Complete(WPARAM result, int endCode)
{
    // Lets the first ending win: a close that arrives after Finish posts no second message to the
    // owner.
    if (m_completed)
        return;
    m_completed = true;
    ShowWindow(SW_HIDE);
    if (m_ownerWindow && m_ownerWindow->GetSafeHwnd())
        m_ownerWindow->PostMessage(m_completionMessage, result, 0);
    EndDialog(endCode);
    if (!IsModal() && GetSafeHwnd()) {
        // After the command that ended the sheet has returned, unless it is gone by then.
        QTimer::singleShot(0, GetWidget(), [hwnd = GetSafeHwnd()] {
            if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                sheet->DestroyWindow();
        });
    }
}

void CReplaceReferencesWizardSheet::OnFinish()
{
    // Only the enabled Finish button finishes: the map then holds a replacement.
    const CWnd* finish = GetDlgItem(ID_WIZFINISH);
    if (!finish || !finish->IsWindowEnabled() || !finish->IsWindowVisible())
        return;
    // The owner receives 1 as the message's WPARAM for a finished wizard and 0 for a cancelled
    // one.
    Complete(1, IDOK);
}

void CReplaceReferencesWizardSheet::OnCancel()
{
    Complete(0, IDCANCEL);
}

void CReplaceReferencesWizardSheet::OnClose()
{
    OnCancel();
}

void CReplaceReferencesWizardSheet::OnDestroy()
{
    // Page windows go first, before the base class handles the destruction; pages without a window
    // are skipped, and the page objects live on until the destructor.
    for (int i = 0; i < GetPageCount(); ++i) {
        if (CPropertyPage* page = GetPage(i); page && page->GetSafeHwnd())
            page->DestroyWindow();
    }
    CPropertySheet::OnDestroy();
}

void CReplaceReferencesWizardSheet::PostNcDestroy()
{
    CPropertySheet::PostNcDestroy();
    // A modal sheet belongs to its caller.
    if ((m_psh.dwFlags & PSH_MODELESS) != 0)
        delete this;
}
