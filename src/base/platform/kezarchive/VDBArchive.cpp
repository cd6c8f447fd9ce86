/*
 * Keeps one archive in memory as header objects and moves it between a kza file and its callers.
 * Load reads the file's tables through KzaFile into m_model and the object collections, and the
 * enumerations, searches and changes work on those collections. For writing, RebuildModel turns
 * the objects back into m_model and a KzaWriter commits it. Three flags steer most methods:
 * m_created for content that is not yet a file, m_dirty for unsaved changes, and m_tablesPending
 * for a protected file whose tables wait for Approve. A commit or reload rebuilds the objects, so
 * entry pointers handed out earlier must not be kept across one.
 */
#include "base/platform/kezarchive/VDBArchive.h"

#include "base/platform/kezarchive/KezArchiveVersion.h"
#include "base/platform/kezarchive/KzaFormat.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchiveState.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <deque>
#include <filesystem>
#include <unordered_set>

namespace {

using kez::kza::KzaError;

constexpr const char* kExtension = "kza";
// The library's own version, recorded as the archive version of what it writes.
const DBVERSION kLibraryVersion = GetKezArchiveLibraryVersion();

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Case-insensitive match of name against a pattern of '*' (any run) and '?' (one character).
bool MatchPattern(const std::wstring& name, const std::wstring& pattern)
{
    // The characters are compared as they are; case is ignored because EnumTree folds both strings
    // before the call. The loop matches greedily and goes back to the latest '*' on a mismatch.
    // Name "abcbd" with pattern "a*bd": the first 'b' fits, 'c' against 'd' does not, so the star
    // takes "b", then "bc", and the rest "bd" matches.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::wstring::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // The star first stands for an empty run; resume keeps the place in the name from
            // which that run may grow.
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            // The latest star swallows one more character and the pattern is tried again just
            // behind it. Earlier stars need no retry, because the text before the latest one has
            // already been matched.
            p = star + 1;
            n = ++resume;
        } else
            return false;
    }
    // Stars left at the end match the empty rest, so "ab" fits "ab**". Any other leftover pattern
    // character means no match.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::wstring Folded(std::string_view text)
{
    // Two names that differ just in case give the same result, which is what the pattern match,
    // the sort and the text search rely on.
    return kez::win::CaseFold(kez::win::Utf8ToWide(text));
}

// The type filter of the enumerations: 0 all, 1 folders, 2 projects, 3 folders, projects and
// files of type 3, 4 files of type 4 or more, any other value files of that type.
bool AcceptedByFilter(std::uint16_t type, std::uint32_t filter)
{
    // Types 1 and 2 are the containers. A file of type 7 passes filters 0, 4 and 7; a file of type
    // 4 cannot be asked for alone, because filter 4 also takes the higher types.
    const bool folder = type == 1 || type == 2;
    switch (filter) {
    case 0:
        return true;
    case 1:
        return type == 1;
    case 2:
        return type == 2;
    case 3:
        return folder || type == 3;
    case 4:
        return !folder && type >= 4;
    default:
        return !folder && type == filter;
    }
}

} // namespace

// The cast gives null for a session that is not a CVArchiveDB, so m_pDB can be null and has to be
// tested before use, as StartNew does.
CVDBArchive::CVDBArchive(const CKezDbI* db)
{
    // The session is the caller's; the archive writes through it only during an export or
    // import the caller starts.
    m_pDB = dynamic_cast<CVArchiveDB*>(const_cast<CKezDbI*>(db));
}

CVDBArchive::~CVDBArchive()
{
    // A writer still present here was never committed. It may have been begun on *m_pFile, so it
    // is ended while that object still exists.
    if (m_pWriter)
        m_pWriter->Abort();
}

// The default lets the work go on. An override that returns false makes Notify report eErrAborted,
// which stops the load or save that asked.
bool CVDBArchive::OnNotify(CAFileNameBase*, std::uint32_t)
{
    return true;
}

GUID CVDBArchive::DoDuplicateSelect(const std::vector<GUID>&)
{
    // A default-constructed id is this class's sign for "no object", so without an override none
    // of the candidates is picked.
    return CUUID().GetGUID();
}

std::uint32_t CVDBArchive::OnFileError(CAFileNameBase*, std::uint32_t)
{
    return 0;
}

std::uint32_t CVDBArchive::OnRestore(CAFileNameBase*, std::uint32_t)
{
    return 2;
}

void CVDBArchive::OnProgressInfo(const char*, int) {}

void CVDBArchive::OnDebugInfo(const char*, ...) {}

bool CVDBArchive::IsArchive(const char* path, int* reply)
{
    // A null or empty path is answered with kNotFound without probing the disk.
    const int code = path != nullptr && *path != '\0' ? kez::kza::KzaFile::Probe(path) : kez::kza::kNotFound;
    if (reply != nullptr)
        *reply = code;
    // A file that is in use still counts as an archive; a caller that needs to tell the two cases
    // apart reads the code from reply.
    return code == kez::kza::kOk || code == kez::kza::kInUse;
}

const char* CVDBArchive::GetDefaultExtension() noexcept
{
    return kExtension;
}

std::string CVDBArchive::GetName() const
{
    // Built from m_strFileName, the name last asked for, which can differ from m_strLoadedName
    // after a save under another name.
    return std::filesystem::path(m_strFileName).filename().string();
}

// Errors

bool CVDBArchive::Fail(int code, std::string text)
{
    // The result is false in every case, so a caller can record the error and leave with one
    // return statement. The enumerations add ", -1" to turn it into their own error value.
    m_lastError = CVDBConstants::DBERROR(code, {}, std::move(text));
    return false;
}

bool CVDBArchive::FailDetail(const CVDBConstants::DBERROR& error)
{
    m_lastError = error;
    // Code 0 would read as "no error", so an error that arrives with it keeps its text but gets
    // the code eErrServer.
    if (m_lastError.GetCode() == 0)
        m_lastError = CVDBConstants::DBERROR(eErrServer, {}, error.GetText());
    return false;
}

bool CVDBArchive::FailFile(int code, const std::string& text)
{
    // The file layer's texts name the file and the reason, never a password or key.
    OnDebugInfo("archive '%s' failed: %s", GetName().c_str(), text.c_str());
    // A failure reported with code 0 becomes kIoError, so that a failed call does not leave a code
    // that looks like success.
    return Fail(code != 0 ? code : kez::kza::kIoError, text);
}

bool CVDBArchive::Notify(CAFileNameBase* entry, std::uint32_t flags)
{
    // A null entry means the archive as a whole; it is replaced by the top entry, so OnNotify gets
    // an object it can use.
    if (OnNotify(entry != nullptr ? entry : TopEntry(), flags))
        return true;
    return Fail(eErrAborted, "Aborted");
}

CAFileNameBase* CVDBArchive::TopEntry()
{
    // Made on first use and kept from then on; ResetContent does not drop it, so one top object
    // serves the archive through several loads.
    if (!m_top) {
        kez::kza::PathNameRecord record;
        record.type = 2;
        m_top = std::make_unique<CAPathName>(record);
        m_top->SetArchive(this);
    }
    // The top is shown as the root text, or "/" without one.
    const std::string& root = m_model.info.rootPath;
    // The name is compared on each call because a load can replace m_model, and with it the root
    // text, while m_top stays.
    if (m_top->GetRecord().name != (root.empty() ? "/" : root))
        m_top->GetRecord().name = root.empty() ? "/" : root;
    return m_top.get();
}

// Loading

void CVDBArchive::ResetContent()
{
    // The writer goes before m_pFile, since a change or pack is begun on that file object. The
    // names m_strFileName and m_strLoadedName, the session and the last error are left alone;
    // callers set or restore them as they need.
    if (m_pWriter)
        m_pWriter->Abort();
    m_pWriter.reset();
    m_strWriterPath.clear();
    m_pFile.reset();
    m_model = kez::kza::ArchiveModel();
    m_summary = kez::kza::FileSummary();
    m_loaded = false;
    m_created = false;
    m_dirty = false;
    m_tablesPending = false;
    m_mode = 0;
    m_password.Clear();
    m_newPassword.Clear();
    m_passwordChange = false;
    m_header = CAHeader();
    m_extHeader = CAHeaderExt();
    m_comment.reset();
    ClearObjects();
    m_freeBlocks.clear();
    m_pendingUnits.clear();
    m_export.reset();
    m_import.reset();
}

// The objects handed out for the model's records.
void CVDBArchive::ClearObjects()
{
    // Entry points and the tree hold plain pointers into the collections cleared below, so they
    // are emptied first and never refer to objects that are gone.
    m_entryPoints.clear();
    m_tree.Clear();
    m_treeBuilt = false;
    m_users.Clear();
    m_keywords.Clear();
    m_paths.Clear();
    m_files.Clear();
    m_addonView.clear();
    m_addonTempls.clear();
    m_otherSegments.clear();
}

void CVDBArchive::BuildObjects()
{
    // Used when a complete model is already in memory. ReadTables takes the other way and fills
    // m_files while reading, so both meet in BuildTableObjects.
    ClearObjects();
    // The records move into their headers; RebuildModel fills m_model.files again before use.
    m_files.Reserve(m_model.files.size());
    for (auto& file : m_model.files)
        m_files.Add(std::move(file), this);
    BuildTableObjects();
}

void CVDBArchive::BuildTableObjects()
{
    // Everything except the file headers is made here from copies of the records; m_files must
    // already be filled, because the entry points resolved at the end can name files.
    for (const auto& user : m_model.users)
        m_users.Add(user, this);
    for (const auto& keyword : m_model.keywords)
        m_keywords.Add(keyword, this);
    for (const auto& path : m_model.paths)
        m_paths.Add(path, this);
    for (const auto& templ : m_model.addonTemplates) {
        m_addonTempls.push_back(std::make_unique<CAAddonTempl>(templ));
        // m_addonTempls owns the objects and m_addonView lists them for callers. Each object has
        // its own allocation, so the listed pointers stay good while the owning vector grows.
        m_addonTempls.back()->SetArchive(this);
        m_addonView.push_back(m_addonTempls.back().get());
    }
    // The extended header has to come first, because m_header is built from it.
    m_extHeader = CAHeaderExt(m_model.extHeader, this);
    m_header = CAHeader(m_summary, m_extHeader);
    m_comment.reset();
    if (m_model.info.hasComment) {
        m_comment = std::make_unique<CAComment>(m_model.info.comment);
        m_comment->SetArchive(this);
        // The comment is told where it stands in the file so that GetSegments can match it;
        // position 0 would leave it out there.
        kez::kza::SegmentInfo segment;
        segment.position = m_summary.commentPos;
        segment.kind = kez::kza::SegmentKind::Comment;
        m_comment->SetSegment(segment);
    }
    m_freeBlocks.clear();
    for (const auto& block : m_model.freeBlocks) {
        kez::kza::SegmentInfo segment;
        segment.position = block.position;
        segment.sizeOnDisk = block.size;
        m_freeBlocks.emplace_back(segment);
    }
    // This comes last, as the ids are looked up in the paths and files built before.
    RefreshEntryPoints();
}

void CVDBArchive::RefreshEntryPoints()
{
    // Turns the stored ids into objects. A repeated id gives one entry, and a file is represented
    // by its first path name. An id that finds nothing is skipped here but stays in
    // m_model.entryPoints until RebuildModel filters it.
    m_entryPoints.clear();
    std::unordered_set<CUUID> seen;
    for (const CUUID& uuid : m_model.entryPoints) {
        if (!seen.insert(uuid).second)
            continue;
        if (CAPathName* path = m_paths.Get(uuid))
            m_entryPoints.push_back(path);
        else if (CAFileHeader* header = m_files.GetFile(uuid); header != nullptr && header->GetPathNameEntry(0))
            m_entryPoints.push_back(header->GetPathNameEntry(0));
    }
}

void CVDBArchive::RebuildModel()
{
    // The reverse of BuildObjects: whatever was changed through the objects reaches the file by
    // way of this step, so it has to run before each commit.
    m_model.users.clear();
    for (const CAUser* user : m_users.Unsorted())
        m_model.users.push_back(user->GetRecord());
    m_model.keywords.clear();
    for (const CAKeyword* keyword : m_keywords.UnsortedKeyword())
        m_model.keywords.push_back(keyword->GetRecord());
    m_model.paths.clear();
    for (std::size_t index = 0; index < m_paths.size(); ++index)
        m_model.paths.push_back(m_paths[index]->GetRecord());
    m_model.files.clear();
    // The totals are recomputed instead of adjusted on each change. A file with units of 100 and
    // 20 bytes adds 120 to totalData, while totalFile takes the header's own size. Without files
    // all three values are 0.
    std::uint64_t totalFile = 0;
    std::uint64_t totalData = 0;
    std::int64_t newest = 0;
    for (const CAFileHeader* header : m_files.Unsorted()) {
        m_model.files.push_back(header->GetRecord());
        totalFile += header->GetSize();
        for (const auto& unit : header->GetRecord().units)
            totalData += unit.size;
        newest = std::max(newest, header->GetModified());
    }
    m_model.info.totalFileSize = totalFile;
    m_model.info.totalDataSize = totalData;
    m_model.info.newestFile = newest;
    m_model.addonTemplates.clear();
    for (const CAAddonTempl* templ : m_addonView)
        m_model.addonTemplates.push_back(templ->GetRecord());
    // The flag follows from the list, so the two cannot disagree in what is written.
    m_model.info.addonTemplates = !m_addonView.empty();
    m_model.extHeader.clear();
    for (const auto& item : m_extHeader.GetEntries())
        m_model.extHeader.push_back(item.ToRecord());
    m_model.info.hasComment = m_comment != nullptr;
    m_model.info.comment = m_comment ? m_comment->String() : std::string();
    // Ids of objects removed since the last commit are dropped here, so the written archive has no
    // entry point without a target.
    std::vector<CUUID> entryPoints;
    for (const CUUID& uuid : m_model.entryPoints)
        if (m_paths.Get(uuid) != nullptr || m_files.GetFile(uuid) != nullptr)
            entryPoints.push_back(uuid);
    m_model.entryPoints = std::move(entryPoints);
}

bool CVDBArchive::OpenArchiveFile(kez::kza::KzaFile::Access access)
{
    // A file open for writing also serves a read request. A file open for reading is closed and
    // opened again when writing is asked for.
    if (m_pFile && m_pFile->IsOpen()) {
        if (m_pFile->GetAccess() == access || access == kez::kza::KzaFile::Access::Read)
            return true;
        m_pFile->Close();
    }
    // The loaded name wins, because m_strFileName may already name something else while the tables
    // in memory still belong to the loaded file.
    const std::string& path = m_strLoadedName.empty() ? m_strFileName : m_strLoadedName;
    auto file = std::make_unique<kez::kza::KzaFile>();
    if (!file->Open(path, access))
        return FailFile(file->GetLastError(), file->GetLastErrorText());
    // The tables in memory belong to the file as it was loaded; one changed since is not read
    // through them.
    if (m_loaded && !m_created && !m_tablesPending && file->GetSummary().checksum != m_summary.checksum)
        return Fail(kez::kza::kDamaged, "The archive file changed since it was loaded");
    // A reopened file is locked again, so the password that Approve remembered is applied. With
    // none remembered the file is still handed over, locked.
    if (file->NeedPassword() && !m_password.IsEmpty() && !file->Unlock(m_password.Unscrambled()))
        return FailFile(file->GetLastError(), file->GetLastErrorText());
    // The member changes hands after the checksum and password checks, so a file that fails them
    // never becomes the archive's file.
    m_pFile = std::move(file);
    return true;
}

bool CVDBArchive::ReadTables()
{
    kez::kza::ArchiveModel model;
    // The short index is used if the caller asked for it and the file has one; position 0 means
    // there is none.
    const bool quick = (m_mode & eModeQuickInfo) != 0 && m_summary.quickInfoPos != 0;
    // The file headers go into their objects as they are read.
    ClearObjects();
    // Room for the count the header gives, as far as the file can hold that many headers.
    m_files.Reserve(std::min<std::size_t>(
        {m_summary.entryCount, m_summary.fileSize / kez::kza::format::kSegmentOverhead, std::size_t{1} << 20}));
    // Each record is read into its header; they are indexed by UUID once all are read, which
    // finds each header's slot faster.
    const auto place = [this]() -> kez::kza::FileHeaderRecord& { return m_files.Make(this)->GetRecord(); };
    // The reader asks place for an empty record, fills it, and reports it through placed, so a
    // file record is never copied from a list into its header.
    const auto placed = [this](kez::kza::FileHeaderRecord&) { m_files.KeepMade(); };
    // A damaged quick-info index does not hide the file table: it is read in full instead.
    bool read = m_pFile->ReadModel(model, quick, place, placed);
    // The first attempt may have left headers and a partly filled model behind; both are emptied
    // so the full read does not add to them.
    if (!read && quick) {
        m_files.Clear();
        model = kez::kza::ArchiveModel();
        read = m_pFile->ReadModel(model, false, place, placed);
    }
    if (!read) {
        m_files.Clear();
        return FailFile(m_pFile->GetLastError(), m_pFile->GetLastErrorText());
    }
    // The index by UUID must exist before BuildTableObjects runs, since resolving the entry points
    // looks files up by their id.
    m_files.IndexAdded();
    m_model = std::move(model);
    m_tablesPending = false;
    BuildTableObjects();
    return true;
}

bool CVDBArchive::Load(const char* name, std::uint32_t mode)
{
    // Without a name the one from the last call is used again, so a closed archive can be loaded
    // once more with a null name.
    if (name != nullptr && *name != '\0')
        m_strFileName = name;
    const std::string path = m_strFileName;
    ResetContent();
    ClearError();
    if (path.empty())
        return Fail(eErrInvalid, "No archive file name");
    m_strLoadedName = path;
    // Set after ResetContent, which puts the mode back to 0.
    m_mode = mode;
    const auto access =
        (mode & eModeWritable) != 0 ? kez::kza::KzaFile::Access::Write : kez::kza::KzaFile::Access::Read;
    auto file = std::make_unique<kez::kza::KzaFile>();
    if (!file->Open(path, access))
        return FailFile(file->GetLastError(), file->GetLastErrorText());
    m_pFile = std::move(file);
    m_summary = m_pFile->GetSummary();
    // A first header from the summary alone, so that OnNotify already has something to show before
    // the tables are read.
    m_header = CAHeader(m_summary, CAHeaderExt());
    m_loaded = true;
    // Returning false from OnNotify cancels the load. The content is dropped again, and
    // eErrAborted stays as the last error.
    if (!Notify(nullptr, eNotifyLoading)) {
        ResetContent();
        m_strLoadedName = path;
        return false;
    }
    // A locked file counts as loaded and the call succeeds. Until Approve has read the tables,
    // enumerations and changes are refused and GetNumberEntries answers from the file header.
    if (m_pFile->NeedPassword()) {
        // The tables are read by Approve.
        m_tablesPending = true;
        return true;
    }
    if (!ReadTables()) {
        const auto error = m_lastError;
        ResetContent();
        m_lastError = error;
        return false;
    }
    m_header = CAHeader(m_summary, m_extHeader);
    // For plain reading the tables in memory are enough, so the file is released. OpenArchiveFile
    // opens it again on demand and compares its checksum with the one kept here.
    if ((mode & (eModeOpenFile | eModeWritable)) == 0)
        m_pFile->Close();
    return true;
}

bool CVDBArchive::LoadModel(kez::kza::ArchiveModel model)
{
    // Takes a finished model as a new archive that has no file yet. m_dirty stays false, so Close
    // writes nothing unless something is changed afterwards; Save writes it in any case.
    const std::string name = m_strFileName;
    ResetContent();
    ClearError();
    m_strFileName = name;
    m_strLoadedName.clear();
    m_model = std::move(model);
    m_summary.entryCount = static_cast<std::uint32_t>(m_model.files.size());
    m_loaded = true;
    m_created = true;
    m_mode = eModeWritable;
    BuildObjects();
    return true;
}

bool CVDBArchive::SetUnitData(const CUUID& file, std::size_t unit, std::vector<std::uint8_t> bytes)
{
    CAFileHeader* header = m_files.GetFile(file);
    if (header == nullptr || unit >= header->GetUnitCount())
        return Fail(eErrNoEntry, "Unit not found");
    // Size and checksum are taken before the bytes are moved away below. The chunks are cleared
    // because they describe data stored earlier.
    auto& record = header->GetRecord().units[unit];
    record.size = bytes.size();
    record.checksum = CCRC64().calc(bytes.data(), bytes.size());
    record.chunks.clear();
    constexpr std::size_t kChunk = 64 * 1024;
    // The division rounds up: 65536 bytes make 1 fragment, 65537 make 2, and an empty unit makes
    // 0.
    record.fragments = static_cast<std::uint32_t>((bytes.size() + kChunk - 1) / kChunk);
    // The bytes wait here under the file and unit number until a commit succeeds; a second call
    // for the same unit replaces them.
    m_pendingUnits[{file, unit}] = std::move(bytes);
    header->Refresh();
    m_dirty = true;
    return true;
}

const std::vector<std::uint8_t>* CVDBArchive::GetPendingUnitData(const CUUID& file, std::size_t unit) const
{
    // The pointer leads into m_pendingUnits, so a commit, a reset, new data for the unit or the
    // removal of its file ends its use. Null means that no bytes are waiting.
    auto found = m_pendingUnits.find({file, unit});
    return found != m_pendingUnits.end() ? &found->second : nullptr;
}

bool CVDBArchive::Open(const char* name, std::uint32_t mode)
{
    return Load(name, mode | eModeOpenFile);
}

bool CVDBArchive::ReOpen(std::uint32_t mode)
{
    ClearError();
    // An archive that was never loaded is loaded now; otherwise just the access changes and the
    // tables in memory are kept.
    if (!m_loaded)
        return Open(nullptr, mode);
    if (m_created) {
        // Content without a file stays writable whatever mode is asked for, because it still has
        // to be saved.
        m_mode = mode | eModeWritable;
        return true;
    }
    const auto access =
        (mode & eModeWritable) != 0 ? kez::kza::KzaFile::Access::Write : kez::kza::KzaFile::Access::Read;
    // OpenArchiveFile would accept a file open for writing as good enough for reading. Closing it
    // here makes a change from writing to reading real.
    if (m_pFile && m_pFile->IsOpen() && m_pFile->GetAccess() != access)
        m_pFile->Close();
    if (!OpenArchiveFile(access))
        return false;
    m_mode = mode;
    return true;
}

bool CVDBArchive::OpenFile(std::uint32_t mode)
{
    ClearError();
    if (!m_loaded)
        return Fail(eErrNotLoaded, "The archive is not loaded");
    // A created archive has no file of its own to open, so there is nothing to do and that is no
    // failure.
    if (m_created)
        return true;
    (void)mode;
    return OpenArchiveFile(kez::kza::KzaFile::Access::Read);
}

bool CVDBArchive::CloseFile()
{
    // Unsaved changes are written first, with a quick-info index if the file had one. The file is
    // closed even if that fails; the tables stay loaded and the result tells about the write.
    bool ok = true;
    if (m_dirty && !m_created && m_loaded)
        ok = CommitChange(false, HasQuickInfo());
    if (m_pFile)
        m_pFile->Close();
    return ok;
}

bool CVDBArchive::IsOpen() const noexcept
{
    return m_pFile != nullptr && m_pFile->IsOpen();
}

bool CVDBArchive::Close(bool discard)
{
    // A created archive has no file to change, so it goes through Save; a loaded one gets a change
    // commit. With discard set neither happens.
    bool ok = true;
    if (!discard && m_loaded && m_dirty)
        ok = m_created ? Save(nullptr) : CommitChange(false, HasQuickInfo());
    // The content is dropped even when writing failed, and the error of that write is what the
    // caller finds afterwards. The file name survives, so the archive can be loaded again without
    // naming it.
    const auto error = m_lastError;
    const std::string name = m_strFileName;
    ResetContent();
    m_strFileName = name;
    m_strLoadedName.clear();
    if (!ok)
        m_lastError = error;
    return ok;
}

void CVDBArchive::Clear()
{
    // Works like Close with discard, and also forgets the last error.
    const std::string name = m_strFileName;
    ResetContent();
    m_strFileName = name;
    m_strLoadedName.clear();
    ClearError();
}

// Writing

bool CVDBArchive::Create(const char* name, std::uint32_t mode, const char* text)
{
    if (name != nullptr && *name != '\0')
        m_strFileName = name;
    const std::string path = m_strFileName;
    ResetContent();
    ClearError();
    if (path.empty())
        return Fail(eErrInvalid, "No archive file name");
    m_strLoadedName = path;
    // The name has to be set before this point and the content reset, because StartNew fills
    // fields and clears none.
    StartNew(mode, text);
    // The file is there at once, empty: a password set next protects it, an export fills it.
    if (!Save(path.c_str())) {
        const auto error = m_lastError;
        ResetContent();
        m_lastError = error;
        return false;
    }
    // Save has turned m_created off and the mode is still writable, so from here on SetComment or
    // SetCrypted changes the file at once.
    return true;
}

void CVDBArchive::StartNew(std::uint32_t mode, const char* text)
{
    // Expects the state ResetContent leaves. m_dirty is set although there is no content, so that
    // even an empty archive counts as something to write.
    m_loaded = true;
    m_created = true;
    m_dirty = true;
    m_mode = eModeWritable;
    auto& info = m_model.info;
    info.createMode = mode;
    info.created = info.modified = Now();
    info.archiveVersion = kLibraryVersion;
    info.addOns = true;
    // The identifier marks archives written by this library.
    const char identifier[] = "KEZKZA01";
    // Copies the eight characters without the closing zero; GetIdentifier reads the same bytes
    // back as a number.
    std::copy(identifier, identifier + 8, info.appIdentifier.begin());
    if (text != nullptr && *text != '\0') {
        m_comment = std::make_unique<CAComment>(text);
        m_comment->SetArchive(this);
    }
    // Without a session these fields keep their empty defaults, and the user is recorded just for
    // a valid session.
    if (m_pDB != nullptr) {
        info.serverName = m_pDB->GetActualServerName();
        info.serverVersion = m_pDB->GetServerVersion();
        info.clientVersion = m_pDB->GetClientVersion();
        info.application = m_pDB->GetAppName();
        info.appVersion = m_pDB->GetAppVersion();
        if (m_pDB->IsValid()) {
            // A null name is replaced by an empty text, because a std::string must not be assigned
            // a null pointer.
            info.userName = m_pDB->GetUser().GetName() != nullptr ? m_pDB->GetUser().GetName() : "";
            info.userId = static_cast<std::uint32_t>(m_pDB->GetUser().GetID());
        }
    }
    // Has to follow the session block, since the entries repeat the values filled in there.
    if ((mode & eModeExtendedHeader) != 0) {
        // Who made the archive, beside the fixed header; type 2 is never used (no password
        // is stored).
        m_model.extHeader = {
            {1, "Application", info.application, 0}, {3, "Server", info.serverName, 0}, {4, "User", info.userName, 0}};
        m_extHeader = CAHeaderExt(m_model.extHeader, this);
    }
}

// Starts the one writer an archive can have, or keeps the running one, so content written earlier
// and the final tables end up in the same commit. The running writer is bound to its path, and
// another path is refused.
bool CVDBArchive::BeginWriter(const std::string& path)
{
    if (m_pWriter) {
        if (path != m_strWriterPath)
            return Fail(eErrInvalid, "The archive is being written to another file");
        return true;
    }
    auto writer = std::make_unique<kez::kza::KzaWriter>();
    bool ok = false;
    if (m_created) {
        // A new file gets the password set by SetCrypted; the empty text stands for no protection.
        ok = writer->BeginNew(path, m_passwordChange ? m_newPassword.Unscrambled() : std::string());
    } else {
        if (!OpenArchiveFile(kez::kza::KzaFile::Access::Write))
            return false;
        ok = writer->BeginChange(*m_pFile);
        if (ok && m_passwordChange)
            ok = writer->SetPassword(m_newPassword.Unscrambled());
    }
    if (!ok)
        return FailFile(writer->GetLastError(), writer->GetLastErrorText());
    // Stored after every step has worked, so a writer that could not start is never found by a
    // later call.
    m_pWriter = std::move(writer);
    m_strWriterPath = path;
    return true;
}

bool CVDBArchive::Save(const char* name)
{
    ClearError();
    if (!m_loaded)
        return Fail(eErrNotLoaded, "The archive is not loaded");
    // The argument comes first, then the loaded file, then the name last asked for. The choice
    // decides which of the three ways below is taken.
    std::string path = name != nullptr && *name != '\0' ? std::string(name) : m_strLoadedName;
    if (path.empty())
        path = m_strFileName;
    if (!m_created && path == m_strLoadedName)
        return CommitChange(false, true);
    if (!m_created) {
        // Saving a loaded archive under another name: a new archive with the same content.
        if (!OpenArchiveFile(kez::kza::KzaFile::Access::Read))
            return false;
        auto writer = std::make_unique<kez::kza::KzaWriter>();
        // The copy keeps the protection of the original unless a new password is waiting, in which
        // case it gets that one.
        if (!writer->BeginNew(path, m_passwordChange ? m_newPassword.Unscrambled() : m_password.Unscrambled()))
            return FailFile(writer->GetLastError(), writer->GetLastErrorText());
        RebuildModel();
        // The stored data is carried over before the tables are committed, because the unit
        // records go into those tables. Units without chunks have no stored data to copy.
        for (auto& file : m_model.files)
            for (auto& unit : file.units)
                if (!unit.chunks.empty() && !writer->CopyUnitData(unit, *m_pFile))
                    return FailFile(writer->GetLastError(), writer->GetLastErrorText());
        if (!writer->Commit(m_model, true))
            return FailFile(writer->GetLastError(), writer->GetLastErrorText());
        // The object stays bound to the file it was loaded from; m_strLoadedName and m_dirty are
        // unchanged, so the next change does not go to the copy.
        return true;
    }
    if (!BeginWriter(path))
        return false;
    if (!WritePendingContent())
        return false;
    RebuildModel();
    m_model.info.modified = Now();
    // This is the last chance to cancel, as the tables have not been committed yet.
    if (!Notify(nullptr, eNotifyWriting))
        return false;
    if (!m_pWriter->Commit(m_model, true)) {
        // Code and text are copied because resetting the writer destroys the object that holds
        // them.
        const int code = m_pWriter->GetLastError();
        const std::string text = m_pWriter->GetLastErrorText();
        m_pWriter.reset();
        return FailFile(code, text);
    }
    m_pWriter.reset();
    m_strWriterPath.clear();
    m_pendingUnits.clear();
    if (m_export)
        m_export->fromServer.clear();
    m_created = false;
    m_dirty = false;
    m_passwordChange = false;
    if (!m_newPassword.IsEmpty())
        m_password = m_newPassword;
    m_newPassword.Clear();
    m_strLoadedName = path;
    // From now on the archive is that file: later changes are changes of it.
    kez::kza::KzaFile written;
    // The summary is read back from the new file so that its checksum is at hand when
    // OpenArchiveFile later tests whether the file changed. If it cannot be opened, the count and
    // the encryption flag are set from memory.
    if (written.Open(path, kez::kza::KzaFile::Access::Read))
        m_summary = written.GetSummary();
    else {
        m_summary.entryCount = static_cast<std::uint32_t>(m_model.files.size());
        m_summary.encrypted = !m_password.IsEmpty();
    }
    // The objects are replaced by new ones made from the committed model, so callers have to fetch
    // entries again after a save.
    BuildObjects();
    return true;
}

bool CVDBArchive::CommitChange(bool pack, bool quickInfo)
{
    // Without the tables in memory a commit would write an archive without its content, so a
    // locked archive is refused first.
    if (m_tablesPending)
        return Fail(kez::kza::kNeedPassword, "The archive needs its password");
    if (!pack) {
        if (!BeginWriter(m_strLoadedName))
            return false;
    } else {
        // Packing needs a writer begun with BeginPack. A running writer was begun in another way
        // and may already hold content, so it cannot be taken over.
        if (m_pWriter)
            return Fail(eErrInvalid, "Changes are being written");
        if (!OpenArchiveFile(kez::kza::KzaFile::Access::Write))
            return false;
        auto writer = std::make_unique<kez::kza::KzaWriter>();
        bool ok = writer->BeginPack(*m_pFile);
        if (ok && m_passwordChange)
            ok = writer->SetPassword(m_newPassword.Unscrambled());
        if (!ok)
            return FailFile(writer->GetLastError(), writer->GetLastErrorText());
        m_pWriter = std::move(writer);
        m_strWriterPath = m_strLoadedName;
    }
    if (!WritePendingContent())
        return false;
    // Runs after the pending content is written and before Commit, which takes its tables from
    // m_model.
    RebuildModel();
    m_model.info.modified = Now();
    if (!m_pWriter->Commit(m_model, quickInfo)) {
        // After a failed commit m_dirty, the waiting bytes and a waiting password stay as they
        // are, so the change can be tried again.
        const int code = m_pWriter->GetLastError();
        const std::string text = m_pWriter->GetLastErrorText();
        m_pWriter.reset();
        m_strWriterPath.clear();
        return FailFile(code, text);
    }
    m_pWriter.reset();
    m_strWriterPath.clear();
    m_pendingUnits.clear();
    if (m_export)
        m_export->fromServer.clear();
    m_dirty = false;
    // The new password becomes the current one after the commit, because until then the file still
    // opens with the old one.
    if (m_passwordChange) {
        m_password = m_newPassword;
        m_newPassword.Clear();
        m_passwordChange = false;
    }
    // The commit changed the file, so the summary is taken again; with the old checksum the next
    // reopening would report a file changed by others.
    if (m_pFile && m_pFile->IsOpen())
        m_summary = m_pFile->GetSummary();
    BuildObjects();
    return true;
}

bool CVDBArchive::Pack()
{
    ClearError();
    // A created archive has no stored file whose space could be regained.
    if (!m_loaded || m_created)
        return Fail(eErrNotLoaded, "The archive is not loaded from a file");
    if (!CheckWritable())
        return false;
    return CommitChange(true, HasQuickInfo());
}

bool CVDBArchive::SaveQuickInfo(bool force)
{
    ClearError();
    if (!m_loaded || m_created)
        return Fail(eErrNotLoaded, "The archive is not loaded from a file");
    // An index that already exists is left alone unless force asks for a new one.
    if (HasQuickInfo() && !force)
        return true;
    // This also works for an archive loaded for reading: the file is opened for writing during the
    // commit and then put back to read access, or closed if it was closed before.
    const bool wasOpen = IsOpen();
    const auto access = wasOpen ? m_pFile->GetAccess() : kez::kza::KzaFile::Access::Read;
    if (m_pFile && m_pFile->IsOpen() && access != kez::kza::KzaFile::Access::Write)
        m_pFile->Close();
    const bool wasDirty = m_dirty;
    m_dirty = true;
    const bool ok = CommitChange(false, true);
    // The earlier flag returns on failure, so an archive without changes is not written again by
    // CloseFile or Close.
    if (!ok)
        m_dirty = wasDirty;
    if (m_pFile && m_pFile->IsOpen() && access != kez::kza::KzaFile::Access::Write) {
        m_pFile->Close();
        if (wasOpen)
            OpenArchiveFile(access);
    }
    return ok;
}

bool CVDBArchive::SetServerExt(CKezDbI* session)
{
    // A null session, one of another class or one that is not valid is refused, and the session in
    // use stays.
    auto* db = dynamic_cast<CVArchiveDB*>(session);
    if (db == nullptr || !db->IsValid())
        return false;
    m_pDB = db;
    return true;
}

// Header and properties

std::uint64_t CVDBArchive::GetIdentifier() const noexcept
{
    // The first byte becomes the lowest one. The text "KEZKZA01" written by StartNew gives
    // 0x3130415A4B5A454B, with 'K' (0x4B) at the low end.
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < 8; ++index)
        value |= static_cast<std::uint64_t>(m_model.info.appIdentifier[index]) << (8 * index);
    return value;
}

bool CVDBArchive::Is32BitArchive() const noexcept
{
    return false;
}

bool CVDBArchive::IsArchive2() const noexcept
{
    return true;
}

bool CVDBArchive::HasQuickInfo() const noexcept
{
    // Answers from the summary of the file as last loaded or committed; position 0 means no index.
    return m_summary.quickInfoPos != 0;
}

int CVDBArchive::HasQuickInfoAny() const noexcept
{
    return HasQuickInfo() ? 1 : 0;
}

bool CVDBArchive::NeedPassword() const noexcept
{
    // Tells whether the archive is protected, not whether it is still locked: it stays true after
    // Approve. A new archive counts as protected once a non-empty password is set, even before it
    // is saved.
    return m_summary.encrypted || (m_created && m_passwordChange && !m_newPassword.IsEmpty());
}

bool CVDBArchive::HasFreeSpace() const noexcept
{
    return m_summary.freeSpace || !m_freeBlocks.empty();
}

std::uint32_t CVDBArchive::GetNumberEntries() const noexcept
{
    // While the tables are locked no headers exist in memory, so the count comes from the file
    // header.
    return m_tablesPending ? m_summary.entryCount : static_cast<std::uint32_t>(m_files.size());
}

CCRC64 CVDBArchive::GetCheckSum() const noexcept
{
    return m_summary.checksum;
}

std::string CVDBArchive::GetComment() const
{
    return m_comment ? m_comment->String() : std::string("N/A");
}

bool CVDBArchive::GetPwd(CVPWD& pwd) const
{
    // The archive keeps no password, only what unlocks its key.
    pwd.Clear();
    return false;
}

std::map<std::uint32_t, std::string> CVDBArchive::GetFileTypes() const
{
    std::map<std::uint32_t, std::string> types;
    // If an id occurs twice, the first name is kept, because emplace does not overwrite.
    for (const auto& type : m_model.fileTypes)
        types.emplace(type.id, type.name);
    return types;
}

// Entry points and enumeration

bool CVDBArchive::AddEntryPoint(const GUID& uuid)
{
    // The id must belong to a folder or file in the archive. Adding one that is already listed
    // succeeds without marking the archive as changed. A new one is not written at once but waits
    // for the next commit.
    const CUUID id(uuid);
    if (m_paths.Get(id) == nullptr && m_files.GetFile(id) == nullptr)
        return Fail(eErrNoEntry, "Object not found");
    if (std::find(m_model.entryPoints.begin(), m_model.entryPoints.end(), id) == m_model.entryPoints.end()) {
        m_model.entryPoints.push_back(id);
        m_dirty = true;
    }
    RefreshEntryPoints();
    return true;
}

bool CVDBArchive::AddEntryPoint(const CUUID* uuid)
{
    if (uuid == nullptr)
        return Fail(eErrInvalid, "No entry");
    return AddEntryPoint(*uuid);
}

bool CVDBArchive::AddEntryPoint(CAFileNameBase* entry)
{
    if (entry == nullptr)
        return Fail(eErrInvalid, "No entry");
    return AddEntryPoint(entry->GetUuid().GetGUID());
}

const CAContentTree& CVDBArchive::GetContentTree(bool rebuild)
{
    // The tree is kept between calls. Removals clear m_treeBuilt because the tree holds plain
    // pointers to objects that may be gone.
    if (m_treeBuilt && !rebuild)
        return m_tree;
    m_tree.Clear();
    // An entry whose folder the archive does not hold stands at the top.
    auto placeOf = [this](const CUUID& folder) { return m_paths.Get(folder) != nullptr ? folder : CUUID(); };
    for (std::size_t index = 0; index < m_paths.size(); ++index) {
        CAPathName* path = m_paths[index];
        m_tree.Add(path);
        // A folder that names itself as its parent is put at the top, where a walk can reach it.
        CUUID place = placeOf(path->GetFolder());
        if (place == path->GetUuid())
            place = CUUID();
        m_tree.AddChild(place, path);
    }
    // A file stands in the tree once for each path name, so one with names in two folders appears
    // under both.
    for (CAFileHeader* header : m_files.Unsorted())
        for (CAFileName* name : header->GetPathNames().Unsorted()) {
            m_tree.Add(name);
            m_tree.AddChild(placeOf(name->GetFolder()), name);
        }
    m_treeBuilt = true;
    return m_tree;
}

int CVDBArchive::EnumTree(const GUID& folder, EnumCallback callback, void* context, std::uint32_t flags, int depth,
                          const char* pattern)
{
    ClearError();
    // The result is the number of entries reported, or -1 with the last error set. Finding nothing
    // gives 0 and is no error.
    if (!m_loaded || m_tablesPending)
        return Fail(eErrNotLoaded, "The archive is not loaded"), -1;
    if (callback == nullptr)
        return Fail(eErrInvalid, "No callback"), -1;
    const CUUID start(folder);
    if (!start.IsNull() && m_paths.Get(start) == nullptr)
        return Fail(eErrNoEntry, "FolderID not found"), -1;
    const CAContentTree& tree = GetContentTree(false);
    const std::wstring foldedPattern = pattern != nullptr && *pattern != '\0' ? Folded(pattern) : std::wstring();

    int count = 0;
    // A folder is entered once at most, so folders that contain each other cannot make the walk
    // endless.
    std::unordered_set<CUUID> visited{start};
    // Depth-first, each entry before the entries below it.
    struct Level
    {
        const std::vector<CAFileNameBase*>* entries;
        std::size_t next;
        int depthLeft;
    };
    // A negative depth means no limit. Depth 0 reports just the direct children of the start, and
    // depth 1 also the entries of the folders among them, which are pushed with 0 and not opened
    // further.
    std::vector<Level> stack{{&tree.GetChildren(start), 0, depth}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.entries->size()) {
            stack.pop_back();
            continue;
        }
        CAFileNameBase* entry = (*level.entries)[level.next++];
        // Copied before push_back below, which can move the stack's elements and leave the
        // reference level invalid.
        const int depthLeft = level.depthLeft;
        // Filter and pattern decide what is reported, not where the walk goes: a folder that fails
        // them is still opened and its entries are tested.
        const bool accepted = AcceptedByFilter(entry->GetType(), flags) &&
                              (foldedPattern.empty() || MatchPattern(Folded(entry->Name()), foldedPattern));
        if (accepted) {
            // The entry is counted before the callback runs, so the one at which the callback
            // stops is included in the result.
            ++count;
            if (!callback(entry, context))
                break;
        }
        if (entry->IsFolder() && depthLeft != 0 && visited.insert(entry->GetUuid()).second)
            stack.push_back({&tree.GetChildren(entry->GetUuid()), 0, depthLeft < 0 ? -1 : depthLeft - 1});
    }
    return count;
}

int CVDBArchive::EnumFiles(const GUID& folder, EnumCallback callback, void* context, int order)
{
    ClearError();
    if (!m_loaded || m_tablesPending)
        return Fail(eErrNotLoaded, "The archive is not loaded"), -1;
    if (callback == nullptr)
        return Fail(eErrInvalid, "No callback"), -1;
    const CUUID start(folder);
    if (!start.IsNull() && m_paths.Get(start) == nullptr)
        return Fail(eErrNoEntry, "FolderID not found"), -1;
    const CAContentTree& tree = GetContentTree(false);
    std::vector<CAFileNameBase*> files;
    std::unordered_set<CUUID> visited{start};
    // The queue makes the walk go level by level: the files of the start folder come first, then
    // those of its subfolders, then deeper ones. A file is listed once for each name below the
    // start.
    std::deque<CUUID> folders{start};
    while (!folders.empty()) {
        const CUUID current = folders.front();
        folders.pop_front();
        for (CAFileNameBase* entry : tree.GetChildren(current)) {
            if (!entry->IsFolder())
                files.push_back(entry);
            else if (visited.insert(entry->GetUuid()).second)
                folders.push_back(entry->GetUuid());
        }
    }
    // Order 1 sorts by name without regard to case, and names that compare equal keep their walk
    // order. Any other value leaves the walk order.
    if (order == 1)
        std::stable_sort(files.begin(), files.end(), [](const CAFileNameBase* a, const CAFileNameBase* b) {
            return Folded(a->Name()) < Folded(b->Name());
        });
    int count = 0;
    for (CAFileNameBase* entry : files) {
        ++count;
        if (!callback(entry, context))
            break;
    }
    return count;
}

int CVDBArchive::FreeTextSearch(const char* text, EnumCallback callback, void* context)
{
    ClearError();
    if (!m_loaded || m_tablesPending)
        return Fail(eErrNotLoaded, "The archive is not loaded"), -1;
    if (callback == nullptr)
        return Fail(eErrInvalid, "No callback"), -1;
    const std::wstring needle = Folded(text != nullptr ? text : "");
    // An empty text is contained in every name, so it is answered with no hits instead of all
    // entries.
    if (needle.empty())
        return 0;
    auto contains = [&needle](std::string_view haystack) {
        return Folded(haystack).find(needle) != std::wstring::npos;
    };
    // Keyword ids without a keyword in the archive are passed over and cannot match.
    auto keywordsMatch = [this, &contains](const std::vector<std::uint32_t>& ids) {
        for (std::uint32_t id : ids)
            if (const CAKeyword* keyword = m_keywords.GetKeyword(id); keyword != nullptr && contains(keyword->Name()))
                return true;
        return false;
    };
    int count = 0;
    for (std::size_t index = 0; index < m_paths.size(); ++index) {
        CAPathName* path = m_paths[index];
        if (contains(path->Name()) || keywordsMatch(path->GetRecord().keywords)) {
            ++count;
            if (!callback(path, context))
                return count;
        }
    }
    for (CAFileHeader* header : m_files.Unsorted()) {
        // Hits are reported as path names, so a file without one has nothing to hand to the
        // callback.
        CAFileName* first = header->GetPathNameEntry(0);
        if (first == nullptr)
            continue;
        // The header's name, its keywords and all path names are joined into one answer, so a file
        // that matches in several ways is reported and counted once, through its first name.
        bool hit = contains(header->GetFileName()) || keywordsMatch(header->GetRecord().keywords);
        for (const CAFileName* name : header->GetPathNames().Unsorted())
            hit = hit || contains(name->Name());
        if (hit) {
            ++count;
            if (!callback(first, context))
                return count;
        }
    }
    return count;
}

std::map<CUUID, std::set<CUUID>> CVDBArchive::GetMissingReferences() const
{
    std::map<CUUID, std::set<CUUID>> missing;
    for (const CAFileHeader* header : m_files.Unsorted())
        for (const auto& reference : header->GetRecord().references) {
            const CAFileHeader* target = m_files.GetFile(reference.uuid);
            // A target present just as a reference counts as missing too. If files A and B both
            // refer to X and X is absent, the result has one key X with the set {A, B}.
            if (target == nullptr || target->IsReferenceOnly())
                missing[reference.uuid].insert(header->GetUuid());
        }
    return missing;
}

std::map<std::uint64_t, std::vector<CAHeaderBase*>> CVDBArchive::GetSegments(bool framed)
{
    std::map<std::uint64_t, std::vector<CAHeaderBase*>> byPosition;
    std::map<std::uint64_t, std::vector<CAHeaderBase*>> objects;
    // Objects are collected by the position they know so far. Position 0 means they have no place
    // in a file yet, and several objects can share one position, hence the lists.
    auto note = [&objects](CAHeaderBase* object) {
        if (object->GetSegment().position != 0)
            objects[object->GetSegment().position].push_back(object);
    };
    if (m_comment)
        note(m_comment.get());
    for (CAUser* user : m_users.Unsorted())
        note(user);
    for (CAKeyword* keyword : m_keywords.UnsortedKeyword())
        note(keyword);
    for (std::size_t index = 0; index < m_paths.size(); ++index)
        note(m_paths[index]);
    for (CAFileHeader* header : m_files.Unsorted()) {
        note(header);
        for (CAFileName* name : header->GetPathNames().Unsorted())
            note(name);
        for (std::size_t unit = 0; unit < header->GetUnitCount(); ++unit)
            note(header->GetUnitHeader(unit));
    }
    for (CAAddonTempl* templ : m_addonView)
        note(templ);
    for (auto& item : m_extHeader.GetEntries())
        note(&item);

    std::vector<kez::kza::SegmentInfo> segments;
    // With an open file its own segment list decides. Otherwise the result is made from the
    // positions the objects already carry, and segments without an object do not appear.
    if (m_pFile && m_pFile->IsOpen() && m_pFile->GetSegments(segments)) {
        // What the file says is where each object stands; segments without an object of
        // their own (unit data, quick info and the other one-segment tables) get one that
        // reports their kind.
        m_otherSegments.clear();
        std::vector<CAFreeBlock> freeBlocks;
        for (const auto& segment : segments) {
            if (segment.kind == kez::kza::SegmentKind::Free) {
                // Free blocks are not part of the result; they go into m_freeBlocks, which feeds
                // HasFreeSpace.
                freeBlocks.emplace_back(segment);
                continue;
            }
            auto found = objects.find(segment.position);
            if (found != objects.end()) {
                for (CAHeaderBase* object : found->second) {
                    // The segment is set before the position is asked for, so the key belongs to
                    // what the file reports.
                    object->SetSegment(segment);
                    byPosition[object->GetPosition(framed)].push_back(object);
                }
                continue;
            }
            class CAStoredSegment : public CAHeaderBase
            {
            public:
                int GetARObjectType() const noexcept override { return static_cast<int>(GetSegment().kind); }
            };
            auto other = std::make_unique<CAStoredSegment>();
            other->SetSegment(segment);
            other->SetArchive(this);
            // The plain pointer stays valid after the move below, as the object itself does not
            // move. It lasts until the next call that clears m_otherSegments.
            byPosition[other->GetPosition(framed)].push_back(other.get());
            m_otherSegments.push_back(std::move(other));
        }
        m_freeBlocks = std::move(freeBlocks);
        return byPosition;
    }
    for (auto& [position, list] : objects)
        for (CAHeaderBase* object : list)
            byPosition[object->GetPosition(framed)].push_back(object);
    return byPosition;
}

// Changes

bool CVDBArchive::CheckWritable()
{
    // The order decides which error the caller sees: not loaded, then locked, then opened for
    // reading. A created archive passes without regard to its mode.
    if (!m_loaded)
        return Fail(eErrNotLoaded, "The archive is not loaded");
    if (m_tablesPending)
        return Fail(kez::kza::kNeedPassword, "The archive needs its password");
    if (!m_created && (m_mode & eModeWritable) == 0)
        return Fail(kez::kza::kReadOnly, "The archive is opened for reading");
    return true;
}

bool CVDBArchive::SetComment(const char* text)
{
    ClearError();
    if (!CheckWritable())
        return false;
    // A null or empty text removes the comment.
    if (text == nullptr || *text == '\0')
        m_comment.reset();
    else if (m_comment)
        m_comment->SetString(text);
    else {
        m_comment = std::make_unique<CAComment>(text);
        m_comment->SetArchive(this);
    }
    // If the commit fails, the new comment stays in memory and m_dirty stays set, so Close tries
    // to write it again.
    m_dirty = true;
    // An archive file takes the change at once, so the answer tells whether it is written.
    return m_created || CommitChange(false, HasQuickInfo());
}

void CVDBArchive::RemoveUnnamedHeader(CAFileHeader* header)
{
    // A file lives as long as it has a path name. When this removes the header, the caller's
    // pointer is no longer usable.
    if (!header->GetPathNames().empty())
        return;
    // A copy, because the header that holds the id is removed below.
    const CUUID uuid = header->GetUuid();
    // Bytes waiting for this file are dropped with it, so none are left for a file the archive no
    // longer has.
    for (auto it = m_pendingUnits.begin(); it != m_pendingUnits.end();)
        it = it->first.first == uuid ? m_pendingUnits.erase(it) : std::next(it);
    m_files.Remove(uuid);
}

bool CVDBArchive::Remove(const GUID& object, const GUID& folder, int flags)
{
    ClearError();
    if (!CheckWritable())
        return false;
    const CUUID id(object);
    const CUUID in(folder);
    if (m_paths.Get(id) != nullptr) {
        // For a folder the second id must be its parent; a null id skips that test.
        if (!in.IsNull() && m_paths.Get(id)->GetFolder() != in)
            return Fail(eErrNoEntry, "Object not found in that folder");
        return RemoveFolder(object, flags);
    }
    CAFileHeader* header = m_files.GetFile(id);
    if (header == nullptr)
        return Fail(eErrNoEntry, "Object not found");
    auto& names = header->GetRecord().names;
    const std::size_t before = names.size();
    // A null folder takes away all names. For a file named in folders A and B, removing it from A
    // leaves the file under B, and removing it from B then drops the file itself.
    if (in.IsNull())
        names.clear();
    else
        std::erase_if(names, [&in](const kez::kza::FileNameRecord& name) { return name.folder == in; });
    if (names.size() == before)
        return Fail(eErrNoEntry, "Object not found in that folder");
    // The names were changed in the record, and RemoveUnnamedHeader looks at the header's path
    // names, so the header has to be refreshed first.
    header->Refresh();
    RemoveUnnamedHeader(header);
    m_dirty = true;
    m_treeBuilt = false;
    RefreshEntryPoints();
    return true;
}

bool CVDBArchive::Remove(const GUID& object, int flags)
{
    return Remove(object, CUUID().GetGUID(), flags);
}

bool CVDBArchive::RemoveFolder(const GUID& folder, int)
{
    ClearError();
    if (!CheckWritable())
        return false;
    const CUUID root(folder);
    if (m_paths.Get(root) == nullptr)
        return Fail(eErrNoEntry, "FolderID not found");
    // The folder and every folder below it; a parent cycle ends where it closes.
    std::unordered_set<CUUID> doomed{root};
    // The passes repeat until none adds a folder, since a child may be listed before its parent.
    // With the order C in B, B in A, A and the root A, the first pass finds B, the second C, and
    // the third nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t index = 0; index < m_paths.size(); ++index) {
            const CAPathName* path = m_paths[index];
            if (doomed.count(path->GetFolder()) != 0 && doomed.insert(path->GetUuid()).second)
                grew = true;
        }
    }
    // The loop works on a copy of the list, because RemoveUnnamedHeader takes headers out of
    // m_files while it runs.
    std::vector<CAFileHeader*> headers(m_files.Unsorted().begin(), m_files.Unsorted().end());
    for (CAFileHeader* header : headers) {
        auto& names = header->GetRecord().names;
        const std::size_t before = names.size();
        // A file that also has a name outside the removed folders loses just the names inside them
        // and stays in the archive.
        std::erase_if(names,
                      [&doomed](const kez::kza::FileNameRecord& name) { return doomed.count(name.folder) != 0; });
        if (names.size() != before) {
            header->Refresh();
            RemoveUnnamedHeader(header);
        }
    }
    for (const CUUID& uuid : doomed)
        m_paths.Remove(uuid);
    m_dirty = true;
    m_treeBuilt = false;
    RefreshEntryPoints();
    return true;
}

// Passwords

bool CVDBArchive::Approve(const char* password)
{
    ClearError();
    if (!m_loaded)
        return Fail(eErrNotLoaded, "The archive is not loaded");
    // An archive without protection accepts whatever is passed.
    if (!NeedPassword())
        return true;
    const std::string_view text = password != nullptr ? password : "";
    // A new archive that is not yet saved has no encrypted file to test against, so the text is
    // compared with the password waiting to be used.
    if (m_created) {
        if (m_newPassword.Unscrambled() == text)
            return true;
        return Fail(kez::kza::kWrongPassword, "The password was refused");
    }
    auto file = std::make_unique<kez::kza::KzaFile>();
    // The password is tried on a newly opened file, with the access the old one had. A refused
    // password leaves m_password and the tables as they were.
    const bool keepOpen = m_pFile && m_pFile->IsOpen();
    const auto access = keepOpen ? m_pFile->GetAccess() : kez::kza::KzaFile::Access::Read;
    if (keepOpen)
        m_pFile->Close();
    if (!file->Open(m_strLoadedName, access))
        return FailFile(file->GetLastError(), file->GetLastErrorText());
    if (!file->Unlock(text))
        return FailFile(file->GetLastError(), file->GetLastErrorText());
    m_pFile = std::move(file);
    m_password = CVPWD(std::string(text));
    // The first successful call reads the tables that Load left out; later calls just test the
    // password and reopen the file.
    if (m_tablesPending) {
        m_summary = m_pFile->GetSummary();
        if (!ReadTables())
            return false;
        m_header = CAHeader(m_summary, m_extHeader);
    }
    // Follows the same rule as Load: the file stays open if the mode asks for it or if it was open
    // before this call.
    if (!keepOpen && (m_mode & (eModeOpenFile | eModeWritable)) == 0)
        m_pFile->Close();
    return true;
}

bool CVDBArchive::SetCrypted(const char* password)
{
    ClearError();
    if (!m_loaded)
        return Fail(eErrNotLoaded, "The archive is not loaded");
    if (m_tablesPending)
        return Fail(kez::kza::kNeedPassword, "The archive needs its password");
    if (!m_created && (m_mode & eModeWritable) == 0)
        return Fail(kez::kza::kReadOnly, "The archive is opened for reading");
    // A null or empty password asks for an archive without protection.
    m_newPassword = CVPWD(password != nullptr ? password : "");
    m_passwordChange = true;
    m_dirty = true;
    // A writer that is already running was begun without this password, so it is told directly;
    // BeginWriter applies a password just when it starts one.
    if (m_pWriter && !m_pWriter->SetPassword(m_newPassword.Unscrambled()))
        return FailFile(m_pWriter->GetLastError(), m_pWriter->GetLastErrorText());
    // An archive file is re-encrypted at once, so the answer tells whether that worked; a
    // failed change is forgotten, the file keeps its protection.
    if (m_created || CommitChange(false, HasQuickInfo()))
        return true;
    // Both fields are cleared together, so a later commit does not apply the password that was
    // just reported as failed.
    m_passwordChange = false;
    m_newPassword.Clear();
    return false;
}
