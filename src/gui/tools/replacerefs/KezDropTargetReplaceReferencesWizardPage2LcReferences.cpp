/*
 * Turns a drag over the references list into a replacement for the row under the mouse. OnDragOver
 * marks that row with the list's drop highlight and shows it on the page; OnDropEx takes its
 * target from this highlight, not from the drop point. It then checks the header data before it
 * loads the contents, and writes an accepted object to both the row and the sheet. OnDragLeave
 * clears the highlight when the drag goes elsewhere.
 */
#include "gui/tools/replacerefs/KezDropTargetReplaceReferencesWizardPage2LcReferences.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/controls/VListCtrl.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage2.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"

#include <memory>

CKezDropTargetReplaceReferencesWizardPage2LcReferences::~CKezDropTargetReplaceReferencesWizardPage2LcReferences() =
    default;

CReplaceReferencesWizardPage2* CKezDropTargetReplaceReferencesWizardPage2LcReferences::PageOf(CWnd* wnd,
                                                                                              CVListCtrl** list)
{
    auto* control = dynamic_cast<CVListCtrl*>(wnd);
    auto* page = control ? dynamic_cast<CReplaceReferencesWizardPage2*>(control->GetParent()) : nullptr;
    // The list must be the page's references list itself, not just any list on that page. The
    // output pointer is written only on success, so callers test the returned page before they use
    // it.
    if (!page || control != &page->GetReferencesList())
        return nullptr;
    *list = control;
    return page;
}

void CKezDropTargetReplaceReferencesWizardPage2LcReferences::Refuse(const std::wstring& text)
{
    AfxMessageBoxNonBlocking(text, MB_ICONWARNING, GetApplicationName());
}

bool CKezDropTargetReplaceReferencesWizardPage2LcReferences::IsAcceptable(COleDataObject* dataObject)
{
    // The order matters: the header is read only from an existing object that offers the format,
    // and flag and count only after the header loaded. This also runs on every drag-over, so the
    // contents are not loaded here.
    return dataObject && dataObject->IsDataAvailable(ClipboardUtility::GetFormatKezFiles()) &&
           m_files.LoadHeader(dataObject) && !m_files.GetHeaderFlag(dataObject) && m_files.GetCount(dataObject) >= 1;
}

DROPEFFECT CKezDropTargetReplaceReferencesWizardPage2LcReferences::OnDragOver(CWnd* wnd, COleDataObject* dataObject,
                                                                              DWORD, CPoint point)
{
    CVListCtrl* list = nullptr;
    CReplaceReferencesWizardPage2* page = PageOf(wnd, &list);
    if (!page)
        return DROPEFFECT_NONE;
    // Data that are not acceptable get -1 and so take the same path as a point beside the rows.
    const int index = IsAcceptable(dataObject) ? list->HitTest(point) : -1;
    if (index >= 0 && page->GetReferenceRowAt(index)) {
        // Drag-over repeats while the mouse is held over the list. Moving within row 3 changes
        // nothing; going from row 3 to row 4 updates highlight and page once.
        if (list->GetDropHighlight() != index) {
            list->SetDropHighlight(index, true);
            page->ShowReference(index);
        }
        return DROPEFFECT_COPY;
    }
    // Clearing the highlight also leaves a following drop without a target row.
    list->SetDropHighlight(-1, true);
    page->ShowReference(-1);
    return DROPEFFECT_NONE;
}

void CKezDropTargetReplaceReferencesWizardPage2LcReferences::OnDragLeave(CWnd* wnd)
{
    CVListCtrl* list = nullptr;
    if (CReplaceReferencesWizardPage2* page = PageOf(wnd, &list)) {
        list->SetDropHighlight(-1, true);
        // The page goes back from the row under the drag to the selected one.
        page->ShowReference(page->GetSingleSelection());
    }
    CKezDropTargetCachedKezFiles::OnDragLeave(wnd);
}

DROPEFFECT CKezDropTargetReplaceReferencesWizardPage2LcReferences::OnDropEx(CWnd* wnd, COleDataObject* dataObject,
                                                                            DROPEFFECT, DROPEFFECT, CPoint)
{
    // The destructor runs on every return below, so the cached drag data never outlast the drop.
    struct SReset
    {
        CKezDropTargetReplaceReferencesWizardPage2LcReferences& target;
        ~SReset() { target.ResetCache(); }
    } reset{*this};

    CVListCtrl* list = nullptr;
    CReplaceReferencesWizardPage2* page = PageOf(wnd, &list);
    CReplaceReferencesWizardSheet* sheet = page ? page->GetSheet() : nullptr;
    if (!sheet)
        return DROPEFFECT_NONE;
    // The drag's picture is down already: Qt hides it before it hands over the drop, so it
    // covers none of the refusals below.
    const int target = list->GetDropHighlight();
    // Cleared only after the target was read, as the highlight is the sole record of it, and
    // before the checks, so that no refusal leaves a row marked.
    list->SetDropHighlight(-1, true);
    // Archive objects, empty drags and drops beside a row are refused silently.
    if (!IsAcceptable(dataObject))
        return DROPEFFECT_NONE;
    CReplaceReferencesWizardPage2::CReferenceRow* reference = page->GetReferenceRowAt(target);
    if (!reference)
        return DROPEFFECT_NONE;

    if (m_files.GetCount(dataObject) != 1) {
        Refuse(kRefusalSeveralObjects);
        return DROPEFFECT_NONE;
    }
    const std::uint16_t serverId = page->GetServerId();
    // A source server that cannot be resolved is refused with the same text as a different one.
    if (!m_files.ResolveSourceServer(dataObject) || m_files.GetSourceServerId() != serverId) {
        Refuse(kRefusalOtherServer);
        return DROPEFFECT_NONE;
    }
    if (!m_targetServer.Get(serverId)) {
        Refuse(kRefusalServerGone);
        return DROPEFFECT_NONE;
    }
    const std::vector<CRow*>& rows = m_files.LoadContents(dataObject);
    // The count was checked to be one, so only the first row matters; an empty result or a row of
    // another class ends without a message.
    const auto* dropped = rows.empty() ? nullptr : dynamic_cast<const CRowFiles*>(rows.front());
    if (!dropped)
        return DROPEFFECT_NONE;
    if (dropped->GetType() != reference->GetType()) {
        Refuse(kRefusalOtherType);
        return DROPEFFECT_NONE;
    }
    if (dropped->GetUUID() == reference->GetUUID()) {
        Refuse(kRefusalSameObject);
        return DROPEFFECT_NONE;
    }
    // With GetCommon set, an object may appear only once in the whole list. If the list holds A
    // and B, and B already has replacement X, then dropping B or X onto A is refused, while Y
    // passes. The target row is compared too, so dropping its present replacement again is also
    // refused. Without GetCommon the list is not searched.
    if (sheet->GetCommon()) {
        for (std::size_t i = 0; i < list->GetRowCount(); ++i) {
            const auto* listed = dynamic_cast<const CReplaceReferencesWizardPage2::CReferenceRow*>(list->GetRowAt(i));
            if (!listed)
                continue;
            if (listed->GetUUID() == dropped->GetUUID()) {
                Refuse(kRefusalListedReference);
                return DROPEFFECT_NONE;
            }
            if (listed->GetReplacement() && listed->GetReplacement()->GetUUID() == dropped->GetUUID()) {
                Refuse(kRefusalAssignedReplacement);
                return DROPEFFECT_NONE;
            }
        }
    }

    // The dropped row comes from the drag data that are reset on return, so the reference gets an
    // object of its own.
    reference->SetReplacement(std::make_unique<CRowFilesForVListCtrlI>(serverId, dropped->GetUUID(),
                                                                       dropped->GetName().GetText(), dropped->GetType(),
                                                                       dropped->GetSizeAndType().m_ui64Size, false));
    list->SelectRowAt(static_cast<std::uint64_t>(target), true, false);
    list->RedrawItem(static_cast<std::uint64_t>(target), true);
    sheet->SetReplacement(*reference, *dropped);
    page->ShowReplacement(target);
    list->SetFocus();
    // Success returns the same value as a refusal, so the result does not tell whether a
    // replacement was set.
    return DROPEFFECT_NONE;
}
