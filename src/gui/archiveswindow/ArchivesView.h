#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/kezdbi/VPWD.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <map>
#include <string>

class CRowFiles;
class CUUID;
class CVArchivesFrameInner;

// The content list of the archives window (form 537, list 1363): the objects of the archive
// tree's selected item, filled by the archive tree as the archive jobs answer. It owns the
// rows, and keeps the passwords entered for protected archives while the program runs.
// UI thread only.
class CVArchivesView : public CVViewWithFrameInnerStandardBase<CVArchivesFrameInner>
{
    DECLARE_DYNCREATE(CVArchivesView)

public:
    static constexpr UINT kTemplateId = 537;
    static constexpr UINT kListId = 1363;

    CVArchivesView();
    ~CVArchivesView() override;

    // --- The fill interface of the archive tree.
    void ClearContent();
    bool SetShownTreeItem(HTREEITEM item);
    bool BeginFill(HTREEITEM item, std::uint64_t expectedRows, const CUUID* select);
    // Takes the row over.
    bool AddRow(CRowFiles* row);
    bool EndFill();
    void ShowArchiveError(const SFilePathParts& archive, bool cannotBeAccessed);
    void SetStatusText(const std::wstring& text);
    void ApplyDisplayFilter();
    void SetViewTypeFromToolBar(bool forToolBarButton);
    void LoadListLayout(const std::wstring& section);
    void SaveListLayout(const std::wstring& section);
    std::uint32_t GetShownItemKind() const;

    // --- The passwords of protected archives, by full path (compared exactly).
    void SetArchivePassword(const std::wstring& archivePath, const CVPWD& password);
    bool GetArchivePassword(const std::wstring& archivePath, CVPWD& password) const;
    bool HasArchivePassword(const std::wstring& archivePath) const;

    CVListCtrl& GetList() { return m_list; }

protected:
    CVListCtrl m_list;
    std::map<std::wstring, CVPWD> m_mapPasswords;
};
