#pragma once

#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeSearchableView.h"

#include <set>
#include <string>
#include <vector>

class CVAssignedAddOnsDisplayTypeTextView;

class CVAssignedAddOnsDisplayTypeTextFrame
    : public CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeTextView>
{
public:
    explicit CVAssignedAddOnsDisplayTypeTextFrame(CVAssignedAddOnsView* host)
        : CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeTextView>(host)
    {
    }
};

// The Text display type (form 662): the add-ons of one object as plain text, one block per
// add-on with its entries and values, read only, under a find bar. UI thread only.
class CVAssignedAddOnsDisplayTypeTextView
    : public CVAssignedAddOnsDisplayTypeSearchableView<CVAssignedAddOnsDisplayTypeTextFrame>
{
    DECLARE_DYNCREATE(CVAssignedAddOnsDisplayTypeTextView)

public:
    static constexpr UINT kTemplateId = 662;
    enum : UINT
    {
        IDC_RE_TEXT = 2830,
        IDC_ST_SEPARATOR = 3372,
    };
    // Stage filter of the templates whose add-ons are shown: every stage but drafts.
    static constexpr std::int32_t kStageFilterAllButDraft = 9998;

    CVAssignedAddOnsDisplayTypeTextView();
    ~CVAssignedAddOnsDisplayTypeTextView() override;

    // Shows the add-ons of the object from the host's current add-ons, with the templates of
    // the host's server; nothing for the object already shown. The null object empties the view.
    void Display(const CUUID& objectId, const std::wstring& search);
    // The same with the templates and add-ons given.
    void Display(const CUUID& objectId, const std::set<CVQZTemplate>& templates, const std::set<CVQZAddon>& addOns,
                 const std::wstring& search);
    // Shows the text unchanged, the caret at the start, and searches the search text unless
    // it is empty; the shown object stays.
    void SetText(const std::wstring& text, const std::wstring& search);

    // The text of an object's add-ons: for each template in the order given that has an add-on
    // of the object, "Add-On: " and its name, an empty line, then each entry's name and, on a
    // line of its own after a tab, its value; blocks are separated by an empty line. Templates
    // missing from the set and add-on entries without a template entry are reported and skipped.
    static std::wstring BuildText(const CUUID& objectId, const std::set<CVQZTemplate>& templates,
                                  const std::vector<CUUID>& order, const std::set<CVQZAddon>& addOns);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;

    DECLARE_MESSAGE_MAP()
};
