#pragma once

#include "base/archives/VJobArchiveClonableGetRowBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAFileNameBase;
class CVJobMessageArchiveGotContent;

// Lists entries of an archive as file rows: the whole content, the entry points, the tree
// below folders or the hits of a search, as the request code says. Posts the start
// message, the rows in batches of at most 100 and the finish message; with the flags also
// the header and the file-type map first.
class CVJobArchiveGetContent : public CVJobArchiveClonableGetRowBase<CVJobArchiveGetContent>
{
public:
    // Request codes and what they list.
    enum EMode : std::uint32_t
    {
        eModeAll = 7,         // every file of the archive, through its first path name
        eModeEntryPoints = 8, // the entry points
        eModeTree = 9,        // the tree below each folder of the UUID list
        eModeSearch = 15,     // the hits of the search text
    };
    static constexpr std::uint32_t kExpectedDefault = 5000;

    // Request code 9, recursive.
    CVJobArchiveGetContent(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                           const std::vector<CUUID>& uuids, std::uint32_t columnMask, std::uint16_t typeFilter,
                           bool withHeader, bool withFileTypes, bool abortable);
    // Every field from the requester.
    CVJobArchiveGetContent(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                           CVJobUserData* pUserData, bool abortable, const std::vector<CUUID>& uuids,
                           std::uint16_t typeFilter, bool recursive, std::uint32_t columnMask, bool withHeader,
                           bool withFileTypes, const std::wstring& searchText);
    CVJobArchiveGetContent(const CVJobArchiveGetContent& other);
    ~CVJobArchiveGetContent() override;

    void Run() override;

    bool m_bWithHeader = false;
    bool m_bWithFileTypes = false;
    std::wstring m_strSearchText;
    std::unique_ptr<CVJobMessageArchiveGotContent> m_pPending;

private:
    static bool OnEntry(CAFileNameBase* entry, void* context);
    bool AddEntry(CAFileNameBase* entry);
    void AddKeywords(CAFileNameBase& entry, CRowFilesForVListCtrlIIS& row) const;
    void SendPending();
    void VisitEntries();
};
