#pragma once

// A difference list of the deploy tasks: besides copy and delete it opens the deploy-task
// property sheet of the task of its side ("&Properties...", double click).

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

class CServerDiffTasksView : public CServerDiffRQLTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffTasksView)

public:
    // The notification the property sheet is opened with, as its other callers pass it.
    static constexpr UINT kPropertiesNotifyMessage = 12;

    CServerDiffTasksView();

    std::string GetTableName() override;
    void ProcessDblclkLcDiff(NMITEMACTIVATE* notification) override;

    // Opens the properties of the task of this side at item, the single selected one.
    void ShowTaskProperties(int item);
    void OnCommandPropertiesLcDiff();

protected:
    bool PreparePopup(CMenu& popup, NMITEMACTIVATE* notification) override;

    DECLARE_MESSAGE_MAP()
};
