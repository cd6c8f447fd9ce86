/*
 * Carries out one deploy task: it gathers the objects the task names on the source server, opens a
 * session to each destination, copies the objects one at a time and then, if asked, synchronises
 * the Tavik data. RunDeployTask drives this. CollectDeployObjects fills the object list through a
 * CCollector, by enumeration or by search, and ResolveTargetFolder settles where the copies go
 * before the first one is made. A single failed copy or unreachable destination becomes a journal
 * item and the run goes on. The hooks supply the sessions, receive the progress and can stop the
 * run between steps.
 */
#include "DeployTaskRun.h"

#include "AgentClock.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>
#include <thread>

namespace kez::qzagent {

namespace {

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

constexpr std::uint32_t kRequest = CKezDbI::eRequestName | CKezDbI::eRequestType | CKezDbI::eRequestSize;
constexpr std::uint16_t kTypeFolder = 1;
constexpr std::uint16_t kTypeProject = 2;
// A search that has not ended after this long fails.
constexpr auto kSearchTimeout = std::chrono::minutes(30);

bool IsContainer(std::uint16_t type)
{
    return type == kTypeFolder || type == kTypeProject;
}

// Both lists can be in use, and then the exclude list wins: with 5 and 7 included and 7 excluded,
// only 5 passes. An include list that is in use but empty admits nothing.
bool Admitted(const SDeployTaskOptions& options, std::uint16_t type)
{
    if (options.UseIncludeList && options.IncludeList.count(type) == 0)
        return false;
    return !(options.UseExcludeList && options.ExcludeList.count(type) != 0);
}

SDeployTaskJournalItem Message(const std::wstring& text)
{
    SDeployTaskJournalItem item;
    item.isMessage = true;
    item.time = SecondsNow();
    item.message = text;
    return item;
}

// Collects the files of one enumeration or search, each once, within the cap.
class CCollector
{
public:
    // Keeps references to the options and the object list, so both must outlive the collector.
    CCollector(const SDeployTaskOptions& options, std::vector<SDeployObject>& objects)
        : m_options(options), m_objects(objects)
    {
    }

    // Returns false only when the cap stops it; a record that is skipped gives true, so that the
    // enumeration can go on.
    bool Add(const char* folder, const VDBFD* record)
    {
        // The order of the tests counts: the null test comes before any access, and the insertion
        // into m_seen comes last, so only objects that pass the other tests are remembered.
        if (record == nullptr || !record->Has(VDBFD::ePresentType) || IsContainer(record->type) ||
            !Admitted(m_options, record->type) || !m_seen.insert(record->uuid).second)
            return true;
        // Full is set by the first object beyond the cap. A task with exactly kMaxDeployObjects
        // objects is therefore not reported as cut short.
        if (m_objects.size() >= kMaxDeployObjects) {
            m_full = true;
            return false;
        }
        m_objects.push_back({record->uuid, record->type, record->size, record->name, folder ? folder : "/"});
        return true;
    }

    // The callback holds this collector's address and must not be used after the collector is
    // gone.
    CKezDbI::EnumTreeFunction Callback()
    {
        return [this](const char* folder, const VDBFD* record, void*) { return Add(folder, record); };
    }

    bool Full() const { return m_full; }

private:
    const SDeployTaskOptions& m_options;
    std::vector<SDeployObject>& m_objects;
    // Kept across all enumerations and searches of a run, so a file named both by itself and
    // through its folder is listed once.
    std::set<CUUID> m_seen;
    bool m_full = false;
};

// Turns an offset from now into a point in time: with now at 1700000000, -86400 gives 1699913600.
// An offset of 0 stays 0 instead of becoming now.
std::int64_t Relative(std::int32_t seconds, std::int64_t now)
{
    return seconds == 0 ? 0 : now + seconds;
}

// Converts to bytes in 64 bits and caps the result: 4 gives 4096, while 4194304 would give
// 4294967296 and becomes 4294967295 instead of wrapping to 0.
std::uint32_t Kilobytes(std::uint32_t value)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{value} * 1024, std::numeric_limits<std::uint32_t>::max()));
}

// The filter of one search entry; false when it can match nothing (a keyword that every match
// must carry is unknown to the source).
bool MakeFilter(const CKezDbI& source, const SDeployTaskSearchEntry& entry, CVDBSearchEx::FILTER& filter)
{
    // Read once, so that all four time bounds are counted from the same moment.
    const std::int64_t now = SecondsNow();
    filter.searchText = entry.Name.empty() ? std::string("*") : ToUtf8(entry.Name);
    if (entry.FileType != 0)
        filter.includedTypes.push_back(entry.FileType);
    filter.createdFrom = Relative(entry.CreatedFrom, now);
    filter.createdUntil = Relative(entry.CreatedTo, now);
    filter.modifiedFrom = Relative(entry.ModifiedFrom, now);
    filter.modifiedUntil = Relative(entry.ModifiedTo, now);
    filter.useGroups = entry.GroupIDs;
    filter.owner = entry.Owner;
    filter.modifiedBy = entry.Modifier;
    filter.checkedOutBy = entry.CheckedOutBy;
    filter.sizeAtLeast = Kilobytes(entry.FileSizeFrom);
    filter.sizeAtMost = Kilobytes(entry.FileSizeTo);
    if (entry.UseRights)
        filter.accessMask = entry.Rights;
    filter.attributes = entry.Attribute;
    const CVDBKeywordTable keywords(&source);
    for (const std::wstring& name : entry.KeywordEntrys) {
        const CVKeyword keyword = keywords.Get(ToUtf8(name).c_str());
        if (!keyword.IsValid()) {
            // When all keywords are required, one the source does not know rules out every match.
            // When any of them will do, it is merely left out.
            if (entry.KeywordAndOr)
                return false;
            continue;
        }
        filter.keywords.push_back({entry.KeywordAndOr ? 1u : 0u, keyword.GetId()});
    }
    // All the keywords were unknown. Going on would search with no keyword condition at all and
    // deploy objects the entry did not ask for.
    if (!entry.KeywordEntrys.empty() && filter.keywords.empty())
        return false;
    for (const CUUID& uuid : entry.UUIDEntrys)
        filter.references.push_back({entry.UIDAndOr ? 1u : 0u, uuid});
    if (!filter.references.empty())
        filter.referenceDirection = static_cast<std::uint16_t>(entry.LinkType == 2 ? 2 : 1);
    return true;
}

// Runs one search entry and feeds its results to the collector. An entry that can match nothing
// succeeds without adding anything, so the task's other entries still run.
bool Search(const CKezDbI& source, const SDeployTaskSearchEntry& entry, CCollector& collector, std::wstring& problem)
{
    CVDBSearchEx::FILTER filter;
    if (!MakeFilter(source, entry, filter))
        return true;
    CVDBSearchEx search(source);
    search.SetFilter(filter);
    const bool started = entry.FolderId.IsNull() ? search.Start() : search.Start(entry.FolderId, entry.UseSubFolders);
    if (!started) {
        problem = L"The search could not start: " + FromUtf8(search.ErrorToString());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kSearchTimeout;
    const CKezDbI::EnumTreeFunction callback = collector.Callback();
    for (;;) {
        // Asked before the results are drained. Asked afterwards, results that came in between the
        // last drain and the end of the search would be lost.
        const bool done = search.IsDone();
        while (search.EnumResult(callback, nullptr, kRequest) > 0) {
        }
        // Leaves only after a drain that followed the end of the search, or once the collector
        // takes no more.
        if (done || collector.Full())
            break;
        // The time limit is looked at only after a drain, between waits of 10 milliseconds; what
        // was collected until then stays in the list although the search fails.
        if (std::chrono::steady_clock::now() > deadline) {
            search.Cancel();
            problem = L"The search did not end in time.";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (search.Status(nullptr) < 0) {
        problem = L"The search failed: " + FromUtf8(search.ErrorToString());
        return false;
    }
    return true;
}

// One destination that could be reached, with its session and the records its copies share. It
// owns the session, so it can be moved but not copied.
struct STarget
{
    SDeployTaskTargetServer info;
    std::wstring text;
    std::unique_ptr<CKezDbI> session;
    std::string folder; // the target folder's path, "/" for the top level
    // Handed to each ServerCopy to this target, so it lives as long as the run and not just for
    // one object. The same holds for owners and users, which are passed only when the original
    // owner is kept.
    std::map<CUUID, CUUID> copied;
    std::set<std::int32_t> owners;
    std::map<std::int32_t, CVDBFile::SServerCopyUser> users;
};

std::string Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return ToUtf8(text);
}

// The naming service compares without case, the server name exactly: Main at ns1 and Main at NS1
// are the same server, main at ns1 is another.
bool SameServer(const SDeployTaskServerInfo& a, const SDeployTaskServerInfo& b)
{
    return a.ServerName == b.ServerName && Upper(a.Namingservice) == Upper(b.Namingservice);
}

// The folder on the target that receives the objects; false with the reason.
bool ResolveTargetFolder(const SDeployTaskOptions& options, STarget& target, std::wstring& problem)
{
    // Not = "/": GCC 12 at -O2 warns wrongly (-Wrestrict) on that inlined copy.
    target.folder.assign(1, '/');
    // The original structure needs no target folder, so the top level stands and the folder
    // settings are not looked at.
    if (options.CopyMode == SDeployTaskOptions::CopyModeRebuildOriginalStructure)
        return true;
    const CKezDbI& session = *target.session;
    // The folder's id goes first, so a folder that was renamed or moved is still found. If the id
    // leads nowhere, the alternate path below gets its turn.
    if (!target.info.DeployTargetUUID.IsNull()) {
        const std::string path = session.GetPathName(target.info.DeployTargetUUID);
        if (!path.empty()) {
            target.folder = path;
            return true;
        }
    }
    const std::string wanted = ToUtf8(target.info.DeployTargetAlternatePath);
    // With neither an id nor a path, the top level is what the task asks for. An id that was not
    // found and has no path to fall back on is a failure, so that objects do not land in the top
    // level by surprise.
    if (wanted.empty() || wanted == "/") {
        if (target.info.DeployTargetUUID.IsNull())
            return true;
        problem = L"The target folder does not exist on " + target.text + L".";
        return false;
    }
    if (!session.GetUuidFolder(wanted.c_str()).IsNull()) {
        target.folder = wanted;
        return true;
    }
    if (!target.info.DeployTargetDoCreatePathIfNotExist) {
        problem = L"The target path \"" + target.info.DeployTargetAlternatePath + L"\" does not exist on " +
                  target.text + L".";
        return false;
    }
    // Walks the path from the top, where parent is still the null id, and makes only the levels
    // that are missing. For A/B it looks up /A and then /A/B, with the folder found or made for /A
    // as the parent of B.
    CUUID parent;
    std::string path;
    std::size_t begin = 0;
    while (begin < wanted.size()) {
        std::size_t end = wanted.find('/', begin);
        if (end == std::string::npos)
            end = wanted.size();
        const std::string name = wanted.substr(begin, end - begin);
        begin = end + 1;
        // Leading, trailing and doubled slashes give empty names, so /A//B/ leads to the same
        // folder as A/B.
        if (name.empty())
            continue;
        path += "/" + name;
        CUUID folder = session.GetUuidFolder(path.c_str());
        // Casting const away is allowed here because the session the target owns is not const
        // itself; only this function's reference to it is.
        if (folder.IsNull())
            folder = const_cast<CKezDbI&>(session).AddFolder(parent, name.c_str());
        // Another run of the agent may have made it meanwhile.
        if (folder.IsNull())
            folder = session.GetUuidFolder(path.c_str());
        if (folder.IsNull()) {
            problem = L"The target path \"" + target.info.DeployTargetAlternatePath + L"\" cannot be made on " +
                      target.text + L": " + FromUtf8(session.GetLastErrorStr());
            return false;
        }
        parent = folder;
    }
    // The path is still empty when the wanted text was nothing but slashes, such as two of them.
    target.folder = path.empty() ? "/" : path;
    return true;
}

// Values other than the two named ones fall back to rebuilding the original structure.
CVDBConstants::EServerCopyMode CopyModeOf(const SDeployTaskOptions& options)
{
    switch (options.CopyMode) {
    case SDeployTaskOptions::CopyModeCopyToTargetFolderOnly:
        return CVDBConstants::eServerCopyToTargetFolderOnly;
    case SDeployTaskOptions::CopyModeRebuildStructureUnderTargetFolder:
        return CVDBConstants::eServerCopyRebuildStructureUnderTarget;
    default:
        return CVDBConstants::eServerCopyRebuildOriginalStructure;
    }
}

} // namespace

// Gives, for example, Main@NS1 for the server Main of ns1. This form appears in the journal and is
// passed to the copy and Tavik hooks.
std::wstring ServerText(const SDeployTaskServerInfo& server)
{
    return server.ServerName + L"@" + FromUtf8(Upper(server.Namingservice));
}

// True when the task lists no files but asks for the Tavik data. Such a run may have an empty
// object list, which would otherwise end it; a search based task never counts as one.
bool IsTavikDataSyncOnly(const CVXMLDeployTaskCommand& command)
{
    const SDeployTaskOptions& options = command.Options;
    return (options.DeployMode == SDeployTaskOptions::DeployModeFileBased ||
            options.DeployMode == SDeployTaskOptions::DeployModeRealtime) &&
           command.DeployListFiles.empty() && options.SynchTavikData != 0;
}

// On false, reason and problem say why, and objects may hold part of the list. Things that do not
// stop the run, such as a listed object that is gone, go to notes.
bool CollectDeployObjects(const CKezDbI& source, const CVXMLDeployTaskCommand& command,
                          std::vector<SDeployObject>& objects, std::int32_t& reason, std::wstring& problem,
                          std::vector<std::wstring>& notes)
{
    objects.clear();
    const SDeployTaskOptions& options = command.Options;
    CCollector collector(options, objects);
    switch (options.DeployMode) {
    case SDeployTaskOptions::DeployModeFileBased:
    case SDeployTaskOptions::DeployModeRealtime: {
        if (IsTavikDataSyncOnly(command))
            return true;
        if (command.DeployListFiles.empty()) {
            reason = eTaskStatusNoObjectsDefined;
            problem = L"The task names no files or folders.";
            return false;
        }
        // Files listed one after another are read in one request. For the files a and b, the
        // folder F and the file c, the source is asked for a and b together, then F, then c.
        std::vector<CUUID> files;
        const auto flush = [&]() {
            if (!files.empty() && source.EnumTree(files, collector.Callback(), nullptr, kRequest) < 0) {
                problem = L"The files cannot be read: " + FromUtf8(source.GetLastErrorStr());
                return false;
            }
            files.clear();
            return true;
        };
        for (const SDeployTaskObject& entry : command.DeployListFiles) {
            if (collector.Full())
                break;
            const std::uint16_t type = source.GetTypeEx(entry.id);
            if (type == 0) {
                notes.push_back(L"The object " + FromUtf8(entry.id.ToString()) +
                                L" does not exist on the source server.");
                continue;
            }
            if (!IsContainer(type)) {
                files.push_back(entry.id);
                continue;
            }
            // The waiting files go first, which keeps the objects in the order of the task's list.
            if (!flush() || source.EnumTree(entry.id, collector.Callback(), nullptr, kRequest, 4,
                                            options.IncludeSubFolders ? -1 : 0, nullptr) < 0) {
                // If the flush failed it has set its own text already, which must not be replaced
                // by one about the folder.
                if (problem.empty())
                    problem = L"The folder " + FromUtf8(entry.id.ToString()) + L" cannot be read: " +
                              FromUtf8(source.GetLastErrorStr());
                reason = eTaskStatusNoFilesToDeploy;
                return false;
            }
        }
        // Reads the files listed after the last folder, or all of them when the list has no
        // folder.
        if (!flush()) {
            reason = eTaskStatusNoFilesToDeploy;
            return false;
        }
        break;
    }
    case SDeployTaskOptions::DeployModeSearchBased:
        if (command.DeployListSearch.empty()) {
            reason = eTaskStatusNoObjectsDefined;
            problem = L"The task has no search.";
            return false;
        }
        // The entries share one collector, so an object found by two searches is deployed once.
        // One failed search fails the whole collection.
        for (const SDeployTaskSearchEntry& entry : command.DeployListSearch) {
            if (collector.Full())
                break;
            if (!Search(source, entry, collector, problem)) {
                reason = eTaskStatusSearchFailed;
                return false;
            }
        }
        break;
    default:
        reason = eTaskStatusModeNotSupported;
        problem = L"The deploy mode " + std::to_wstring(options.DeployMode) + L" is not supported.";
        return false;
    }
    if (collector.Full())
        notes.push_back(L"Only the first " + std::to_wstring(kMaxDeployObjects) + L" objects are deployed.");
    return true;
}

std::wstring TaskOwnerName(const CKezDbI& source, const CDBTask& task)
{
    const CVDBUser owner = CVDBUserTable(&source).Get(task.OwnerID);
    return owner.GetID() > 0 ? FromUtf8(owner.GetName()) : std::wstring();
}

// Works in a fixed order: collect, connect, copy, synchronise, sum up. The early exits all go
// through finish, so the summary has a status, an end time and a text even when nothing was
// copied.
SDeployTaskRunResult RunDeployTask(CKezDbI& source, const CDBTask& task, const CVXMLDeployTaskCommand& command,
                                   const std::wstring& sourceText, const std::wstring& host,
                                   const SDeployTaskRunHooks& hooks)
{
    SDeployTaskRunResult result;
    SDeployTaskFinishedData& summary = result.summary;
    summary.taskId = task.TaskID;
    summary.taskName = task.Name;
    summary.host = host;
    summary.sourceServer = sourceText;
    summary.startTime = SecondsNow();
    summary.taskOwner = TaskOwnerName(source, task);
    // Returns a copy of the result as it is at that moment, so journal items have to be added
    // before the call.
    const auto finish = [&](std::int32_t status, const std::wstring& text) {
        summary.taskStatus = status;
        summary.endTime = SecondsNow();
        summary.text = text;
        return result;
    };
    const SDeployTaskOptions& options = command.Options;
    if (command.DestinationServers.empty())
        return finish(eTaskStatusNoDestinationServers, L"The task has no destination servers.");

    std::vector<SDeployObject> objects;
    std::int32_t reason = 0;
    std::wstring problem;
    std::vector<std::wstring> notes;
    if (!CollectDeployObjects(source, command, objects, reason, problem, notes))
        return finish(reason, problem);
    for (const std::wstring& note : notes)
        result.items.push_back(Message(note));
    const bool tavikOnly = IsTavikDataSyncOnly(command);
    if (objects.empty() && !tavikOnly)
        return finish(eTaskStatusNoFilesToDeploy, L"No files to deploy.");

    std::vector<STarget> targets;
    for (const SDeployTaskTargetServer& info : command.DestinationServers) {
        STarget target;
        target.info = info;
        target.text = ServerText(info);
        std::string reasonText;
        // Tested before a session is opened, so that the objects are not copied onto the server
        // they come from.
        if (SameServer(info, command.SourceServer)) {
            result.items.push_back(Message(L"The source server " + target.text + L" is no destination."));
            continue;
        }
        // Without an openTarget hook no destination can be opened, and the run ends with the
        // status for unreachable destinations.
        target.session = hooks.openTarget ? hooks.openTarget(info, reasonText) : nullptr;
        if (!target.session) {
            result.items.push_back(
                Message(L"Cannot connect to the destination server " + target.text + L": " + FromUtf8(reasonText)));
            continue;
        }
        std::wstring folderProblem;
        // A run for the Tavik data alone copies no files, so it neither needs a target folder nor
        // creates one.
        if (!tavikOnly && !ResolveTargetFolder(options, target, folderProblem)) {
            result.items.push_back(Message(folderProblem));
            continue;
        }
        targets.push_back(std::move(target));
    }
    if (targets.empty())
        return finish(eTaskStatusCannotConnectDestinations, L"No destination server can be reached.");

    // The names go out in the order of targets, because afterCopy later names a target by its
    // index in that list. Destinations left out above have no index.
    if (hooks.onTargets) {
        std::vector<std::wstring> texts;
        texts.reserve(targets.size());
        for (const STarget& target : targets)
            texts.push_back(target.info.ServerName);
        hooks.onTargets(texts, static_cast<std::int64_t>(objects.size()));
    }
    // Counts copies, not objects: 3 objects for 2 targets make 6. It is 0 for a run that only
    // synchronises the Tavik data.
    const std::int64_t total = static_cast<std::int64_t>(objects.size() * targets.size());
    if (hooks.onTotal)
        hooks.onTotal(total);
    const CVDBConstants::EServerCopyMode mode = CopyModeOf(options);
    std::int64_t done = 0;
    std::int64_t copies = 0;
    // Makes one copy and returns 0 to go on, also when the copy failed. Only beforeCopy can return
    // something else, and that value becomes the status of the task.
    const auto copy = [&](const SDeployObject& object, STarget& target) -> std::int32_t {
        if (hooks.beforeCopy)
            if (const std::int32_t stop = hooks.beforeCopy(object, target.text, done); stop != 0)
                return stop;
        // The top level is left out of the prefix, so x goes to /x and not to //x; with the folder
        // /A it goes to /A/x.
        const std::string path = (target.folder == "/" ? std::string() : target.folder) + "/" + object.name;
        CVDBFile file(target.session.get());
        CVDBConstants::SC_QZAddons addons;
        const CUUID copied = file.ServerCopy(
            &source, object.uuid, path, mode, object.type, object.size, CCRC64(0, 0), -1, -1,
            options.OverwriteExistingObjects, options.OverwriteExistingReferences, options.KeepOriginalOwner, true,
            true, true, nullptr, nullptr, &target.copied, false, options.KeepOriginalOwner ? &target.owners : nullptr,
            options.KeepOriginalOwner ? &target.users : nullptr, nullptr, nullptr, &addons, true, CUUID(), nullptr,
            CUUID(), CUUID(), CUUID(), options.OverwriteCreationDate, options.OverwriteModificationDate, false, nullptr,
            nullptr);
        CVDBConstants::DBERROR error = file.GetLastErrorDetail();
        std::wstring message;
        if (copied.IsNull()) {
            message = L"Deploy Direct Copy NOT successful! (Reason: " + FromUtf8(error.GetText()) + L")";
        } else {
            // A copy counts only if its checksum equals the source's. When the source's sum is
            // CCRC64(1, 1) the comparison is skipped and the copy is accepted.
            const CCRC64 sum = CVDBFile(&source).GetCheckSum(object.uuid);
            if (sum != CCRC64(1, 1) && CVDBFile(target.session.get()).GetCheckSum(copied) != sum)
                message = L"Deploy Direct Copy NOT successful! (Reason: Checksum differs)";
        }
        // Counts failed copies too, as afterCopy does, so progress reaches the total. The variable
        // copies counts the good ones.
        ++done;
        // The index is worked out from the target's address, so copy must be given an element of
        // targets itself, and the vector must not change while copies are made.
        if (hooks.afterCopy)
            hooks.afterCopy(static_cast<std::size_t>(&target - targets.data()));
        if (message.empty()) {
            summary.bytesProcessedSuccess += static_cast<std::int64_t>(object.size);
            ++summary.filesProcessed;
            ++copies;
            return 0;
        }
        summary.bytesProcessedNoSuccess += static_cast<std::int64_t>(object.size);
        SDeployTaskJournalItem item;
        item.file.fileName = FromUtf8(object.name);
        item.file.objectType = object.type;
        item.file.destinationServer = target.text;
        item.file.fileId = object.uuid;
        // The object's folder is a path on the source, so its id is looked up there and not on the
        // target.
        item.file.parentId = source.GetUuidFolder(object.folder.c_str());
        item.file.internalError = {error.GetDetail(), error.GetCode()};
        item.file.errorMessage = message;
        item.file.errorTime = SecondsNow();
        item.file.onDestinationServer = true;
        result.items.push_back(std::move(item));
        return 0;
    };

    // Parallel processing runs as files by servers: one copy at a time.
    std::int32_t stop = 0;
    // With the objects a and b and the targets X and Y, this order is aX, bX, aY, bY; the other
    // branch makes it aX, aY, bX, bY. Both loops test stop, so a stop ends the two of them at
    // once.
    if (options.CopyBehaviour == SDeployTaskOptions::ProcessingSequenceServersFiles) {
        for (std::size_t t = 0; t < targets.size() && stop == 0; ++t)
            for (std::size_t o = 0; o < objects.size() && stop == 0; ++o)
                stop = copy(objects[o], targets[t]);
    } else {
        for (std::size_t o = 0; o < objects.size() && stop == 0; ++o)
            for (std::size_t t = 0; t < targets.size() && stop == 0; ++t)
                stop = copy(objects[o], targets[t]);
    }
    std::wstring counts = tavikOnly ? std::wstring()
                                    : L"Copied " + std::to_wstring(copies) + L" of " + std::to_wstring(total) +
                                          L" objects to their servers.";
    // A stop during the copies also skips the Tavik data; the text still tells how many copies
    // were made.
    if (stop != 0)
        return finish(stop, counts);

    // The Tavik data follow the files, target by target.
    std::size_t synced = 0;
    if (options.SynchTavikData != 0) {
        for (STarget& target : targets) {
            // Gives the run a chance to stop before each target. A target whose synchronisation
            // has begun is finished first.
            if (hooks.beforeTavikSync)
                stop = hooks.beforeTavikSync(target.text, done);
            if (stop != 0)
                break;
            kez::tavik::SSyncResult rows;
            std::wstring problem;
            const bool ok = kez::tavik::SyncTavikData(source, *target.session, rows, problem);
            // A target that fails is noted in the journal and the next one still gets its turn;
            // afterTavikSync is called in both cases.
            if (ok)
                ++synced;
            else
                result.items.push_back(
                    Message(L"The Tavik data cannot be synchronised to " + target.text + L": " + problem));
            if (hooks.afterTavikSync)
                hooks.afterTavikSync(target.text, ok, rows, problem);
        }
        counts += (counts.empty() ? L"" : L" ") + std::wstring(L"Synchronised the Tavik data to ") +
                  std::to_wstring(synced) + L" of " + std::to_wstring(targets.size()) + L" servers.";
        // Tested after the counts are extended, so a stopped run still reports how many servers
        // were synchronised.
        if (stop != 0)
            return finish(stop, counts);
    }
    // Has a status of its own because nothing at all was achieved. If files were deployed as well,
    // a failed synchronisation ends as a run with errors.
    if (tavikOnly && synced == 0)
        return finish(eTaskStatusTavikNotSynched, counts);
    // Any journal item rules out full success, even if all copies worked: an unreachable
    // destination, a listed object that is gone or a list cut at the cap is enough.
    const bool clean =
        result.items.empty() && copies == total && (options.SynchTavikData == 0 || synced == targets.size());
    return finish(clean ? eTaskStatusSuccessful : eTaskStatusWithErrors, counts);
}

} // namespace kez::qzagent
