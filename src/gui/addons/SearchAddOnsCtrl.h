#pragma once

#include "gui/addons/VAddOnsCtrl.h"
#include "gui/explore/search/SearchAddOnsSeam.h"

#include <set>
#include <string>

class CVQZAddon;

namespace kez::addons {

// The add-ons control of the search form and of the deploy wizard's add-ons page: the value
// editor filled with no objects, its checked entries handed out as search values. The attribute
// text of search values is the add-ons document (CVQZAddonsXML) of one add-on per template,
// for no object.
class CSearchAddOnsCtrl : public kez::search::ISearchAddOnsCtrl
{
public:
    bool Create(CWnd& parent, UINT id, const RECT& rect) override;
    CWnd* GetWindow() override;
    int GetTotalHeight() const override;
    int GetHeightChange() const override;
    void EnableControls(bool enable) override;
    int Fill(std::uint16_t serverId, const std::set<CVQZTemplateGroup>& groups,
             const std::set<CVQZTemplate>& templates) override;
    void Detach() override;
    bool HasCheckedEntry() const override;
    bool HasExpandedEntry() const override;
    void GetEnteredAddons(std::set<kez::search::SSearchAddOnValue>& values, bool freeText) override;
    std::string GetAttributeFromAddons(const std::set<kez::search::SSearchAddOnValue>& values) override;
    void SetFillModes(bool expandAll, bool searchMode, bool grouped) override;
    void SetAddons(const std::set<kez::search::SSearchAddOnValue>& values) override;
    bool CheckEntriesWithValues() override;
    bool GetAddonsFromAttribute(const std::set<CVQZTemplate>& templates, const std::string& attribute,
                                std::set<kez::search::SSearchAddOnValue>& values) override;

    // The values of add-ons, one per entry with a value; and back, one add-on per template.
    static void ToValues(const std::set<CVQZAddon>& addons, std::set<kez::search::SSearchAddOnValue>& values);
    static void ToAddons(const std::set<kez::search::SSearchAddOnValue>& values,
                         const std::set<CVQZTemplate>& templates, std::set<CVQZAddon>& addons);

    CVAddOnsCtrl& GetEditor() { return m_editor; }

private:
    CVAddOnsCtrl m_editor;
    std::uint16_t m_serverId = 0;
    bool m_expandAll = false;
    bool m_searchMode = true;
    bool m_grouped = true;
};

// Installs the control as the search form's add-ons control.
void InstallSearchAddOnsCtrl();

} // namespace kez::addons
