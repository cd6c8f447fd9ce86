#pragma once

#include "gui/platform/ui/Resizable.h"

// The resizable kit keeps its grip in a guarded pointer.
#include <QSizeGrip>

#include <string>

class COptionsLoginProfiles;
class CPropSheetOptions;

// The base of the Preferences pages. A page edits a working copy of its option set, filled
// from the options object when the page is first shown; every change goes into the copy at
// once and sets the page's modified state to whether the copy differs from the current set.
// The sheet validates every page, then applies each (OnApply), which stores a changed copy
// through the options object. A page whose window was never made is valid and applies
// nothing: it sees no enabled Apply button.
class CPropPageOptionsBase : public CResizablePage
{
public:
    // caption is the page's place in the sheet's tree, its parts joined by "::"; the icon is
    // the page's tree icon. The page has no help button.
    CPropPageOptionsBase(UINT nIDTemplate, const wchar_t* caption, UINT nIDTreeIcon);
    ~CPropPageOptionsBase() override;

    // Whether the page's entries may be applied. A page that refuses has made itself the
    // active page, told the user why and put the focus into the control at fault.
    virtual bool OnValidate();

    // The sheet tells the page that data it shares with another page changed there: the
    // sheet's auto-login servers, or its deploy-agent rows (the page's lists of them are
    // stale, and a shown agent list is to be emptied). The defaults ignore it.
    virtual void OnAutoLoginServersChanged() {}
    virtual void OnDeployAgentsChanged() {}
    // The working copy of the login profiles, filled on first use, for pages that keep it;
    // null from the others.
    virtual COptionsLoginProfiles* GetWorkingLoginProfiles() { return nullptr; }

    // The Preferences sheet the page was added to; null outside one.
    CPropSheetOptions* GetOptionsSheet() const;
    UINT GetTreeIconId() const { return m_nIDTreeIcon; }

protected:
    // The sheet's Apply button is enabled: some page is modified. False while the page has
    // no window.
    bool IsApplyEnabled() const;
    // The refusal of OnValidate: makes this the sheet's active page, shows the message in a
    // plain message box and focuses the control (when it exists). Returns false.
    bool RefuseInput(const std::wstring& message, UINT nIDControl);

private:
    UINT m_nIDTreeIcon;
};
