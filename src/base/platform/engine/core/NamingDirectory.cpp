/*
 * Lists the naming services below the root folder and the servers within one of them, by walking
 * folders on disk. ListFolders supplies sorted candidate names to both listings. A server folder
 * counts only if ReadServerPort can open its store and read the server row; one that fails is left
 * out without an error. Failing to read the parent folder, in contrast, fails the whole listing.
 */
#include "base/platform/engine/core/NamingDirectory.h"

#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ProcessIdentity.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerStaging.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/singles/KnownFolders.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace kez::engine {

namespace {
// The names of the plain subfolders of folder; a folder that is not there has none.
bool ListFolders(const std::filesystem::path& folder, std::vector<std::string>& names, std::string& problem)
{
    names.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return true;
        problem = ec.message();
        return false;
    }
    // increment reports through ec where ++ would throw; on an error the iterator becomes the end,
    // so the loop stops and ec must be tested after it.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (NamingService::IsValidName(name) && NamingService::IsPlainFolder(it->path()))
            names.push_back(name);
    }
    if (ec) {
        problem = ec.message();
        return false;
    }
    // Directory order is unspecified, so sorting gives callers a stable list.
    std::sort(names.begin(), names.end());
    return true;
}

// The port from the server row; only a database this engine can open counts: a SQLite file
// that is a regular file, or a schema whose entry this process knows and whose store opens.
bool ReadServerPort(const std::filesystem::path& serverFolder, std::uint16_t& port)
{
    SServerStore described;
    std::string problem;
    if (!SServerStore::Read(serverFolder, described, problem))
        return false;
    if (described.kind == SServerStore::EKind::sqlite) {
        struct stat info
        {
        };
        // lstat judges the entry itself, so a link to a database file is refused before anything
        // is opened.
        if (::lstat(described.Location(serverFolder).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
    }
    StoreError storeError;
    CVDBConstants::DBERROR error;
    const std::unique_ptr<IRelationalStore> store =
        OpenServerStore(serverFolder, EOpenMode::openExisting, ServerConnector::GetSettings(), storeError, error);
    if (!store)
        return false;
    const EngineSql sql(store->GetDialect());
    // Declared after the store, so the transaction is destroyed before the store it came from.
    std::unique_ptr<ITransaction> transaction = store->Begin(ETransactionKind::read, storeError);
    std::string name;
    std::int64_t created = 0;
    return transaction && EngineSchema::ReadServer(*transaction, sql, name, port, created, storeError);
}
} // namespace

bool NamingDirectory::ListNamingServices(std::vector<std::string>& names, CVDBConstants::DBERROR& error)
{
    names.clear();
    const std::filesystem::path root = KezSingles::GetNamingRoot(false);
    // Having no root is not an error: the list is empty and the call succeeds.
    if (root.empty())
        return true;
    std::vector<std::string> folders;
    std::string problem;
    if (!ListFolders(root, folders, problem))
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "cannot read the naming-service root: " + problem);
    for (const std::string& folder : folders) {
        // Keeps only folders whose name FolderName leaves unchanged, so a listed name is its own
        // folder name.
        if (NamingService::FolderName(folder) == folder)
            names.push_back(folder);
    }
    const auto local = std::find(names.begin(), names.end(), NamingService::kDefaultName);
    // Moves the default service to the front and keeps the others sorted: with the default third,
    // a, b, default, z becomes default, a, b, z.
    if (local != names.end())
        std::rotate(names.begin(), local, local + 1);
    return true;
}

bool NamingDirectory::ListServers(std::string_view host, std::vector<SServerEntry>& servers,
                                  CVDBConstants::DBERROR& error)
{
    servers.clear();
    std::filesystem::path namingFolder;
    if (!NamingService::ResolveFolder(host, false, namingFolder, error))
        return false;
    // Done before the folders are read, so that what it removes does not turn up in the list.
    ServerStaging::RemoveAbandoned(namingFolder, ProcessIdentity::HostName(ServerConnector::GetSettings()));
    std::vector<std::string> folders;
    std::string problem;
    if (!ListFolders(namingFolder, folders, problem))
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "cannot read the naming service '" + NamingService::FolderName(host) +
                                     "': " + problem);
    for (const std::string& folder : folders) {
        // Starts at 0 for each folder, so no port carries over from the server before.
        std::uint16_t port = 0;
        if (ReadServerPort(namingFolder / folder, port))
            servers.push_back({folder, port});
    }
    return true;
}

} // namespace kez::engine
