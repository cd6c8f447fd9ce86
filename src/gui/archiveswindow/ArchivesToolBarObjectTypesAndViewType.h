#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "gui/explore/toolbars/ToolBarObjectTypesAndViewType.h"
#include "gui/platform/ui/FrameWnd.h"

#include <cstdint>
#include <map>
#include <string>

// The archives window's object-type and view-type toolbar (618, id 632): the type filter of
// the content list, the projects-and-folders toggle and the icon-view toggle.
class CVArchivesToolBarObjectTypesAndViewType : public CVToolBarObjectTypesAndViewType
{
    DECLARE_DYNCREATE(CVArchivesToolBarObjectTypesAndViewType)

public:
    // The lowest type number the combo offers.
    static constexpr std::uint16_t kFirstOfferedType = 3;

    ~CVArchivesToolBarObjectTypesAndViewType() override;

    // Stores the location; true when it differs from the stored one. An empty folder drops
    // the stored types.
    bool SetShownLocation(const SFilePathParts& location);
    void SetObjectTypes(const std::map<std::uint16_t, std::string>& types);

    // True with a shown folder and stored types.
    bool CanShowAll() override;
    // The stored types from 3 on, sorted, into the combo; the stored types are dropped
    // either way. False, with nothing added, when CanShowAll is false.
    bool FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton) override;
    // The content list filters itself again.
    void OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType) override;

private:
    SFilePathParts m_shownLocation;
    std::map<std::uint16_t, std::string> m_mapObjectTypes;
};
