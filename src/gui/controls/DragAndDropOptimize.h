/*
 * Each cache holds one clipboard object and remembers how deeply it was read, so a deeper read
 * also serves shallower questions. A second layer adds the source server, and the files cache adds
 * the flag, folder and mix on top of that. Flags are set before the work they guard, so a failure
 * is kept as an answer until Reset. The drop targets own one cache per format, and each ResetCache
 * clears its own cache and then calls its parent's, ending at the target server.
 */
#pragma once

// Drag-over caches: each piece of the dragged data (header, header and first row, the
// whole object) and each value derived from it is decoded at most once per drag. The
// cached drop targets own such caches and reset them whenever a drag begins, ends or is
// dropped.

#include "base/abstractdata/ServerDirectory.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"

#include <cstdint>
#include <optional>

namespace NVDragAndDropOptimize {

using ClipboardUtility::CClipboardKezAddOnTemplates;
using ClipboardUtility::CClipboardKezArchives;
using ClipboardUtility::CClipboardKezFiles;
using ClipboardUtility::CClipboardKezKeywords;

// The three load flags form a chain: m_bAll implies m_bFirstRow, which implies m_bHeader. Calling
// LoadHeader, LoadContents and LoadHeader again makes two reads, because the third call finds its
// flag set and returns the stored result.
template <class T> class CVCacheClipboardKezObjectBase
{
public:
    virtual ~CVCacheClipboardKezObjectBase() = default;

    // Returns the outcome of the latest read at whatever depth: if the header was read but a later
    // LoadContents failed, this gives false.
    bool LoadHeader(COleDataObject* dataObject)
    {
        if (m_bHeader || m_bFirstRow || m_bAll)
            return m_bLastResult;
        m_bHeader = true;
        ++m_nReads;
        // A null data object is recorded as a failed read and is never dereferenced; the counter
        // above has already counted the attempt.
        m_bLastResult = dataObject && ClipboardUtility::ReadKezObjectHeaderFromDataObject(*dataObject, m_object, false);
        return m_bLastResult;
    }
    // A failed read is not reported here: the caller gets whatever rows the object then holds and
    // must cope with an empty list. Use the returned reference only until LoadAll or Reset, which
    // change m_object.
    const std::vector<CRow*>& LoadContents(COleDataObject* dataObject)
    {
        if (m_bFirstRow || m_bAll)
            return m_object.GetRows();
        m_bHeader = m_bFirstRow = true;
        ++m_nReads;
        m_bLastResult = dataObject && ClipboardUtility::ReadKezObjectFromDataObject(*dataObject, m_object, false);
        return m_object.GetRows();
    }
    const std::vector<CRow*>& LoadAll(COleDataObject* dataObject)
    {
        if (m_bAll)
            return m_object.GetRows();
        // Setting all three flags keeps a later LoadHeader or LoadContents from reading a smaller
        // part over the complete object.
        m_bHeader = m_bFirstRow = m_bAll = true;
        ++m_nReads;
        m_bLastResult = dataObject && ClipboardUtility::ReadFromDataObject(*dataObject, m_object, false);
        return m_object.GetRows();
    }
    std::uint64_t GetCount(COleDataObject* dataObject)
    {
        if (!m_bCountKnown) {
            m_bCountKnown = true;
            // Even a failed load has set m_bHeader, so no second read is made and the count is
            // what m_object reports. It is fixed at the first request; a later LoadAll does not
            // refresh it.
            if (!m_bHeader)
                LoadHeader(dataObject);
            m_ullCount = m_object.GetCount();
        }
        return m_ullCount;
    }
    DWORD GetOperationCode(COleDataObject* dataObject)
    {
        if (!m_bOperationKnown) {
            m_bOperationKnown = true;
            if (!m_bHeader)
                LoadHeader(dataObject);
            m_dwOperation = m_object.GetOperationCode();
        }
        return m_dwOperation;
    }

    // An override must call this version, or the old object and load flags would carry over into
    // the next drag. m_nReads is left alone, so it adds up over several drags.
    virtual void Reset()
    {
        m_object.Clear();
        m_bLastResult = m_bHeader = m_bFirstRow = m_bAll = false;
        m_bCountKnown = m_bOperationKnown = false;
        m_ullCount = 0;
        m_dwOperation = 0;
    }

    const T& GetObject() const { return m_object; }
    // How many reads of the dragged data this cache made since it was built.
    int GetReadCount() const { return m_nReads; }

protected:
    T m_object;
    // Outcome of the most recent read attempt; it means something only once m_bHeader is set.
    bool m_bLastResult = false;
    bool m_bHeader = false;
    bool m_bFirstRow = false;
    bool m_bAll = false;
    // Separate flags are needed because 0 is a valid cached count or operation code.
    bool m_bCountKnown = false;
    bool m_bOperationKnown = false;
    std::uint64_t m_ullCount = 0;
    DWORD m_dwOperation = 0;
    int m_nReads = 0;
};

// The kinds with a source text: the source server is looked up once per drag.
template <class T> class CVCacheClipboardKezObject : public CVCacheClipboardKezObjectBase<T>
{
public:
    // True means that the header could be read, not that its server was found; judging the id is
    // left to HasServer.
    bool ResolveSourceServer(COleDataObject* dataObject)
    {
        if (m_bSourceResolved)
            return m_bSourceResult;
        m_bSourceResolved = true;
        // A header that failed earlier in the drag counts as failed here too.
        if (!(this->m_bHeader ? this->m_bLastResult : this->LoadHeader(dataObject))) {
            m_bSourceResult = false;
            return false;
        }
        // The base class depends on T, so its members are found only through this->.
        m_usSourceServer = KezAD::GetServerIdByName(this->m_object.GetSourceText());
        m_bSourceResult = true;
        return true;
    }
    // Whether the source server is connected.
    bool HasServer(COleDataObject* dataObject)
    {
        // The result can be ignored: after a failure the id is still 0, which the range test below
        // rejects.
        ResolveSourceServer(dataObject);
        if (!m_bServerFetched) {
            m_bServerFetched = true;
            m_bServerKnown = m_usSourceServer >= 1 && m_usSourceServer <= 254 &&
                             !KezAD::GetServerDisplayName(m_usSourceServer).empty();
        }
        return m_bServerKnown;
    }
    // Starts no lookup itself, so it gives 0 until ResolveSourceServer or HasServer has read a
    // header in this drag.
    unsigned short GetSourceServerId() const { return m_usSourceServer; }

    void Reset() override
    {
        CVCacheClipboardKezObjectBase<T>::Reset();
        m_bSourceResolved = m_bSourceResult = m_bServerFetched = m_bServerKnown = false;
        m_usSourceServer = 0;
    }

private:
    bool m_bSourceResolved = false;
    bool m_bSourceResult = false;
    unsigned short m_usSourceServer = 0;
    bool m_bServerFetched = false;
    bool m_bServerKnown = false;
};

// The selection mixes of a files header.
enum EObjectMix : DWORD
{
    eMixNone = 0,
    eMixWithoutUUID = 1,
    eMixOthers = 2,
    eMixFolders = 3,
    eMixProjects = 4,
    // The only combination with a code of its own; other mixtures become eMixAny.
    eMixFoldersAndProjects = 5,
    eMixAny = 6
};

DWORD ClassifyObjectMix(std::uint64_t withoutUUID, std::uint64_t projects, std::uint64_t folders, std::uint64_t others);

class CVCacheClipboardKezFiles : public CVCacheClipboardKezObject<CClipboardKezFiles>
{
public:
    bool GetHeaderFlag(COleDataObject* dataObject);
    // None when the header's folder is the all-ones identifier.
    std::optional<CUUID> GetFolderUUID(COleDataObject* dataObject);
    void GetObjectMix(COleDataObject* dataObject);
    DWORD GetMix(COleDataObject* dataObject)
    {
        GetObjectMix(dataObject);
        return m_dwMix;
    }
    // The four count getters read nothing: they give 0 until GetObjectMix or GetMix has run in the
    // current drag.
    std::uint64_t GetCountWithoutUUID() const { return m_ullWithoutUUID; }
    std::uint64_t GetCountProjects() const { return m_ullProjects; }
    std::uint64_t GetCountFolders() const { return m_ullFolders; }
    std::uint64_t GetCountOthers() const { return m_ullOthers; }

    void Reset() override;

private:
    // Does nothing once any load was tried, even a failed one, so callers must accept the values
    // of an object that was not filled.
    void EnsureHeader(COleDataObject* dataObject)
    {
        if (!m_bHeader)
            LoadHeader(dataObject);
    }

    bool m_bFlagKnown = false;
    bool m_bFlag = false;
    bool m_bFolderKnown = false;
    std::optional<CUUID> m_folder;
    bool m_bMixKnown = false;
    std::uint64_t m_ullWithoutUUID = 0;
    std::uint64_t m_ullProjects = 0;
    std::uint64_t m_ullFolders = 0;
    std::uint64_t m_ullOthers = 0;
    DWORD m_dwMix = eMixNone;
};

// The target side's server, fetched once per drag.
class CVLazyServerData
{
public:
    // Whether the server is connected; later calls answer for the first id.
    bool Get(unsigned short serverId);
    // Needed before asking about another server: without it, Get(7) after Get(3) still returns the
    // answer for 3.
    void Reset()
    {
        m_bResolved = false;
        m_bKnown = false;
    }

private:
    // Tells "not asked yet" from "asked and not connected", since m_bKnown is false in both cases.
    bool m_bResolved = false;
    bool m_bKnown = false;
};

// ---- Cached drop targets ----

class CKezDropTargetCachedKezDbI : public ClipboardUtility::CKezDropTarget
{
public:
    using CKezDropTarget::CKezDropTarget;

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    // Called by OnDragEnter and OnDragLeave. An override must end in its parent's version, or the
    // server answer of the previous drag would survive.
    virtual void ResetCache() { m_targetServer.Reset(); }

    CVLazyServerData& GetTargetServer() { return m_targetServer; }

protected:
    CVLazyServerData m_targetServer;
};

// The constructor passes the files format to the base. Derived targets that take a second format
// add it with AddFormat and keep a separate cache for it.
class CKezDropTargetCachedKezFiles : public CKezDropTargetCachedKezDbI
{
public:
    CKezDropTargetCachedKezFiles() : CKezDropTargetCachedKezDbI(ClipboardUtility::GetFormatKezFiles()) {}
    void ResetCache() override
    {
        m_files.Reset();
        CKezDropTargetCachedKezDbI::ResetCache();
    }
    CVCacheClipboardKezFiles& GetFilesCache() { return m_files; }

protected:
    CVCacheClipboardKezFiles m_files;
};

// Takes only the first dropped file's identifier into the window.
class CKezDropTargetCachedKezFiles1stRowOnly : public CKezDropTargetCachedKezFiles
{
public:
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    CKezDropTarget* Clone() const override { return new CKezDropTargetCachedKezFiles1stRowOnly(*this); }
    // The point to override for another use of the dropped row. OnDropEx has already checked that
    // wnd is not null, and it ignores the returned value.
    virtual bool ShowDroppedUUID(CWnd* wnd, const CUUID& uuid, const CRow& row, COleDataObject* dataObject);
};

// Takes files or keywords, each with its own cache; both are cleared together because the next
// drag may carry either.
class CKezDropTargetCachedKezFilesAndKezKeywords : public CKezDropTargetCachedKezFiles
{
public:
    CKezDropTargetCachedKezFilesAndKezKeywords() { AddFormat(ClipboardUtility::GetFormatKezKeywords()); }
    void ResetCache() override
    {
        m_keywords.Reset();
        CKezDropTargetCachedKezFiles::ResetCache();
    }
    CVCacheClipboardKezObject<CClipboardKezKeywords>& GetKeywordsCache() { return m_keywords; }

protected:
    CVCacheClipboardKezObject<CClipboardKezKeywords> m_keywords;
};

// Archives use the base cache, so unlike the files cache this one offers no source server lookup.
class CKezDropTargetCachedKezFilesAndKezArchives : public CKezDropTargetCachedKezFiles
{
public:
    CKezDropTargetCachedKezFilesAndKezArchives() { AddFormat(ClipboardUtility::GetFormatKezArchives()); }
    void ResetCache() override
    {
        m_archives.Reset();
        CKezDropTargetCachedKezFiles::ResetCache();
    }
    CVCacheClipboardKezObjectBase<CClipboardKezArchives>& GetArchivesCache() { return m_archives; }

protected:
    CVCacheClipboardKezObjectBase<CClipboardKezArchives> m_archives;
};

// Derives from the common target rather than the files one, so it has neither the files format nor
// a files cache.
class CKezDropTargetCachedKezKeywords : public CKezDropTargetCachedKezDbI
{
public:
    CKezDropTargetCachedKezKeywords() : CKezDropTargetCachedKezDbI(ClipboardUtility::GetFormatKezKeywords()) {}
    void ResetCache() override
    {
        m_keywords.Reset();
        CKezDropTargetCachedKezDbI::ResetCache();
    }
    CVCacheClipboardKezObject<CClipboardKezKeywords>& GetKeywordsCache() { return m_keywords; }

protected:
    CVCacheClipboardKezObject<CClipboardKezKeywords> m_keywords;
};

// The templates cache includes the source server lookup, which is separate from the target server
// held by the base.
class CKezDropTargetCachedKezAddOnTemplates : public CKezDropTargetCachedKezDbI
{
public:
    CKezDropTargetCachedKezAddOnTemplates() : CKezDropTargetCachedKezDbI(ClipboardUtility::GetFormatKezAddOnTemplates())
    {
    }
    void ResetCache() override
    {
        m_templates.Reset();
        CKezDropTargetCachedKezDbI::ResetCache();
    }
    CVCacheClipboardKezObject<CClipboardKezAddOnTemplates>& GetTemplatesCache() { return m_templates; }

protected:
    CVCacheClipboardKezObject<CClipboardKezAddOnTemplates> m_templates;
};

} // namespace NVDragAndDropOptimize
