/*
 * Hands out the search form's add-ons control through a replaceable factory function.
 * CreateSearchAddOnsCtrl calls whatever Factory holds at that moment, and
 * SetSearchAddOnsCtrlFactory swaps it. A swap affects only controls made afterwards.
 */
#include "gui/explore/search/SearchAddOnsSeam.h"

#include "gui/platform/ui/Static.h"

#include <new>

namespace kez::search {

namespace {

// The add-ons control while none is installed: an empty window.
class CEmptySearchAddOnsCtrl : public ISearchAddOnsCtrl
{
public:
    bool Create(CWnd& parent, UINT id, const RECT& rect) override
    {
        return m_window.Create(L"Static", L"", WS_CHILD | WS_VISIBLE, rect, &parent, id) != FALSE;
    }
    CWnd* GetWindow() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
    // A height of zero makes HasContent false for this control.
    int GetTotalHeight() const override { return 0; }
    int GetHeightChange() const override { return 0; }
    void EnableControls(bool) override {}
    int Fill(std::uint16_t, const std::set<CVQZTemplateGroup>&, const std::set<CVQZTemplate>&) override { return 0; }
    void Detach() override {}
    bool HasCheckedEntry() const override { return false; }
    bool HasExpandedEntry() const override { return false; }
    void GetEnteredAddons(std::set<SSearchAddOnValue>& values, bool) override { values.clear(); }
    std::string GetAttributeFromAddons(const std::set<SSearchAddOnValue>&) override { return {}; }

private:
    CStatic m_window;
};

std::unique_ptr<ISearchAddOnsCtrl> CreateEmpty()
{
    return std::make_unique<CEmptySearchAddOnsCtrl>();
}

SearchAddOnsCtrlFactory& Factory()
{
    // Initialized on the first call, so a factory can be installed even while other static objects
    // are still being set up. The pointer never becomes null, because the setter puts CreateEmpty
    // in place of null; CreateSearchAddOnsCtrl relies on that and calls it unchecked.
    static SearchAddOnsCtrlFactory factory = &CreateEmpty;
    return factory;
}

} // namespace

std::unique_ptr<ISearchAddOnsCtrl> CreateSearchAddOnsCtrl()
{
    return Factory()();
}

SearchAddOnsCtrlFactory SetSearchAddOnsCtrlFactory(SearchAddOnsCtrlFactory factory)
{
    SearchAddOnsCtrlFactory previous = Factory();
    Factory() = factory ? factory : &CreateEmpty;
    return previous;
}

bool IsSearchAddOnsCtrlInstalled()
{
    return Factory() != &CreateEmpty;
}

} // namespace kez::search
