/*
 * Copies a local folder tree to the server in two passes. Run checks the source name and the
 * target, then Plan walks the disk and lists folders and importable files without touching the
 * server. Run next goes through that list in order, creating containers and handing files to
 * ImportFile. The list puts every folder before its contents, so a parent's server id is known, or
 * known to be missing, when a child needs it. Trouble with a single entry goes through Fail and
 * the import goes on; Run returns false only for trouble before or at the creation of the top
 * container.
 */
#include "LocalImport.h"

#include "FileTypes.h"

#include "base/platform/engine/core/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kez::qzserver {

namespace fs = std::filesystem;
using engine::ObjectRecord;
using DBERROR = CVDBConstants::DBERROR;

namespace {

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string Describe(const DBERROR& error)
{
    return error.GetText() + " (error " + std::to_string(error.GetCode()) + ")";
}

} // namespace

LocalImport::LocalImport(engine::IServerEngine& engine, engine::SessionId session, Report report, Progress progress)
    : m_engine(engine), m_session(session), m_report(std::move(report)), m_progress(std::move(progress))
{
}

// Counts the failure even when no report callback was given, so the result is complete without
// one.
void LocalImport::Fail(SResult& result, const std::string& text)
{
    ++result.failed;
    if (m_report)
        m_report(text);
}

void LocalImport::Fail(SResult& result, const std::string& text, const DBERROR& error)
{
    Fail(result, text + ": " + Describe(error));
}

// Returns false, with message set, only when the top folder cannot be read. Other problems are
// counted in result and the walk goes on. Entry 0 is the top folder itself, and parent is an index
// into plan: with a folder "a" at index 1, the file "a/y.wav" gets parent 1.
bool LocalImport::Plan(const fs::path& local, std::vector<SEntry>& plan, SResult& result, std::string& message)
{
    plan.clear();
    plan.push_back({local, 0, true, 0});
    // Folders already walked, by device and inode: a bind mount of a folder inside itself
    // would otherwise never end.
    std::set<std::pair<dev_t, ino_t>> walked;
    std::vector<std::size_t> pending{0};
    while (!pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        // A copy, not a reference: the push_back calls below may reallocate plan.
        const fs::path folder = plan[index].path;
        struct stat info
        {
        };
        // The folder stays in the plan though its contents are not listed a second time, so Run
        // still creates it, empty.
        if (::lstat(folder.c_str(), &info) == 0 && !walked.insert({info.st_dev, info.st_ino}).second) {
            Fail(result, "skipped " + Quoted(folder) + ": it was already imported through another path");
            continue;
        }
        std::error_code ec;
        std::vector<fs::directory_entry> children;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(*it);
        // Catches a failed open as well as a failure partway through the listing; in both cases
        // none of the children read so far are planned.
        if (ec) {
            if (index == 0) {
                message = "cannot read the folder " + Quoted(folder) + ": " + ec.message();
                return false;
            }
            Fail(result, "cannot read the folder " + Quoted(folder) + ": " + ec.message());
            continue;
        }
        // Directory order is unspecified; sorting makes the plan, and so the order of creation and
        // reports, repeatable.
        std::sort(children.begin(), children.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        std::vector<std::size_t> subfolders;
        for (const fs::directory_entry& child : children) {
            // Looks at the entry itself without following links, so a link to a folder is counted
            // below and never walked.
            const fs::file_status status = child.symlink_status(ec);
            if (ec) {
                Fail(result, "cannot read " + Quoted(child.path()) + ": " + ec.message());
                continue;
            }
            if (fs::is_symlink(status)) {
                ++result.symbolicLinks;
            } else if (fs::is_directory(status)) {
                subfolders.push_back(plan.size());
                plan.push_back({child.path(), index, true, 0});
            } else if (fs::is_regular_file(status)) {
                const std::uint16_t type = FileTypes::ForFileName(child.path().filename().string());
                if (type == 0) {
                    // The list of names is capped, while the count below still includes every file
                    // of unknown type.
                    if (result.unknownNames.size() < kListedUnknown)
                        result.unknownNames.push_back(child.path().lexically_relative(local).string());
                    ++result.unknownType;
                } else {
                    plan.push_back({child.path(), index, false, type});
                }
            } else {
                ++result.otherSkipped;
            }
        }
        // Walked in name order: the stack pops the last pushed first.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return true;
}

// Registers the file first, because WriteContent needs the id that AddFiles returns. Each false
// return has already been counted and reported through Fail.
bool LocalImport::ImportFile(const SEntry& entry, const CUUID& folder, SResult& result)
{
    // O_NONBLOCK: a file replaced by a pipe since the walk must not stall the import.
    const engine::FileDescriptor fd(::open(entry.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        Fail(result, "cannot read " + Quoted(entry.path) + ": " + std::strerror(errno));
        return false;
    }
    struct stat info
    {
    };
    // The checks and the metadata use the open descriptor, not the path, so they describe the very
    // file that is read below.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Fail(result, "cannot read " + Quoted(entry.path) + ": it is no regular file any more");
        return false;
    }

    engine::NewFileRecord file;
    file.name = entry.path.filename().string();
    file.type = entry.type;
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.created = info.st_mtime;
    file.modified = info.st_mtime;
    std::vector<CUUID> uuids;
    DBERROR error;
    if (!m_engine.AddFiles(m_session, folder, {file}, uuids, error) || uuids.size() != 1) {
        Fail(result, "the server refuses " + Quoted(entry.path), error);
        return false;
    }

    // Both are set by the reader: read sums the bytes delivered, and readErrno keeps a local read
    // error apart from a server error.
    std::uint64_t read = 0;
    int readErrno = 0;
    // Gives the number of bytes read, 0 at the end of the file and -1 on failure; a read
    // interrupted by a signal is repeated.
    const engine::ContentReader reader = [&](void* buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t got = ::read(fd.Get(), buffer, size);
            if (got >= 0) {
                read += static_cast<std::uint64_t>(got);
                return static_cast<long>(got);
            }
            if (errno != EINTR) {
                readErrno = errno;
                return -1;
            }
        }
    };
    engine::ContentWriteOptions options;
    options.modified = info.st_mtime;
    options.originalFromContent = true;
    if (!m_engine.WriteContent(m_session, uuids.front(), reader, options, error)) {
        // No file without its content stays behind.
        DBERROR removeError;
        m_engine.Remove(m_session, uuids.front(), CUUID(), removeError);
        if (readErrno != 0)
            Fail(result, "cannot read " + Quoted(entry.path) + ": " + std::strerror(readErrno));
        else
            Fail(result, "cannot store the content of " + Quoted(entry.path), error);
        return false;
    }
    ++result.files;
    result.bytes += read;
    return true;
}

// Returns true once the top container exists and the plan has been worked through, even if entries
// failed; callers must look at result.failed as well.
bool LocalImport::Run(const fs::path& local, const std::string& into, SResult& result, std::string& message)
{
    result = {};
    message.clear();
    std::error_code ec;
    if (!fs::is_directory(local, ec)) {
        message = Quoted(local) + " is no folder";
        return false;
    }
    fs::path normal = local.lexically_normal();
    // A trailing slash leaves an empty file name: "shots/day1/" becomes "shots/day1", which gives
    // the name "day1".
    if (normal.filename().empty())
        normal = normal.parent_path();
    const std::string name = normal.filename().string();
    // Rejects paths such as "/" or ".", which normalise to nothing usable as a name.
    if (name.empty() || name == "." || name == "..") {
        message = Quoted(local) + " has no name to give the new " + (into.empty() ? "project" : "folder");
        return false;
    }

    DBERROR error;
    // Stays as constructed when into is empty, and the new container is then a project instead of
    // a folder.
    CUUID parent;
    if (!into.empty()) {
        bool found = false;
        if (!m_engine.ResolvePath(m_session, into, 3, parent, found, error)) {
            message = "cannot find \"" + into + "\": " + Describe(error);
            return false;
        }
        if (!found) {
            message = "there is no folder or project \"" + into + "\"";
            return false;
        }
    }
    // An existing name ends the import, so nothing is merged into or replaced in a container
    // already there.
    bool exists = false;
    CUUID existing;
    if (!m_engine.FindChild(m_session, parent, name, -1, existing, exists, error)) {
        message = "cannot read the target: " + Describe(error);
        return false;
    }
    if (exists) {
        message = (into.empty() ? std::string("the server") : "\"" + into + "\"") + " already has \"" + name + "\"";
        return false;
    }

    std::vector<SEntry> plan;
    // Planned before anything is created, so an unreadable top folder leaves the server unchanged.
    if (!Plan(normal, plan, result, message))
        return false;
    std::uint64_t total = 0;
    for (const SEntry& entry : plan)
        total += entry.folder ? 0 : 1;

    // Runs parallel to plan: created[i] holds the server id of folder i. Slots of files and of
    // refused folders stay null.
    std::vector<CUUID> created(plan.size());
    const std::uint16_t rootType = into.empty() ? ObjectRecord::kTypeProject : ObjectRecord::kTypeFolder;
    if (!m_engine.AddContainer(m_session, parent, name, rootType, created[0], error)) {
        message = "cannot create \"" + name + "\": " + Describe(error);
        return false;
    }
    ++result.folders;
    // The path is only informative, so a failed query falls back to joining it: "/data" and "day1"
    // give "/data/day1", while "/" or an empty into gives "/day1".
    if (!m_engine.GetPath(m_session, created[0], result.serverPath, error))
        result.serverPath = (into.empty() || into == "/" ? "" : into) + "/" + name;

    std::uint64_t done = 0;
    for (std::size_t i = 1; i < plan.size(); ++i) {
        const SEntry& entry = plan[i];
        // Plan appends children after their parent, so this slot has already been handled.
        const CUUID& folder = created[entry.parent];
        // Below a folder that could not be created: reported with that folder.
        if (folder.IsNull())
            continue;
        if (entry.folder) {
            if (m_engine.AddContainer(m_session, folder, entry.path.filename().string(), ObjectRecord::kTypeFolder,
                                      created[i], error))
                ++result.folders;
            else
                Fail(result, "the server refuses the folder " + Quoted(entry.path) + " (skipped with all it holds)",
                     error);
            continue;
        }
        // The return value is not needed: a failed file is already counted, and it advances the
        // progress like a stored one.
        ImportFile(entry, folder, result);
        ++done;
        if (m_progress)
            m_progress(done, total);
    }
    return true;
}

} // namespace kez::qzserver
