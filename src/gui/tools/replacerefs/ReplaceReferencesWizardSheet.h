#pragma once

// The replace-references wizard: a modeless two-page wizard over a selection of objects
// of one server. Page 1 shows the objects that can hold references and lets the user
// choose the reference type and whether only common references are wanted; page 2 searches
// the references and takes the replacement objects by drag and drop into the caller's
// replacement map. Finish and Cancel post the completion message to the owner window
// (wParam 1 finished, 0 cancelled; lParam 0); the sheet deletes its pages and itself once
// its window is gone.
//
// Typical use, with the owner keeping the selection list and the map alive until the
// completion message arrives:
//     auto* sheet = new CReplaceReferencesWizardSheet(owner, message, name, serverId, &rows, &map);
//     if (!sheet->Create(owner, CReplaceReferencesWizardSheet::kCreateStyle, 0)) {
//         if (sheet->GetSafeHwnd())
//             sheet->DestroyWindow(); // deletes the sheet
//         else
//             delete sheet;
//     }

#include "base/abstractdata/RowFilesReplacementMap.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/DialogStyles.h"
#include "gui/platform/ui/PropertySheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CRow;
class CRowFiles;
class CReplaceReferencesWizardPage1;
class CReplaceReferencesWizardPage2;

class CReplaceReferencesWizardSheet : public CPropertySheet, public ClipboardUtility::CKezDropable
{
public:
    // The reference type standing for any type.
    static constexpr std::uint16_t kReferenceTypeAll = 4;
    // The window style the owner creates the sheet with (hidden until page 1 shows it).
    static constexpr DWORD kCreateStyle =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CONTEXTHELP;

    // ownerWindow (may be null) receives completionMessage; selection and replacements stay
    // the caller's. The selection's invalid rows are deleted and removed from it on first use.
    CReplaceReferencesWizardSheet(CWnd* ownerWindow, UINT completionMessage, const std::wstring& name,
                                  std::uint16_t serverId, std::vector<CRow*>* selection,
                                  CRowFilesReplacementMap* replacements);
    CReplaceReferencesWizardSheet(const CReplaceReferencesWizardSheet&) = delete;
    CReplaceReferencesWizardSheet& operator=(const CReplaceReferencesWizardSheet&) = delete;
    ~CReplaceReferencesWizardSheet() override;

    // Whether a row can hold references (a file row of a type other than folder, project,
    // image, font, audio clip and the material-like types).
    static bool IsValidSelectionRow(const CRow* row);
    static bool IsValidSelectionType(std::uint16_t typeId);
    // Whether objects of the type can be referenced, i.e. offered as a reference type.
    static bool IsOfferedReferenceType(std::uint16_t typeId);

    // Reduces the selection to its valid rows, in their order, and returns it; a second
    // call is a failed precondition.
    std::vector<CRow*>* FillVectorOfpRowFilesValid();
    bool IsSelectionFiltered() const { return m_selectionFiltered; }
    // The valid rows (filtering first when needed).
    std::size_t GetValidCount();
    CRowFiles* GetValidRow(std::size_t index);

    // Enters or overwrites the reference's replacement; the first pair enables Finish.
    void SetReplacement(const CRowFiles& reference, const CRowFiles& replacement);
    // Forgets the reference's replacement; the last one gone disables Finish.
    void RemoveReplacement(const CRowFiles& reference);
    void ClearReplacements();
    const CRowFilesReplacementMap* GetReplacements() const { return m_replacements; }

    CWnd* GetOwnerWindow() const { return m_ownerWindow; }
    UINT GetCompletionMessage() const { return m_completionMessage; }
    const std::wstring& GetNameText() const { return m_name; }
    std::uint16_t GetServerId() const { return m_serverId; }
    std::uint16_t GetReferenceType() const { return m_referenceType; }
    void SetReferenceType(std::uint16_t typeId) { m_referenceType = typeId; }
    bool GetCommon() const { return m_common; }
    void SetCommon(bool common) { m_common = common; }

    CReplaceReferencesWizardPage1* GetPage1() const { return m_page1; }
    CReplaceReferencesWizardPage2* GetPage2() const { return m_page2; }

    BOOL OnInitDialog() override;

protected:
    void OnFinish();
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    // Posts the completion message (when there is an owner) and ends the sheet.
    void Complete(WPARAM result, int endCode);

    CWnd* m_ownerWindow = nullptr;
    std::wstring m_name;
    std::uint16_t m_serverId = 0;
    std::vector<CRow*>* m_selection = nullptr;
    bool m_selectionFiltered = false;
    CRowFilesReplacementMap* m_replacements = nullptr;
    UINT m_completionMessage = 0;
    std::uint16_t m_referenceType = kReferenceTypeAll;
    bool m_common = true;
    bool m_completed = false;

    CReplaceReferencesWizardPage1* m_page1 = nullptr;
    CReplaceReferencesWizardPage2* m_page2 = nullptr;
};
