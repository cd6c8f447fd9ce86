#pragma once

#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"

#include <string>

class CVArchivesFrame;

// The search toolbar's ids: toolbar 633 from resource 732 with the label (33685), the
// search-text box (33686) and the Start/Cancel button (33687).
constexpr UINT IDT_ARCHIVES_SEARCH = 633;
constexpr UINT IDR_ARCHIVES_SEARCH_TOOLBAR = 732;
constexpr UINT ID_ARCHIVES_SEARCH_LABEL = 33685;
constexpr UINT ID_ARCHIVES_SEARCH_TEXT = 33686;
constexpr UINT ID_ARCHIVES_SEARCH_START = 33687;

// The search-text box: it fills the toolbar but for the room of the label and the button.
class CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch : public CVMFCToolBarComboBoxButtonCS
{
    DECLARE_SERIAL(CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch)

public:
    static constexpr int kSpareWidth = 79;
    static constexpr int kInitialWidth = 146;

    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch() = default;
    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch(UINT uiID, int iImage, DWORD dwStyle, int iWidth)
        : CVMFCToolBarComboBoxButtonCS(uiID, iImage, dwStyle, iWidth)
    {
    }

    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override;

private:
    // The width the toolbar's other buttons and its margins take beside the box, as shown.
    int RoomOfTheOthers(const CMFCToolBar& toolBar, CDC* pDC, const CSize& sizeDefault, BOOL bHorz);
};

// The toolbar of the archive search frame: "Freetext:", the search-text box with the
// recently searched texts, and the Start/Cancel button. A file row dropped on the box
// writes the object's UUID into it.
class CVArchivesToolBarSearch : public CFMFCToolBarNonFloatable, public ClipboardUtility::CKezDropable
{
    DECLARE_SERIAL(CVArchivesToolBarSearch)

public:
    static constexpr int kStartImage = 2;
    static constexpr int kCancelImage = 3;
    static constexpr DWORD kTextBoxStyle = 2; // CBS_DROPDOWN

    CVArchivesToolBarSearch() = default;
    ~CVArchivesToolBarSearch() override;

    void OnReset() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The box's text; false without the window, the box or its edit.
    bool GetSearchText(std::wstring& text) const;
    // A text that is not empty and differs from the last searched one (case aside), or
    // the search-text flag.
    bool CanStartSearch() const;
    void StartSearch();
    // The box's list from the history, sorted without regard to case; the typed text
    // and its selection stay.
    void FillSearchTexts();
    bool ShowStartImage();
    bool ShowCancelImage();
    // The focus into the box's edit; false without the window, the box or its edit.
    bool FocusSearchText();
    void SetSearchTextFlag() { m_bSearchTextFlag = true; }
    bool GetSearchTextFlag() const { return m_bSearchTextFlag; }

    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* GetSearchTextBox() const;

private:
    CVArchivesFrame* FindArchivesFrame() const;
    CWnd* GetSearchTextEdit() const;
    void RevokeTextDropTarget();

    bool m_bSearchTextFlag = true;
};
