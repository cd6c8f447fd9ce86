#pragma once

// A one-server worker whose items are files on the local disk: file lists dropped on or
// pasted into its window (CF_HDROP) become entries that bring those files to the server. The
// entries' files live in per-folder file trees the worker keeps as long as it lives, since
// the entries point into them. Paths use the system's separator '/'.

#include "base/abstractdata/FileManager.h"
#include "gui/actionlog/ActionLogWorkerBaseForOneSourceServer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRowExternalFile;
class CRowExternalFileManaged;

class CActionLogWorkerBaseExternalFiles : public CActionLogWorkerBaseForOneSourceServer
{
public:
    CActionLogWorkerBaseExternalFiles(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart,
                                      std::uint16_t serverId);
    CActionLogWorkerBaseExternalFiles(const CActionLogWorkerBaseExternalFiles& other);
    ~CActionLogWorkerBaseExternalFiles() override;

    // The entry for the file at fullPath (size in bytes when given), appended to the prepared
    // entries; null for a path without a folder or when no tree can be made.
    virtual CRowExternalFileManaged* CreatePreparedItem(const std::wstring& fullPath, const std::uint64_t* size);

    // Context-menu commands of a right-button drop's menu (the window's 2 and 3).
    static constexpr unsigned kCommandAddPending = 2;
    static constexpr unsigned kCommandCancelPending = 3;

    // Path, Name and Type of the entries' files.
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // The pending rows of a right-button drop, or the files on the clipboard.
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    // A drop of files on the window's list: a right-button drop asks in a menu, any other adds
    // the files at once. Always no effect.
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;

    // The first entry of a right-button drop's menu for these files, " here" included.
    static std::wstring GetDropMenuText(const std::vector<CRowExternalFile*>& files);
    // The file trees by their root folders ("/a/b/").
    const std::map<std::wstring, std::shared_ptr<CFileManager>>& GetFileTrees() const { return m_mapFileTrees; }

    // The entries made since the last hand-over, owned by the worker until then.
    const std::vector<CRowExternalFileManaged*>& GetPreparedEntries() const { return m_vecPreparedEntries; }
    // The folder the preparation works in ("" when none); emptied after every hand-over.
    void SetBaseDirectory(const std::wstring& directory) { m_strRoot = directory; }
    const std::wstring& GetBaseDirectory() const { return m_strRoot; }

protected:
    // After a hand-over: the trees the window's entries point into are kept but never added
    // to again, since the processing thread reads them during a run; the next preparation
    // makes trees of its own. Discarding: the current trees go.
    void SealFileTrees();
    void DropFileTrees() { m_mapFileTrees.clear(); }

    std::vector<CRowExternalFileManaged*> m_vecPreparedEntries;
    std::map<std::wstring, std::shared_ptr<CFileManager>> m_mapFileTrees;
    std::vector<std::shared_ptr<CFileManager>> m_vecSealedFileTrees;
    std::wstring m_strRoot;
};
