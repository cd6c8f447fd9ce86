/*
 * Offers one server's object types in a combo and passes the user's choices there and on the two
 * toggles to the application's explorer list. The id kept by SetServerId decides which types
 * FillTypes reads. The handlers look the list up again on each use and skip the list's part when
 * there is none.
 */
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"

#include "base/serverdata/VQZServersData.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/shell/frame/ExploreFrame.h"

IMPLEMENT_SERIAL(CVExploreToolBarFoldersAndFiles, "CVExploreToolBarFoldersAndFiles", CVToolBarObjectTypesAndViewType, 1)

namespace {

// Type ids the combo never offers: folders and projects, and the filter values for
// folders and projects (3) and all types (4).
bool IsOfferedType(unsigned short typeId)
{
    // Ids 0 to 4 are held back, so 5 is the lowest id that reaches the combo.
    return typeId > 4;
}

} // namespace

BEGIN_MESSAGE_MAP(CVExploreToolBarFoldersAndFiles, CVToolBarObjectTypesAndViewType)
ON_CONTROL(CBN_SELCHANGE, ID_EXPLORE_OBJECT_TYPE, &CVExploreToolBarFoldersAndFiles::OnObjectTypeSelected)
ON_COMMAND(ID_EXPLORE_PROJECTS_AND_FOLDERS, &CVExploreToolBarFoldersAndFiles::OnProjectsAndFoldersCommand)
ON_COMMAND(ID_EXPLORE_VIEW_TYPE, &CVExploreToolBarFoldersAndFiles::OnViewTypeCommand)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_OBJECT_TYPE_LABEL, &CVExploreToolBarFoldersAndFiles::OnUpdateObjectTypeChoice)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_OBJECT_TYPE, &CVExploreToolBarFoldersAndFiles::OnUpdateObjectTypeChoice)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_PROJECTS_AND_FOLDERS, &CVExploreToolBarFoldersAndFiles::OnUpdateToggle)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_VIEW_TYPE, &CVExploreToolBarFoldersAndFiles::OnUpdateToggle)
END_MESSAGE_MAP()

bool CVExploreToolBarFoldersAndFiles::SetServerId(std::uint16_t serverId)
{
    if (serverId == m_nServerId)
        return false;
    // Only the id changes here; the combo keeps its old entries until FillTypes runs again.
    m_nServerId = serverId;
    return true;
}

bool CVExploreToolBarFoldersAndFiles::FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton)
{
    if (m_nServerId == 0)
        return false;
    CVQZServersData::NameMap names;
    CVQZServersData::GetTypeNames(m_nServerId, &names);
    for (const auto& [typeId, name] : names) {
        // The id goes in with the name, because sorting by name gives up the id order of the map.
        if (IsOfferedType(typeId))
            comboButton.AddSortedItem(name.c_str(), typeId);
    }
    return true;
}

namespace {

// The list of the application's explorer; null when a link is missing.
CVExploreView* GetListView()
{
    return CVExploreView::GetFromFrame(kez::explore::GetExploreFrameOfApp());
}

} // namespace

void CVExploreToolBarFoldersAndFiles::OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType)
{
    // Both flags are false, so the pair of types alone tells the list what changed.
    if (CVExploreView* list = GetListView())
        list->ReloadCurrentFolder(false, false, newType, oldType);
}

void CVExploreToolBarFoldersAndFiles::OnObjectTypeSelected()
{
    OnSelChangeObjectType();
}

void CVExploreToolBarFoldersAndFiles::OnProjectsAndFoldersCommand()
{
    // The toggle flips even without a list. Exactly one of the first two flags below is true:
    // switching on passes false and true, switching off passes true and false. Equal old and new
    // types mark this as no change of type.
    const bool shown = ToggleShowProjectsAndFolders();
    if (CVExploreView* list = GetListView())
        list->ReloadCurrentFolder(!shown, shown, CVToolBarComboBoxButtonObjectTypes::kAllTypes,
                                  CVToolBarComboBoxButtonObjectTypes::kAllTypes);
}

void CVExploreToolBarFoldersAndFiles::OnViewTypeCommand()
{
    ToggleViewType();
    if (CVExploreView* list = GetListView())
        list->SwitchView();
}

void CVExploreToolBarFoldersAndFiles::OnUpdateObjectTypeChoice(CCmdUI* pCmdUI)
{
    // The label and the combo share this handler, so they are greyed together.
    pCmdUI->Enable(m_bObjectTypeChoice ? TRUE : FALSE);
}

void CVExploreToolBarFoldersAndFiles::OnUpdateToggle(CCmdUI* pCmdUI)
{
    // Unlike the type choice, the toggles stay enabled even for server 0.
    pCmdUI->Enable(TRUE);
}
