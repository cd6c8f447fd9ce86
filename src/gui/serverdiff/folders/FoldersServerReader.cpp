#include "gui/serverdiff/folders/FoldersServerReader.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/utilities/TextConversion.h"

#include <vector>

namespace kez::serverdiff {

namespace {

// The size tells whether a folder has content; 0x400000 goes with every size request.
constexpr std::uint32_t kEnumExtra = 0x400040;
// Folders and projects.
constexpr int kContainers = 3;

struct SLevel
{
    const ReadStopTest* stop;
    std::vector<VDBFD>* children;
};

bool CollectChild(const char* /*path*/, const VDBFD* record, void* context)
{
    auto* level = static_cast<SLevel*>(context);
    if (!record || !level)
        return false;
    if (*level->stop && (*level->stop)())
        return false;
    level->children->push_back(*record);
    return true;
}

bool ReadLevel(const CKezDbI& session, const CUUID& folder, std::uint32_t request, const ReadStopTest& stop,
               const FolderVisitor& visit, std::wstring& path)
{
    std::vector<VDBFD> children;
    SLevel level{&stop, &children};
    session.EnumTree(folder.GetGUID(), &CollectChild, &level, request | kEnumExtra, kContainers, 0, nullptr);
    for (const VDBFD& child : children) {
        if (stop && stop())
            return false;
        const std::size_t length = path.size();
        path += kez::utils::FromUtf8(child.name);
        const std::size_t withName = path.size();
        bool goOn = true;
        if (child.size != 0) {
            path += L'/';
            goOn = ReadLevel(session, child.uuid, request, stop, visit, path);
            path.resize(withName);
        }
        if (goOn)
            goOn = !(stop && stop()) && visit(child, path);
        path.resize(length);
        if (!goOn)
            return false;
    }
    return true;
}

} // namespace

std::uint64_t CountServerFolders(const CKezDbI& session)
{
    const CVDBAdmin admin(&session);
    std::uint64_t total = 0;
    for (int kind : {2, 1}) {
        const int count = admin.GetTotalFiles(kind, nullptr);
        if (count > 0)
            total += static_cast<std::uint64_t>(count);
    }
    return total;
}

bool ReadServerFolders(const CKezDbI& session, std::uint32_t request, const ReadStopTest& stop,
                       const FolderVisitor& visit)
{
    std::wstring path;
    return ReadLevel(session, CUUID(), request, stop, visit, path);
}

} // namespace kez::serverdiff
