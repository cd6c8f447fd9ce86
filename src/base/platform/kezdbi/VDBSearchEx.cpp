/*
 * Runs one engine search at a time on a worker thread and buffers the objects found until the
 * caller collects them. StartSearch turns the criteria into an engine filter, checks it, joins the
 * previous thread and starts the next. The worker appends to m_results, which EnumResult swaps out
 * and passes to a callback. m_mutex guards the criteria, flags, counters and both queues;
 * m_enumMutex keeps enumerations apart and is taken before it.
 */
#include "base/platform/kezdbi/VDBSearchEx.h"

#include "base/platform/engine/core/FileSearch.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/ThreadNames.h"

#include <memory>
#include <utility>

using kez::engine::EngineError;
using kez::engine::ObjectRecord;
using kez::engine::SearchFilter;

namespace {

constexpr const char* kThreadName = "KezDbSearch";
// Type ids up to this one are no file types: a filter holds them as 0, "any type".
constexpr std::uint16_t kLastPseudoType = 7;
// errNotInitialized: the object has no session to work on.
constexpr int kErrNotInitialized = -32757;

CVDBConstants::DBERROR MakeError(int code, std::string text)
{
    CVDBConstants::DBERROR error;
    EngineError::Fail(error, code, std::move(text));
    return error;
}

SearchFilter ToEngine(const CVDBSearchEx::FILTER& filter, CVDBSearchEx::eLinkType linkType, const CUUID& folder,
                      bool recursive)
{
    SearchFilter engine;
    for (const auto& reference : filter.references)
        engine.references.push_back({reference.connector, reference.uuid});
    for (const auto& keyword : filter.keywords)
        engine.keywords.push_back({keyword.connector, keyword.id});
    engine.includedTypes = filter.includedTypes;
    engine.excludedTypes = filter.excludedTypes;
    engine.accessMask = filter.accessMask;
    engine.referenceDirection = filter.referenceDirection;
    // A direction set in the filter wins over the link type. The link type decides only when there
    // is none: eLinkTypeReferences gives used-by, anything else gives uses.
    if (engine.referenceDirection == SearchFilter::eDirectionNone)
        engine.referenceDirection = linkType == CVDBSearchEx::eLinkTypeReferences ? SearchFilter::eDirectionUsedBy
                                                                                  : SearchFilter::eDirectionUses;
    engine.owner = filter.owner;
    engine.modifiedBy = filter.modifiedBy;
    engine.checkedOutBy = filter.checkedOutBy;
    engine.useGroups = filter.useGroups;
    engine.attributes = filter.attributes;
    engine.text = filter.searchText;
    engine.createdFrom = filter.createdFrom;
    engine.createdUntil = filter.createdUntil;
    engine.modifiedFrom = filter.modifiedFrom;
    engine.modifiedUntil = filter.modifiedUntil;
    engine.expirationFrom = filter.expirationFrom;
    engine.expirationUntil = filter.expirationUntil;
    engine.sizeAtLeast = filter.sizeAtLeast;
    engine.sizeAtMost = filter.sizeAtMost;
    engine.folder = folder;
    engine.recursive = recursive;
    return engine;
}

} // namespace

CVDBSearchEx::CVDBSearchEx(const CKezDbI& session) : CVDBBase(&session) {}

CVDBSearchEx::CVDBSearchEx(const CKezDbI* session) : CVDBBase(session) {}

CVDBSearchEx::~CVDBSearchEx()
{
    // The worker reaches this object through its captured pointer, so it must have ended before
    // the members go. Destroying a joinable std::thread would also terminate the program.
    Cancel();
}

void CVDBSearchEx::SetFilter(const FILTER& filter)
{
    std::lock_guard lock(m_mutex);
    m_filter = filter;
}

CVDBSearchEx::FILTER CVDBSearchEx::GetFilter() const
{
    std::lock_guard lock(m_mutex);
    return m_filter;
}

void CVDBSearchEx::SetName(const char* name)
{
    std::lock_guard lock(m_mutex);
    m_filter.searchText = name != nullptr ? name : "";
}

void CVDBSearchEx::SetType(std::uint16_t type)
{
    std::lock_guard lock(m_mutex);
    m_filter.includedTypes.clear();
    // Type 5 is stored as 0 and type 8 as itself, while type 0 leaves the list empty.
    if (type != 0)
        m_filter.includedTypes.push_back(type <= kLastPseudoType ? 0 : type);
}

void CVDBSearchEx::ClearFilter()
{
    std::lock_guard lock(m_mutex);
    m_filter = FILTER();
    m_linkType = eLinkTypeNone;
}

void CVDBSearchEx::AddUUID(const GUID& uuid)
{
    AddUUID(1, uuid);
}

void CVDBSearchEx::AddUUID(int common, const GUID& uuid)
{
    const CUUID id(uuid);
    if (id.IsNull())
        return;
    std::lock_guard lock(m_mutex);
    // The first reference gets 1 whatever common says, as it has no partner yet. The next one
    // therefore also rewrites the connector before it: A, then B with common 0, leaves both at 0.
    const std::uint32_t connector = m_filter.references.empty() ? 1u : (common != 0 ? 1u : 0u);
    if (!m_filter.references.empty())
        m_filter.references.back().connector = connector;
    m_filter.references.push_back({connector, id});
}

void CVDBSearchEx::SetLinkType(eLinkType type)
{
    std::lock_guard lock(m_mutex);
    m_linkType = type;
}

bool CVDBSearchEx::Start()
{
    return StartSearch(CUUID(), true);
}

bool CVDBSearchEx::Start(const GUID& folder, bool recursive)
{
    return StartSearch(CUUID(folder), recursive);
}

bool CVDBSearchEx::StartSearch(const CUUID& folder, bool recursive)
{
    if (Session() == nullptr)
        return Fail(MakeError(kErrNotInitialized, "the search has no session"));
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    if (!Session()->GetEngineSession(engine, session))
        return Fail(Session()->GetLastErrorDetail());

    SearchFilter filter;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return Fail(
                MakeError(EngineError::errInvalidArgument, "invalid argument to function: a search is running"));
        // Copied under the lock, so setters called from here on affect only a later search.
        filter = ToEngine(m_filter, m_linkType, folder, recursive);
    }
    std::string problem;
    // A refused filter returns before the results and counters are reset, so the previous search's
    // objects can still be enumerated.
    if (!kez::engine::FileSearch::Check(filter, problem))
        return Fail(MakeError(EngineError::errInvalidArgument, "invalid argument to function: " + problem));

    // The previous search has ended (m_running was false): only its thread is left to join.
    Join();
    ClearLastErrorLocal();
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
        // Set before the thread exists: set afterwards, it could overwrite the false of a search
        // that ended at once, and IsDone would never answer true.
        m_running = true;
        m_failed = false;
        m_results.clear();
        m_found = 0;
        m_reported = 0;
    }
    // Cancel leaves the flag set, so without this reset a search started after it would stop at
    // once.
    m_cancel = false;
    filter.proceed = [this] { return !m_cancel.load(); };
    // The thread holds its own copy of the engine pointer and owns the filter, so neither depends
    // on the locals of StartSearch.
    m_thread = std::thread([this, engine, session, filter = std::move(filter)] {
        kez::win::SetCurrentThreadName(kThreadName);
        DBERROR error;
        int count = 0;
        const bool ok = engine->Search(
            session, filter,
            [this](const ObjectRecord& object) {
                if (m_cancel)
                    return false;
                // Freed after the lock: what EnumResult handed back.
                std::vector<std::deque<ObjectRecord>> handedOver;
                std::lock_guard lock(m_mutex);
                m_results.push_back(object);
                ++m_found;
                handedOver.swap(m_handedOver);
                return true;
            },
            count, error);
        // Recorded before m_running turns false, so a caller who sees the search done finds the
        // reason in place.
        if (!ok)
            Fail(error);
        // Declared ahead of the lock: destruction runs in reverse order, so the mutex is released
        // before the records are freed.
        std::vector<std::deque<ObjectRecord>> handedOver;
        std::lock_guard lock(m_mutex);
        m_failed = !ok;
        m_running = false;
        handedOver.swap(m_handedOver);
    });
    return true;
}

void CVDBSearchEx::Join()
{
    // A thread cannot join itself, and one never started or already joined is not joinable; in
    // these cases nothing happens.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int CVDBSearchEx::Status(int* progress)
{
    std::lock_guard lock(m_mutex);
    // Written before the failure test, so progress is filled in even when the answer is -1.
    if (progress != nullptr)
        *progress = m_running ? m_found : -1;
    if (!m_started || m_failed)
        return -1;
    // Counts objects found, whether or not EnumResult took them: with 12 found and 5 reported it
    // answers 7, then 0 until more arrive.
    const int added = m_found - m_reported;
    m_reported = m_found;
    return added;
}

bool CVDBSearchEx::IsDone() const
{
    std::lock_guard lock(m_mutex);
    // Also true after a failed or cancelled search; Status tells a failure apart.
    return m_started && !m_running;
}

bool CVDBSearchEx::IsResultAvailable() const
{
    std::lock_guard lock(m_mutex);
    return !m_results.empty();
}

int CVDBSearchEx::EnumResult(EnumResultCallback callback, void* userData, std::uint32_t request)
{
    if (callback == nullptr)
        return EnumResult(EnumResultFunction(), userData, request);
    return EnumResult(EnumResultFunction(callback), userData, request);
}

int CVDBSearchEx::EnumResult(const EnumResultFunction& callback, void* userData, std::uint32_t request)
{
    if (!callback) {
        Fail(MakeError(EngineError::errInvalidArgument, "invalid argument to function: no callback"));
        return -1;
    }
    // Held during the callbacks, so a callback must not call EnumResult on this search: the mutex
    // is not recursive.
    std::lock_guard enumLock(m_enumMutex);
    std::deque<ObjectRecord> batch;
    bool searching = false;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue at once lets the callbacks run without m_mutex, so the search can
        // go on storing objects meanwhile.
        batch.swap(m_results);
        searching = m_running;
    }
    // The search's thread made the records. While it makes more, those handed over stay
    // before next, for it to free: freed here they would contend with it for its heap.
    // Afterwards each goes as soon as it was handed over.
    int delivered = 0;
    VDBFD record;
    auto next = batch.begin();
    while (next != batch.end()) {
        // One record is refilled for every object, and the path belongs to the batch, so a
        // callback must copy what it wants to keep.
        record.Fill(*next, request);
        const bool more = callback(next->folderPath.c_str(), &record, userData);
        ++delivered;
        if (searching) {
            ++next;
        } else {
            batch.pop_front();
            next = batch.begin();
        }
        if (!more)
            break;
    }
    if (batch.empty())
        return delivered;
    std::lock_guard lock(m_mutex);
    // Back in front of whatever the search found meanwhile, in the order found.
    for (auto it = batch.end(); it != next;)
        m_results.push_front(std::move(*--it));
    // Removes the moved-from records, leaving only those handed over while the search ran.
    batch.erase(next, batch.end());
    // Tested afresh, since the search may have ended during the callbacks. Its thread then no
    // longer collects m_handedOver, and the batch is freed on return instead.
    if (m_running && !batch.empty())
        m_handedOver.push_back(std::move(batch));
    return delivered;
}

bool CVDBSearchEx::Cancel()
{
    // Set before joining, so the wait lasts only until the search notices it, not until its
    // natural end.
    m_cancel = true;
    Join();
    return true;
}
