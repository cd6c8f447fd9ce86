#pragma once

// The add-ons window's central view: the selected template's name, with its info text as
// tool tip, above the value editor showing that template alone as objects would see it.
// Above 700 pixels of width the editor keeps a fixed width of 682; at 700 and below it
// follows the view's width.

#include "gui/addons/VAddOnsCtrl.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/ToolTipCtrl.h"

#include <cstdint>
#include <memory>
#include <optional>

class CVQZTemplate;

class CVAddOnsView : public CResizableFormView
{
public:
    static constexpr UINT kTemplateId = 451;

    enum EControlId : UINT
    {
        kIdLabel = 1,
        kIdName = 2,
        kIdSeparator = 3,
        kIdEditor = 4,
    };

    static constexpr int kWideThreshold = 700;
    static constexpr int kWideEditorWidth = 682;

    CVAddOnsView();
    ~CVAddOnsView() override;

    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shows the template of the server; null empties the view.
    void Build(const CVQZTemplate* addOnTemplate, const std::uint16_t* serverId);

    CVAddOnsCtrl& GetEditor() { return m_ctrlAddOns; }
    CStatic& GetLabel() { return m_stLabel; }
    CStatic& GetName() { return m_stName; }
    // The template's info text the name's tool tip shows; empty without a template.
    const std::wstring& GetNameTip() const { return m_nameTip; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void DestroyControls();
    void CreateControlsFor(const CVQZTemplate& addOnTemplate, std::uint16_t serverId);
    void PlaceEditor(int cx, int cy);
    void LayoutName(int width);

    std::optional<int> m_lastLayoutWidth;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    CVAddOnsCtrl m_ctrlAddOns;
    CStatic m_stLabel;
    CStatic m_stName;
    CStatic m_stSeparator;
    std::wstring m_nameTip;
};
