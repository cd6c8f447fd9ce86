#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>

class CVQZTemplate;
class CVQZTemplateGroup;
class CWnd;

namespace kez::search {

// One add-on value entered for a search: the template, its entry and the value.
struct SSearchAddOnValue
{
    CUUID templateId;
    CUUID entryId;
    std::wstring value;
    bool freeText = false;

    bool operator==(const SSearchAddOnValue& other) const = default;
    bool operator<(const SSearchAddOnValue& other) const
    {
        return std::tie(templateId, entryId, value, freeText) <
               std::tie(other.templateId, other.entryId, other.value, other.freeText);
    }
};

// The add-ons control of the search form: the add-on templates of one server with their
// entry controls. Notification code of a change of its content height.
constexpr UINT kAddOnsCtrlHeightChanged = 0x87DA;

class ISearchAddOnsCtrl
{
public:
    virtual ~ISearchAddOnsCtrl() = default;

    // Creates the control's window as a child of parent.
    virtual bool Create(CWnd& parent, UINT id, const RECT& rect) = 0;
    // The control's window; null before Create.
    virtual CWnd* GetWindow() = 0;
    // The content height; 0 while empty.
    virtual int GetTotalHeight() const = 0;
    bool HasContent() const { return GetTotalHeight() > 0; }
    // The change of the content height behind the last height notification.
    virtual int GetHeightChange() const = 0;
    // Enables or disables the entry controls.
    virtual void EnableControls(bool enable) = 0;
    // Fills the control for the server; answers the new content height.
    virtual int Fill(std::uint16_t serverId, const std::set<CVQZTemplateGroup>& groups,
                     const std::set<CVQZTemplate>& templates) = 0;
    // Detaches the control from its server: server and mode reset, layout recomputed; the
    // content stays.
    virtual void Detach() = 0;
    virtual bool HasCheckedEntry() const = 0;
    virtual bool HasExpandedEntry() const = 0;
    // The entered values, one set per template, marked for a free-text search when asked.
    virtual void GetEnteredAddons(std::set<SSearchAddOnValue>& values, bool freeText) = 0;
    // The filter's attribute text of the values.
    virtual std::string GetAttributeFromAddons(const std::set<SSearchAddOnValue>& values) = 0;
    // The mode flags of the next Fill (all expanded, search mode, grouped); 0, 1, 1 unless set.
    virtual void SetFillModes(bool expandAll, bool searchMode, bool grouped) {}
    // Shows the values in the entries of their templates.
    virtual void SetAddons(const std::set<SSearchAddOnValue>& values) {}
    // Checks every template with an entered value; true when any was checked.
    virtual bool CheckEntriesWithValues() { return false; }
    // The values of an attribute text, read with templates; false (values empty) when the text
    // cannot be read.
    virtual bool GetAddonsFromAttribute(const std::set<CVQZTemplate>& templates, const std::string& attribute,
                                        std::set<SSearchAddOnValue>& values)
    {
        values.clear();
        return false;
    }
};

// Makes the search form's add-ons control. Until an add-ons control is installed this is a
// plain child window without content, so the add-ons group stays disabled.
using SearchAddOnsCtrlFactory = std::unique_ptr<ISearchAddOnsCtrl> (*)();
std::unique_ptr<ISearchAddOnsCtrl> CreateSearchAddOnsCtrl();
// Installs a factory (null: the empty control); answers the one it replaced.
SearchAddOnsCtrlFactory SetSearchAddOnsCtrlFactory(SearchAddOnsCtrlFactory factory);
// False while the empty control is the one made.
bool IsSearchAddOnsCtrlInstalled();

} // namespace kez::search
