/*
 * Vets a drop in a fixed order: the source server, then the kind of the dragged entries, then the
 * rows themselves. The first check that fails shows its warning and yields null, so the caller has
 * no message of its own to show.
 */
#include "gui/explore/search/SearchReferencesDrop.h"

#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"

namespace kez::search {

namespace {

constexpr const wchar_t* kNoFilesAnymore = L"Sorry,\nno files are available anymore for the drop operation!";
constexpr const wchar_t* kOnlyFiles = L"Sorry,\nbut you can only drop files (no folders or projects) here!";
constexpr const wchar_t* kSameServerOnly = L"Sorry,\nbut you can only drop files from the same server here!";

} // namespace

void ShowDropRefusal(const std::wstring& text)
{
    AfxMessageBoxNonBlocking(text, MB_ICONWARNING, GetApplicationName());
}

const std::vector<CRow*>* LoadReferencesDrop(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files,
                                             COleDataObject* dataObject, std::uint16_t serverId,
                                             const std::wstring& serverName)
{
    if (!files.ResolveSourceServer(dataObject)) {
        ShowDropRefusal(kNoFilesAnymore);
        return nullptr;
    }
    // The id is read only now because ResolveSourceServer has to succeed before it.
    if (files.GetSourceServerId() != serverId) {
        ShowDropRefusal(serverName.empty()
                            ? std::wstring(kSameServerOnly)
                            : L"Sorry,\nbut you can only drop files from server '" + serverName + L"' here!");
        return nullptr;
    }
    // Only the listed mixes are refused; a kind added to the enumeration later passes unless it is
    // named here.
    switch (files.GetMix(dataObject)) {
    case NVDragAndDropOptimize::eMixWithoutUUID:
    case NVDragAndDropOptimize::eMixFolders:
    case NVDragAndDropOptimize::eMixProjects:
    case NVDragAndDropOptimize::eMixFoldersAndProjects:
        ShowDropRefusal(kOnlyFiles);
        return nullptr;
    default:
        break;
    }
    const std::vector<CRow*>& dragged = files.LoadAll(dataObject);
    if (dragged.empty()) {
        ShowDropRefusal(kNoFilesAnymore);
        return nullptr;
    }
    // This points at the vector LoadAll refers to, not at a copy, so don't keep it beyond that
    // vector's life.
    return &dragged;
}

} // namespace kez::search
