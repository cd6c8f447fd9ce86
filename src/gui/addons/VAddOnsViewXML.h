#pragma once

// The "XML" pane of the add-ons window: the XML text of the selected template, in the client
// library's more readable layout while "Show more human readable version" is checked and in
// its plain layout otherwise. The box starts checked in every new window. A find bar above the
// text searches it; new content is searched again for the bar's text.

#include "gui/controls/VRichEditCtrlTextSearchAdapter.h"
#include "gui/controls/VTextSearchCtrl.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <string>

class CVAddOnsFrame;
class CVAddOnsView;
class CVQZTemplate;

class CVAddOnsViewXML : public CVViewWithMasterFrameBase<CVAddOnsFrame, CVAddOnsView>
{
public:
    static constexpr UINT kTemplateId = 667;
    static constexpr int kTemplateWidth = 209;
    static constexpr int kTemplateHeight = 76;

    enum EControlId : UINT
    {
        kIdReXML = 2846,
        kIdCbShowAsBetterHumanReadable = 2847,
        kIdFindBar = 2848,
    };

    CVAddOnsViewXML();
    ~CVAddOnsViewXML() override;

    void OnInitialUpdate() override;

    // Whether the readable layout is chosen; true while the box has no window.
    bool IsReadable() const;
    // Shows the template's XML in the chosen layout; null empties the text.
    void ShowTemplate(const CVQZTemplate* addOnTemplate);
    // Replaces the whole text.
    void SetText(const std::wstring& text);
    std::wstring GetText() const;

    // The box changed: the template tree renders the content again.
    void OnBnClickedCbShowAsBetterHumanReadable();

    CCheckButton& GetReadableBox() { return m_cbShowAsBetterHumanReadable; }
    CRichEditCtrl& GetRichEdit() { return m_reXML; }
    CVTextSearchCtrl& GetFindBar() { return m_findBar; }
    const CVRichEditCtrlTextSearchAdapter& GetSearchAdapter() const { return m_searchAdapter; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    CCheckButton m_cbShowAsBetterHumanReadable;
    CRichEditCtrl m_reXML;
    CVRichEditCtrlTextSearchAdapter m_searchAdapter{m_reXML};
    CVTextSearchCtrl m_findBar{&m_searchAdapter};
};
