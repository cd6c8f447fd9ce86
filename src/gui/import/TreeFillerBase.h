#pragma once

// Fillers of the import dialog's check tree: each creates the items below one tree item for
// one folder, from disk (TreeFillerFromDisk.h) or from a backup list (TreeFillerFromFile.h).
// A folder or archive item whose children are not known yet has one placeholder child
// ("Dummy", no item data). Fillers may run on a worker thread: every tree operation is
// carried out on the user-interface thread.

#include "base/import2x/ImportRecords.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVTreeCtrlEx;

// The item data of every item a filler creates; owned by the item (the dialog frees it on
// the item's deletion).
struct STreeItemData
{
    std::wstring strPath;
    std::uint32_t uiSize = 0;
    std::uint8_t ucType = eImportFileTypeUnknown;
    bool bFilled = false;
};

enum ETreeFillerInfo : int
{
    eTreeFillerInfoScanningFolder = 0,
    eTreeFillerInfoCreatingFolder = 1,
    eTreeFillerInfoFileAdded = 2,
};

class CTreeFillerInfoBase
{
public:
    virtual void Notify(ETreeFillerInfo kind, const STreeItemData& record) = 0;

protected:
    ~CTreeFillerInfoBase() = default;
};

class CTreeFillerBase
{
public:
    virtual ~CTreeFillerBase() = default;

    // Fills the item (TVI_ROOT: a top-level item for the folder first) from the folder;
    // true when at least one item was inserted below it. cancel (may be null) is set to 1
    // by the user-interface thread; info may be null.
    virtual bool Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked,
                      bool recurse, volatile std::uint8_t* cancel, CTreeFillerInfoBase* info) = 0;

    // The image index of an item type.
    static int ImageOfType(std::uint8_t type);
    static HTREEITEM InsertItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                const std::wstring& text, std::uint8_t type, std::uint32_t size, bool checked,
                                bool withPlaceholder);
    static HTREEITEM InsertFileItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                    const std::wstring& text, std::uint8_t type, std::uint32_t size, bool checked,
                                    bool withPlaceholder, CTreeFillerInfoBase* info);
    static HTREEITEM InsertFolderItem(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& path,
                                      const std::wstring& text, bool checked, bool withPlaceholder,
                                      CTreeFillerInfoBase* info);
    static void ResetToPlaceholder(CVTreeCtrlEx& tree, HTREEITEM item);

    static void DeleteItem(CVTreeCtrlEx& tree, HTREEITEM item);
    // Runs fn on the user-interface thread, where the tree lives: at once there, else
    // while the caller waits.
    static void OnUiThread(const std::function<void()>& fn);
};

// The items a filler creates below one parent, inserted in order on the user-interface
// thread many at a time, so that a worker does not wait for that thread once per item: when
// kMaxPending are pending or kMaxDelay has passed since the last insertion. The info hears
// of each item when it is added; its record is the one the item gets.
class CTreeItemBatch
{
public:
    static constexpr std::size_t kMaxPending = 2048;
    static constexpr std::chrono::milliseconds kMaxDelay{100};

    CTreeItemBatch(CVTreeCtrlEx& tree, HTREEITEM parent, CTreeFillerInfoBase* info);
    // Inserts what is pending.
    ~CTreeItemBatch();
    CTreeItemBatch(const CTreeItemBatch&) = delete;
    CTreeItemBatch& operator=(const CTreeItemBatch&) = delete;

    void AddFile(const std::wstring& path, const std::wstring& text, std::uint8_t type, std::uint32_t size,
                 bool checked, bool withPlaceholder);
    void AddFolder(const std::wstring& path, const std::wstring& text, bool checked, bool withPlaceholder);
    // Inserts the pending items and then this folder at once; its handle.
    HTREEITEM InsertFolderNow(const std::wstring& path, const std::wstring& text, bool checked, bool withPlaceholder);
    // Inserts the pending items; false when the control refused one (an internal error,
    // reported).
    bool Flush();
    // Drops the pending items and their records.
    void Discard();

private:
    struct SPending
    {
        std::wstring text;
        STreeItemData* data;
        bool checked;
        bool withPlaceholder;
    };
    void Add(const std::wstring& text, STreeItemData* data, bool checked, bool withPlaceholder);

    CVTreeCtrlEx& m_tree;
    HTREEITEM m_hParent;
    CTreeFillerInfoBase* m_pInfo;
    std::vector<SPending> m_vecPending;
    std::chrono::steady_clock::time_point m_lastFlush = std::chrono::steady_clock::now();
};
