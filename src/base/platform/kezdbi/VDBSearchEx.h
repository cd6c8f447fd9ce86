#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/engineapi/SearchFilter.h"
#include "base/platform/kezdbi/VDBBase.h"
#include "base/platform/kezdbi/VDBFD.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A search of the file pool of the session it was made on. The criteria are set first (a
// whole filter, or a name, a type and references one by one); Start runs the search on a
// thread of its own, Status and IsDone tell how far it got, and EnumResult hands over what it
// found so far. The session must outlive the search.
//
// A search text is a name pattern ('*', '?', "[...]", '\' as escape; compared without regard
// to case), or "$freetext$", optionally "TreeViewOnly$" (objects only) or "AddOnOnly$" (add-on
// values only), then a text looked for in names, keyword names, folder paths and add-on values,
// or that is the whole nickname of the objects' owner ("*" for every object). The filter's
// attribute text holds add-on criteria (a CVQZAddonsXML document); a damaged one is refused.
class CVDBSearchEx : public CVDBBase
{
public:
    struct FILTER
    {
        struct SReference
        {
            std::uint32_t connector = 1;
            CUUID uuid;
            bool operator==(const SReference&) const = default;
        };
        struct SKeyword
        {
            std::uint32_t connector = 1;
            std::int32_t id = 0;
            bool operator==(const SKeyword&) const = default;
        };

        // Several keywords or references all carry one connector: 1 all must match, 0 any.
        std::vector<SReference> references;
        std::vector<SKeyword> keywords;
        // A type id of 7 or less stands for any type.
        std::vector<std::uint16_t> includedTypes;
        std::vector<std::uint16_t> excludedTypes;
        // Write bits that must all be set: 0x002 user, 0x020 group, 0x200 world.
        std::uint16_t accessMask = 0;
        // 1 "Uses": the objects found reference the listed ones; 2 "Used by": the listed ones
        // reference the objects found.
        std::uint16_t referenceDirection = 0;
        // User ids, or group ids with useGroups; 0 any.
        std::uint16_t owner = 0;
        std::uint16_t modifiedBy = 0;
        std::uint16_t checkedOutBy = 0;
        bool useGroups = false;
        std::string attributes; // add-on criteria
        std::string searchText; // UTF-8
        // Seconds since 1970; from inclusive, until exclusive; 0 no bound.
        std::int64_t createdFrom = 0;
        std::int64_t createdUntil = 0;
        std::int64_t modifiedFrom = 0;
        std::int64_t modifiedUntil = 0;
        std::int64_t expirationFrom = 0;
        std::int64_t expirationUntil = 0;
        // Bytes, inclusive; 0 no bound.
        std::uint32_t sizeAtLeast = 0;
        std::uint32_t sizeAtMost = 0;

        bool operator==(const FILTER&) const = default;
    };

    enum eLinkType : int
    {
        eLinkTypeNone = 0,
        // The objects that the added objects reference.
        eLinkTypeReferences = 1,
    };

    using EnumResultCallback = bool (*)(const char* folderPath, const VDBFD* record, void* userData);
    using EnumResultFunction = std::function<bool(const char* folderPath, const VDBFD* record, void* userData)>;

    explicit CVDBSearchEx(const CKezDbI& session);
    explicit CVDBSearchEx(const CKezDbI* session);
    // Cancels a running search.
    ~CVDBSearchEx() override;

    // Criteria; taken when the search starts.
    void SetFilter(const FILTER& filter);
    FILTER GetFilter() const;
    void SetName(const char* name);
    // 0: every type.
    void SetType(std::uint16_t type);
    // Every criterion, the link type included.
    void ClearFilter();
    // The first object whose references are searched.
    void AddUUID(const GUID& uuid);
    // A further one; common 1 asks for what all of them have in common, 0 for what any has.
    void AddUUID(int common, const GUID& uuid);
    void SetLinkType(eLinkType type);

    // The whole server, or below a folder or project (its direct children, or everything
    // below it). False, with the reason in GetLastError, when the search did not start: no
    // open session, a search still running, a malformed name pattern.
    bool Start();
    bool Start(const GUID& folder, bool recursive);

    // The objects found since the previous call; -1 when the search failed or never started.
    // progress, when given, receives the number found so far, or -1 once the search ended.
    int Status(int* progress);
    bool IsDone() const;
    // Whether found objects wait for EnumResult.
    bool IsResultAvailable() const;
    // Calls the callback on the calling thread, with the records request asks for, for every
    // object found so far and not handed over yet, until it answers false (that object counts
    // as handed over). The number handed over; 0 when none waited; -1 without a callback.
    // Called until it answers less than 1, it hands over everything a finished search found.
    int EnumResult(EnumResultCallback callback, void* userData, std::uint32_t request);
    int EnumResult(const EnumResultFunction& callback, void* userData, std::uint32_t request);
    // Stops a running search and returns when its thread ended; what it found stays available.
    bool Cancel();

private:
    bool StartSearch(const CUUID& folder, bool recursive);
    void Run(const kez::engine::SearchFilter& filter);
    void Join();

    mutable std::mutex m_mutex;
    FILTER m_filter;
    eLinkType m_linkType = eLinkTypeNone;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    bool m_started = false;
    bool m_running = false;
    bool m_failed = false;
    std::deque<kez::engine::ObjectRecord> m_results;
    // What EnumResult handed over while the search ran, for the search's thread to free.
    std::vector<std::deque<kez::engine::ObjectRecord>> m_handedOver;
    int m_found = 0;
    int m_reported = 0;
    // One EnumResult at a time, so each object is handed over once.
    std::mutex m_enumMutex;
};
