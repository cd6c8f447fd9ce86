#pragma once

// One side's list of the files comparison: the file columns of the side (offset 0 on the left,
// 200 on the right, the UUID in column 1), the context menu with the state of every entry, and
// the actions on the selected differences: the copy to the other side (between servers, an
// import from an archive or an export to one), deletion on this side, verify and restore,
// removal of a corrupt file, and the properties of one file. Copies and deletions run in the
// action-log windows, which ask before they change anything.

#include "gui/serverdiff/folders/ServerDiffFoldersView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CMenu;
class CRowFiles;

class CServerDiffFilesView : public CServerDiffFoldersView
{
    DECLARE_DYNCREATE(CServerDiffFilesView)

public:
    // Notification code of the list's Del key.
    static constexpr UINT kNotifyDeleteKey = 33131;

    CServerDiffFilesView();
    ~CServerDiffFilesView() override;

    void ProcessClickLcDiff(NMITEMACTIVATE* notification) override;
    void ProcessRclickLcDiff(NMITEMACTIVATE* notification) override;
    void ProcessDblclkLcDiff(NMITEMACTIVATE* notification) override;
    void OnBeforeDDC(UINT command, std::uint16_t source, std::uint16_t target) override;

    // The popup of the context menu for the item, with the entries' states set; null when no
    // menu opens for it. The popup belongs to menu.
    CMenu* PrepareContextMenu(CMenu& menu, int item);

    void OnCommandDDCLcDiff();
    void OnCommandDeleteLcDiff();
    void VerifyRestore();
    void OnCommandKillLcDiff();
    void RemoveCorruptFile(int item);
    void OnCommandPropertiesLcDiff();

    // This side's file rows of the selected entries in list order. False when an item names no
    // row and skipMissingItems is clear.
    bool CollectSelectedFiles(std::uint16_t handle, bool skipMissingItems,
                              std::vector<std::unique_ptr<CRowFiles>>& files);

protected:
    void DefineColumns() override;
    void OnDeleteFromLcDiff(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // Whether the server holds the file with size 0 or without checksum; nullopt when no
    // worker session could be had (the user was told).
    std::optional<bool> IsCorruptOnServer(std::uint16_t handle, const CRowFiles& file);
};
