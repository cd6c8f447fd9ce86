#pragma once

#include "gui/controls/DragAndDropOptimize.h"

#include <string>

class CReplaceReferencesWizardPage2;
class CVListCtrl;

// The drop target of the references list of the replace-references wizard: one object of
// the wizard's server and of the reference's type, dropped onto a reference, becomes its
// replacement. Refusals are told without blocking the drag source.
class CKezDropTargetReplaceReferencesWizardPage2LcReferences
    : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
{
public:
    CKezDropTargetReplaceReferencesWizardPage2LcReferences() = default;
    CKezDropTargetReplaceReferencesWizardPage2LcReferences(
        const CKezDropTargetReplaceReferencesWizardPage2LcReferences&) = default;
    ~CKezDropTargetReplaceReferencesWizardPage2LcReferences() override;

    // Copy over a row of the list when the data are acceptable, else none.
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    // None in every case: nothing moves at the source.
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CKezDropTargetReplaceReferencesWizardPage2LcReferences(*this); }

    static constexpr const wchar_t* kRefusalSeveralObjects =
        L"Sorry!\nIt is not possible to replace one reference with more than one object!\nPlease drop exactly one "
        L"object onto the reference that you want to replace.";
    static constexpr const wchar_t* kRefusalOtherServer =
        L"Sorry!\nThe dropped object is from another server!\nIt is not possible to replace a reference with an "
        L"object residing on another server!";
    static constexpr const wchar_t* kRefusalServerGone =
        L"Sorry!\nThe server is not available anymore!\nDrag'n'drop cannot complete.";
    static constexpr const wchar_t* kRefusalOtherType =
        L"Sorry!\nThe dropped object must have the same type as the reference that you want to replace!";
    static constexpr const wchar_t* kRefusalSameObject =
        L"Sorry!\nThe dropped object is identically to the original reference!";
    static constexpr const wchar_t* kRefusalListedReference =
        L"Sorry!\nThe dropped object is identically to another already existing reference!\nIt is not possible to "
        L"have an object to be referenced more than once.";
    static constexpr const wchar_t* kRefusalAssignedReplacement =
        L"Sorry!\nThe dropped object is identically to another object that was already assigned to replace an "
        L"existing reference!\nIt is not possible to have an object to be referenced more than once.";

private:
    // The data offer "KezFiles" with a readable header, hold objects and come from no archive.
    bool IsAcceptable(COleDataObject* dataObject);
    static CReplaceReferencesWizardPage2* PageOf(CWnd* wnd, CVListCtrl** list);
    static void Refuse(const std::wstring& text);
};
