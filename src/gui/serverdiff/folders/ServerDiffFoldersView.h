#pragma once

// One side's list of the folders comparison: the columns of the side's values (offset 0 on the
// left, 200 on the right, the UUID in column 1), a context menu with the properties of one
// object, and the conversion of a difference row back into a CRowFiles of the side. The files
// view derives from it, replaces the columns, menu and double click and reuses the properties
// and the conversion.

#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"

#include <cstdint>
#include <string>

class CFileManager;
class CRow;
class CRowFiles;

class CServerDiffFoldersView : public CServerDiffTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffFoldersView)

public:
    // Column numbers below the side's offset.
    static constexpr std::uint32_t kColName = 2;
    static constexpr std::uint32_t kColType = 3;
    static constexpr std::uint32_t kColSize = 5;
    static constexpr std::uint32_t kColDateCreated = 9;
    static constexpr std::uint32_t kColDateExpiration = 10;
    static constexpr std::uint32_t kColOwner = 11;
    static constexpr std::uint32_t kColAccess = 17;
    static constexpr std::uint32_t kColChecksum = 23;
    // The flag of a built CRowFiles that the copy worker reads.
    static constexpr std::uint32_t kColCopyFlag = 29;
    // String-table entry of the access column's header.
    static constexpr UINT kStrAccessHeader = 159;

    CServerDiffFoldersView();
    ~CServerDiffFoldersView() override;

    // Runs the base, then DefineColumns.
    void OnInitialUpdate() override;

    void ProcessRclickLcDiff(NMITEMACTIVATE* notification) override;
    void ProcessDblclkLcDiff(NMITEMACTIVATE* notification) override;

    // Shows the properties of this side's object in the row at index when exactly one item is
    // selected: the archive file sheet for an archive side, the main frame's properties for a
    // server side. forFolders selects the name value's kind (path tree entry or text).
    virtual void DoDisplayProperties(bool forFolders, int index);

    // This side's object of a difference row as a new CRowFiles owned by the caller (server
    // handle = handle), or null when the row lacks the side's name, type or UUID (and size,
    // for files) or holds them in other types.
    virtual CRowFiles* CreateRowFilesFromDiffRow(bool forFolders, std::uint16_t handle, const CRow* row,
                                                 bool withChecksum);

    // The title of an archive object's property sheet.
    static std::wstring ArchivePropertiesTitle(const std::wstring& name, const std::wstring& archivePath);

protected:
    // The seven folder columns; the files view replaces them.
    virtual void DefineColumns();
    // The path tree the Name column is bound to (the folders frame's; null otherwise).
    virtual CFileManager* GetPathTree() const;

    void OnCommandPropertiesLcDiff();

    DECLARE_MESSAGE_MAP()
};
