/*
 * Fills a server through IServerEngine with a demo: groups, users and keywords, then projects with
 * folders and files, then a journal, add-ons and VR studio setups. Fill runs the steps of one
 * ServerBuilder in that order, and earlier steps leave ids and names in its members that later
 * ones look up. The first failure stops the chain, with step and error telling where. Counts and
 * file dates come from seeded Sequences, so the order of the draws is part of the result. Apart
 * from this, WriteMark and ReadMark keep a small file in the server's folder that says filling or
 * complete.
 */
#include "DemoServer.h"

#include "DemoAddons.h"
#include "DemoBaseTime.h"
#include "DemoContent.h"
#include "FileTypes.h"
#include "SyntheticJournal.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/RqlResult.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kez::qzserver {

namespace {

// group names one of kGroups or a group the server already has, as "Users" for farid; Directory
// looks up both.
struct SUser
{
    const char* name;
    const char* fullName;
    const char* group;
};

const char* const kGroups[] = {"Artists", "Operators", "Reviewers"};
const SUser kUsers[] = {
    {"anna", "Anna Berg", "Artists"},       {"ben", "Ben Okafor", "Artists"},
    {"carla", "Carla Jensen", "Operators"}, {"dmitri", "Dmitri Volkov", "Operators"},
    {"eve", "Eve Martin", "Reviewers"},     {"farid", "Farid Haddad", "Users"},
};
const char* const kKeywords[] = {"approved", "draft", "final",   "hero",  "background", "character",
                                 "vehicle",  "prop",  "outdoor", "night", "archive",    "review"};
// owner must be a name of kUsers, since Projects looks up its id and logs in with it. seed starts
// the project's own Sequence, so changing one project leaves the draws of the others alone.
struct SProject
{
    const char* name;
    const char* owner;
    std::uint64_t seed;
};
// Each project belongs to a member of the group that works in it and has the rights of a new
// object: its owner's group writes, everyone else reads. The first user, anna, writes "Aurora
// Commercial" as an Artist and "Northwind Trailer" as its owner; "Harbor Documentary" belongs to
// the Operators and is read-only for her.
const SProject kProjects[] = {{"Aurora Commercial", "ben", 0xD3A0},
                              {"Harbor Documentary", "carla", 0xD3A1},
                              {"Northwind Trailer", "anna", 0xD3A2}};
// The second demo: "Harbor Documentary" again, drawn anew (other shots and versions, scenes of
// other content under the same names, the same textures, plates and clips where the names
// agree), and two projects of its own.
const SProject kSecondProjects[] = {{"Harbor Documentary", "carla", 0xD3B1},
                                    {"Lighthouse Series", "ben", 0xD3B3},
                                    {"Summit Feature", "dmitri", 0xD3B4}};

const char* const kTextureMaterials[] = {"wood_oak",     "wood_walnut", "brick_red",    "concrete", "asphalt",
                                         "marble_white", "rust",        "fabric_denim", "leather",  "grass"};
// Row by row the colours of kTextureMaterials. Images indexes both arrays with the same number, so
// they must keep the same order and length.
const std::uint8_t kTextureColours[][3] = {{176, 122, 68}, {94, 62, 40},    {168, 58, 44}, {150, 150, 146},
                                           {64, 64, 68},   {236, 232, 226}, {156, 84, 36}, {58, 86, 140},
                                           {120, 72, 42},  {84, 150, 60}};
// Each map with the format it is stored in: the runs of the normal and roughness maps suit TGA's
// run-length packets, the gradients of the others PNG's filters.
struct SMap
{
    const char* name;
    const char* extension;
};
const SMap kMaps[] = {{"albedo", ".png"}, {"normal", ".tga"}, {"roughness", ".tga"}, {"height", ".png"}};
// The smaller side comes first: TexturePath names index 0 and SceneReferences picks it by
// position.
const std::uint32_t kTextureSides[] = {32, 64};
const char* const kMaterials[] = {"metal_brushed", "glass_clear", "rubber_black",
                                  "paint_red",     "wood_oak",    "concrete_wet"};
// Used to make the materials and to name and find their last version, so the scenes' texts and
// references agree.
constexpr int kMaterialVersions = 3;
const char* const kFonts[] = {"Title Display Bold", "Subtitle Sans Regular", "Credits Condensed"};
// Scenes counts on four tasks with comp at the end: it takes the last four ids of a shot as its
// current scenes and the very last as its compositing file.
const char* const kTasks[] = {"layout", "anim", "light", "comp"};

// A fixed sequence, so the demo looks the same every time.
class Sequence
{
public:
    explicit Sequence(std::uint64_t seed) : m_state(seed) {}
    // The same arithmetic as DemoContent's Mixer. Each call moves the state on, so a draw added or
    // left out changes what the later draws of the same project give.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

private:
    std::uint64_t m_state;
};

// format holds one or two int placeholders; with one, b is passed and ignored. Texts beyond 127
// characters are cut.
std::string Format(const char* format, int a, int b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Takes indices into the arrays above: 0, 0, 0 gives tex_wood_oak_albedo_32.png.
std::string TextureName(std::size_t material, std::size_t map, std::size_t side)
{
    return std::string("tex_") + kTextureMaterials[material] + "_" + kMaps[map].name + "_" +
           std::to_string(kTextureSides[side]) + kMaps[map].extension;
}

std::string VersionName(const std::string& stem, int version, const char* extension)
{
    return stem + Format("_v%02d", version) + extension;
}

// A file to make: its name, content, keywords and icon.
struct SFile
{
    std::string name;
    DemoContent::Bytes content;
    // Must be names from kKeywords: Files looks them up with operator[], which gives id 0 for an
    // unknown one.
    std::vector<const char*> keywords;
    std::optional<engine::PictureRecord> icon;
};

// A folder or project, with its path for the files' texts.
struct SFolder
{
    // A default CUUID with an empty path stands for the root, under which Projects makes its
    // containers.
    CUUID uuid;
    std::string path;
};

// Makes one demo and keeps what its steps hand on. summary, step and error belong to the caller
// and must outlive it. Engine calls go through m_session, which Projects swaps for the owner's
// session while it fills a project, so methods called from there make objects as that owner.
class ServerBuilder
{
public:
    ServerBuilder(engine::IServerEngine& engine, engine::SessionId session, DemoServer::SSummary& summary,
                  std::string& step, CVDBConstants::DBERROR& error)
        : m_engine(engine), m_session(session), m_summary(summary), m_step(step), m_error(error)
    {
    }

    bool Directory(const DemoServer::PasswordFor& passwordFor)
    {
        m_passwordFor = passwordFor;
        std::map<std::string, unsigned> groupIds;
        std::vector<engine::GroupRecord> groups;
        // Reads the groups the server already has, since a user may go into one that kGroups does
        // not add.
        if (!Step("reading the groups") || !m_engine.GetGroups(m_session, groups, m_error))
            return false;
        for (const auto& group : groups)
            groupIds[group.name] = group.id;
        for (const char* name : kGroups) {
            engine::GroupRecord group;
            group.name = name;
            group.active = true;
            unsigned id = 0;
            if (!Step(std::string("adding group \"") + name + "\"") ||
                !m_engine.AddGroup(m_session, group, id, m_error))
                return false;
            groupIds[name] = id;
            ++m_summary.groups;
        }
        for (const SUser& entry : kUsers) {
            engine::UserRecord user;
            user.name = entry.name;
            user.fullName = entry.fullName;
            // A group name that is neither read nor added would give id 0 here, because operator[]
            // inserts it.
            user.groupId = static_cast<int>(groupIds[entry.group]);
            user.active = true;
            int id = 0;
            if (!Step(std::string("adding user \"") + entry.name + "\"") ||
                !m_engine.AddUser(m_session, user, passwordFor(entry.name), id, m_error))
                return false;
            m_userIds[entry.name] = id;
            ++m_summary.users;
        }
        for (const char* name : kKeywords) {
            std::int16_t id = 0;
            if (!Step(std::string("adding keyword \"") + name + "\"") ||
                !m_engine.AddKeyword(m_session, name, id, m_error))
                return false;
            m_keywords[name] = id;
            ++m_summary.keywords;
        }
        return true;
    }

    bool Projects(DemoServer::EVariant variant)
    {
        // The two arrays must have the same length: with different lengths the conditional would
        // give a pointer, which the loop below cannot walk and the compiler rejects.
        const auto& projects = variant == DemoServer::EVariant::second ? kSecondProjects : kProjects;
        for (const SProject& each : projects) {
            Sequence random(each.seed);
            SFolder project;
            // The project is made and handed over in the Administrator's session, before the owner
            // logs in to fill it. Type 2 is passed for projects and 1 for the folders below them.
            if (!Container(SFolder{CUUID(), ""}, each.name, 2, project) ||
                !Step(std::string("giving \"") + each.name + "\" to \"" + each.owner + "\"") ||
                !m_engine.SetOwner(m_session, project.uuid, m_userIds[each.owner], m_error))
                return false;
            // Everything below is made by the owner, so it carries the owner's rights.
            engine::SessionId owner = 0;
            if (!LogIn(each.owner, owner))
                return false;
            // Container, Files and the rest use m_session, so swapping it changes who makes the
            // content. The Administrator's session is put back and the owner's closed before the
            // result is tested, so this happens for a failed project as well.
            const engine::SessionId administrator = m_session;
            m_session = owner;
            m_project = each.name;
            const bool filled = ProjectContent(project, random);
            m_session = administrator;
            m_engine.CloseSession(owner, true);
            if (!filled)
                return false;
        }
        return SharedFonts();
    }

    // The applications that write the journal, an alert for each level they use, and a month
    // of their entries, as a server holds that has run a while.
    bool Journal()
    {
        using J = engine::EngineJournal;
        const struct
        {
            const char* id;
            const char* name;
        } applications[] = {{J::kServerApplicationId, J::kServerApplicationName},
                            {J::kDeployApplicationId, J::kDeployApplicationName}};
        for (const auto& application : applications) {
            // The names go into the statement between single quotes as they stand, so none may
            // hold a quote itself; the same goes for the alerts below.
            if (!Step(std::string("registering the application \"") + application.name + "\"") ||
                !Rql(std::string("INSERT [ApplicationID],Name INTO [sys_Application] VALUES ({") + application.id +
                     "},'" + application.name + "')"))
                return false;
        }
        const struct
        {
            const char* application;
            int level;
            const char* subject;
            const char* description;
        } alerts[] = {
            {J::kServerApplicationId, J::kInformation, "Server event", "A login, a logout or a journal backup."},
            {J::kServerApplicationId, J::kWarning, "Server warning", "A refused login or a session that was ended."},
            {J::kServerApplicationId, J::kError, "Server error", "An integrity fault or a failed journal backup."},
            {J::kDeployApplicationId, 10, "Deploy task finished", "A deploy task copied its files."},
            {J::kDeployApplicationId, 20, "Deploy task failed", "A deploy task could not copy its files."},
        };
        for (const auto& alert : alerts) {
            if (!Step(std::string("adding the alert \"") + alert.subject + "\"") ||
                !Rql(std::string("INSERT [ApplicationID],Level,Subject,Description INTO [sys_Alert] VALUES ({") +
                     alert.application + "}," + std::to_string(alert.level) + ",'" + alert.subject + "','" +
                     alert.description + "')"))
                return false;
        }
        // Entries are added when the engine is an embedded one. For another, the step succeeds
        // with the applications and alerts, and journalEntries stays 0.
        auto* embedded = engine::ServerConnector::EmbeddedOf(&m_engine);
        if (embedded == nullptr)
            return true;
        // The entries name this server's users, files and folders.
        SyntheticJournal::SNames names;
        names.users.emplace_back("Administrator");
        for (const SUser& user : kUsers)
            names.users.emplace_back(user.name);
        // Filled by Files, so Projects must have run before; otherwise both lists would be empty.
        names.files = m_journalFiles;
        names.folders = m_leafFolders;
        SyntheticJournal::SResult result;
        // The present time goes in here, whereas the files' dates count from kDemoBaseTime.
        if (!Step("adding journal entries") ||
            !SyntheticJournal::Build(*embedded, m_session, kJournalEntries, CTimeVQZA::Now().GetTime(), names, {},
                                     result, m_error))
            return false;
        m_summary.journalEntries = result.entries;
        return true;
    }

    // Needs the shots and clips that Scenes and Video gathered over the projects. The counts reach
    // the summary once DemoAddons::Fill has succeeded as a whole.
    bool AddOns()
    {
        DemoAddons::SSummary made;
        if (!DemoAddons::Fill(m_engine, m_session, m_shots, m_clips, made, m_step, m_error))
            return false;
        m_summary.addonTemplates = made.templates;
        m_summary.addons = made.addons;
        return true;
    }

    // Three studios with two cameras each, so the VR studio setups window has rows to show.
    bool VRStudioSetups()
    {
        if (!Step("adding the VR studio setups"))
            return false;
        // Two cameras for each of three studios give six rows, counted one by one, so after a
        // failure the summary shows those that went in.
        for (int studio = 1; studio <= 3; ++studio) {
            for (int camera = 1; camera <= 2; ++camera) {
                const std::string value = "studio " + std::to_string(studio) + " camera " + std::to_string(camera);
                if (!Rql("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (" +
                         std::to_string(studio) + "," + std::to_string(camera) + ",'" + value + "')"))
                    return false;
                ++m_summary.vrStudioSetups;
            }
        }
        return true;
    }

private:
    static constexpr std::uint64_t kJournalEntries = 2000;

    bool Rql(const std::string& statement)
    {
        engine::RqlResult result;
        return m_engine.ExecuteRql(m_session, statement, result, m_error);
    }

    // Always true, so it can stand in front of a call in the same condition. When the call fails,
    // its own text is left in step, since no later Step runs.
    bool Step(const std::string& what)
    {
        m_step = what;
        return true;
    }

    // Opens a session, then logs in. If the login is refused, the session is closed here and the
    // caller has nothing to close; m_error keeps the reason, because CloseSession is not given it.
    bool LogIn(const std::string& user, engine::SessionId& session)
    {
        engine::SessionOpenRequest request;
        request.appName = "qzserver";
        engine::UserRecord record;
        if (!Step("logging in as \"" + user + "\"") || !m_engine.OpenSession(request, session, m_error))
            return false;
        if (m_engine.Login(session, user, m_passwordFor(user), record, m_error))
            return true;
        m_engine.CloseSession(session, true);
        return false;
    }

    // The order matters: Scenes and Images fill m_shotScenes and m_textures, and two Leaf calls
    // fill materials and fonts, before SceneReferences joins them. Moving a part also moves its
    // draws from random and so changes the parts behind it.
    bool ProjectContent(const SFolder& project, Sequence& random)
    {
        // Both lists are indexed from 0 for each project; ids left from the one before would
        // attach its files to this project's scenes.
        m_shotScenes.clear();
        m_textures.clear();
        std::vector<CUUID> materials;
        std::vector<CUUID> fonts;
        return Scenes(project, random) && Images(project, random) && Geometries(project, random) &&
               Leaf(project, "Materials", ".mtl", {std::begin(kMaterials), std::end(kMaterials)}, random,
                    kMaterialVersions, {"final"}, nullptr, &materials) &&
               Leaf(project, "Fonts", ".ttf", {std::begin(kFonts), std::end(kFonts)}, random, 1, {}, nullptr, &fonts) &&
               SceneReferences(materials, fonts) && Audio(project, random) && Video(project, random);
    }

    // The path grows from the parent's: starting from the empty root path, the names give /Aurora
    // Commercial/Scenes/Shot_010. It is set even when the engine refuses, so made counts when true
    // is returned.
    bool Container(const SFolder& parent, const std::string& name, std::uint16_t type, SFolder& made)
    {
        made.path = parent.path + "/" + name;
        if (!Step("adding \"" + name + "\"") ||
            !m_engine.AddContainer(m_session, parent.uuid, name, type, made.uuid, m_error))
            return false;
        ++m_summary.containers;
        return true;
    }

    // Makes each file whole with its content, dated within the demo's months, and gives it its
    // keywords and icon; size and checksum are those of the content.
    bool Files(const SFolder& folder, const std::vector<SFile>& files, Sequence& random,
               std::vector<CUUID>* created = nullptr)
    {
        for (const SFile& file : files) {
            engine::NewFileWithContent made;
            made.folder = folder.uuid;
            made.name = file.name;
            made.type = FileTypes::ForFileName(file.name);
            // Two draws a file, in seconds of whole days: created lies within 200 days after the
            // base and modified within 20 days after created, so it is not the earlier of the two.
            made.created = kDemoBaseTime + static_cast<std::int64_t>(random.Below(200 * 86400));
            made.modified = made.created + static_cast<std::int64_t>(random.Below(20 * 86400));
            for (const char* keyword : file.keywords)
                made.keywords.push_back(m_keywords[keyword]);
            made.icon = file.icon;
            engine::NewUnit unit;
            // Must equal what the reader below delivers in total.
            unit.header.size = file.content.size();
            // content is taken by reference, as file lives through the CreateFileWithContent call.
            // offset belongs to the closure and moves with each read, hence mutable. 2500 bytes
            // read through a 1000-byte buffer come as 1000, 1000, 500, then 0 at the end.
            unit.reader = [&content = file.content, offset = std::size_t(0)](void* buffer, std::size_t size) mutable {
                const std::size_t count = std::min(size, content.size() - offset);
                std::memcpy(buffer, content.data() + offset, count);
                offset += count;
                return static_cast<long>(count);
            };
            made.units.push_back(std::move(unit));
            engine::CreatedFile result;
            if (!Step("adding \"" + folder.path + "/" + file.name + "\"") ||
                !m_engine.CreateFileWithContent(m_session, made, result, m_error))
                return false;
            // Ids are appended in the order of files; Scenes, Leaf and SceneReferences find files
            // by that position.
            if (created != nullptr)
                created->push_back(result.uuid);
            m_journalFiles.push_back(result.uuid);
        }
        // Reached when the whole folder is made, so a folder that failed midway is missing from
        // the count and from m_leafFolders, though some of its files may exist.
        m_summary.files += files.size();
        m_leafFolders.emplace_back(folder.path, static_cast<int>(files.size()));
        return true;
    }

    std::string TexturePath(std::size_t material, std::size_t map) const
    {
        return "/" + m_project + "/Images/Textures/" + TextureName(material, map, 0);
    }

    // A scene's text: what it shows, and for a current version the files it uses.
    std::string SceneText(const std::string& name, int shot, const char* task, int version, int versions,
                          Sequence& random) const
    {
        const int first = 1001;
        // 1048 to 1144, a scene of 48 to 144 frames.
        const int last = first + 47 + static_cast<int>(random.Below(97));
        static const int kLenses[] = {18, 24, 35, 50, 85};
        std::string text = "# Kez QZ scene\nscene " + name + "\nproject " + m_project + Format("\nshot %d", shot) +
                           "\ntask " + task + Format("\nversion %d of %d", version, versions) +
                           Format("\nframes %d-%d", first, last) +
                           Format("\ncamera lens %dmm", kLenses[random.Below(std::size(kLenses))]) + "\n";
        // Older versions list no files, which matches SceneReferences: it sets references on the
        // current scenes alone.
        if (version == versions) {
            // As SceneReferences: by the shot's place among the project's shots.
            const auto index = static_cast<std::size_t>(shot / 10 - 1);
            // Shots are numbered in tens, so the index starts at 0. Shot 110 gives 10: surface 10
            // % 10 = 0, material 10 % 6 = 4 and font 10 % 3 = 1. The remainders here and in
            // SceneReferences must stay the same.
            for (std::size_t map = 0; map < std::size(kMaps); ++map)
                text += "texture \"" + TexturePath(index % std::size(kTextureMaterials), map) + "\"\n";
            text += "material \"/" + m_project + "/Materials/" +
                    VersionName(kMaterials[index % std::size(kMaterials)], kMaterialVersions, ".mtl") + "\"\n";
            text +=
                "font \"/" + m_project + "/Fonts/" + VersionName(kFonts[index % std::size(kFonts)], 1, ".ttf") + "\"\n";
        }
        return text;
    }

    bool Scenes(const SFolder& project, Sequence& random)
    {
        SFolder scenes;
        if (!Container(project, "Scenes", 1, scenes))
            return false;
        // 12 to 17 shots. Each gets 3 to 10 versions of four tasks below, so a shot's folder holds
        // 12 to 40 files.
        const int shots = 12 + static_cast<int>(random.Below(6));
        for (int shot = 1; shot <= shots; ++shot) {
            SFolder folder;
            if (!Container(scenes, Format("Shot_%03d", shot * 10), 1, folder))
                return false;
            std::vector<SFile> files;
            const int versions = 3 + static_cast<int>(random.Below(8));
            for (int version = 1; version <= versions; ++version) {
                // Tasks run inside versions, so the files come as layout, anim, light and comp of
                // version 1, then of version 2. That puts the current version's four files at the
                // end.
                for (const char* task : kTasks) {
                    const std::string name = Format("sh%03d_", shot * 10) + task + Format("_v%03d.scn", version);
                    files.push_back({name,
                                     DemoContent::Text(SceneText(name, shot * 10, task, version, versions, random)),
                                     {version == versions ? "approved" : "draft"},
                                     std::nullopt});
                }
            }
            std::vector<CUUID> ids;
            if (!Files(folder, files, random, &ids))
                return false;
            // The last version of each task is the shot's current scene.
            m_shotScenes.emplace_back(ids.end() - 4, ids.end());
            // The last compositing version of each shot carries its breakdown.
            m_shots.push_back({ids[ids.size() - 1], m_project, shot * 10, versions});
        }
        return true;
    }

    bool Images(const SFolder& project, Sequence& random)
    {
        SFolder images;
        SFolder textures;
        if (!Container(project, "Images", 1, images) || !Container(images, "Textures", 1, textures))
            return false;
        std::vector<SFile> files;
        for (std::size_t material = 0; material < std::size(kTextureMaterials); ++material) {
            // The grain of a surface is the project's own.
            const auto grain =
                static_cast<std::uint32_t>(DemoContent::Hash(m_project + "/" + kTextureMaterials[material]) % 20);
            for (std::size_t map = 0; map < std::size(kMaps); ++map) {
                // The side is the innermost loop, so a texture's place is material * 8 + map * 2 +
                // side: brick_red, roughness, 32 pixels is 2 * 8 + 2 * 2 + 0 = 20. SceneReferences
                // computes places from this order.
                for (std::size_t side = 0; side < std::size(kTextureSides); ++side) {
                    const DemoContent::SPicture picture =
                        DemoContent::Texture(kTextureColours[material], kMaps[map].name, grain, kTextureSides[side]);
                    // The extension picks the encoder, so name and content agree. An extension
                    // other than .tga would be written as PNG.
                    const bool tga = std::string_view(kMaps[map].extension) == ".tga";
                    files.push_back({TextureName(material, map, side),
                                     tga ? DemoContent::Tga(picture) : DemoContent::Png(picture),
                                     {},
                                     DemoContent::Icon(picture)});
                }
            }
        }
        if (!Files(textures, files, random, &m_textures))
            return false;

        SFolder plates;
        if (!Container(images, "Plates", 1, plates))
            return false;
        // 0 to 6, from the project's name and not from random, so projects of the same name in
        // both demos share the look of their plates.
        const auto look = static_cast<int>(DemoContent::Hash(m_project) % 7);
        for (int plate = 1; plate <= 6; ++plate) {
            SFolder folder;
            if (!Container(plates, Format("Plate_%02d", plate), 1, folder))
                return false;
            files.clear();
            const bool night = plate % 2 != 0;
            // 40 to 79 frames, named from plate01.1001.png on. The first frame alone carries
            // keywords.
            const int frames = 40 + static_cast<int>(random.Below(40));
            for (int frame = 1001; frame < 1001 + frames; ++frame) {
                const DemoContent::SPicture picture = DemoContent::Plate(plate + look, frame, night);
                files.push_back({Format("plate%02d.%04d.png", plate, frame), DemoContent::Png(picture),
                                 frame == 1001 ? std::vector<const char*>{"outdoor", night ? "night" : "review"}
                                               : std::vector<const char*>{},
                                 std::nullopt});
            }
            if (!Files(folder, files, random))
                return false;
        }

        SFolder reference;
        if (!Container(images, "Reference", 1, reference))
            return false;
        files.clear();
        for (const char* stem :
             {"mood_board_01", "mood_board_02", "color_script", "location_scout_a", "location_scout_b", "costume_ref",
              "vehicle_ref", "storyboard_p1", "storyboard_p2", "storyboard_p3"}) {
            const std::string name = VersionName(stem, 1, ".jpg");
            // The project is part of the name that Board hashes, so the same file name gives
            // another board in another project.
            const DemoContent::SPicture picture = DemoContent::Board(m_project + "/" + name);
            DemoContent::Bytes jpeg = DemoContent::Jpeg(picture);
            // Jpeg tells of a failure by empty bytes, and the engine was not called, so step and
            // m_error are dealt with here.
            if (jpeg.empty())
                return Step("encoding \"" + name + "\"") &&
                       engine::EngineError::Refuse(m_error, "the picture cannot be encoded");
            files.push_back({name, std::move(jpeg), {"review"}, DemoContent::Icon(picture)});
        }
        return Files(reference, files, random);
    }

    // The current scenes of a shot use the small maps of one surface, one material and one font,
    // the shot's own, as their texts name them.
    bool SceneReferences(const std::vector<CUUID>& materials, const std::vector<CUUID>& fonts)
    {
        // Four maps in two sides make 8 textures a surface, in the order Images made them. Shot
        // index 12 starts at (12 % 10) * 8 = 16, brick_red.
        constexpr std::size_t kPerMaterial = std::size(kMaps) * std::size(kTextureSides);
        for (std::size_t shot = 0; shot < m_shotScenes.size(); ++shot) {
            const std::size_t first = (shot % std::size(kTextureMaterials)) * kPerMaterial;
            std::vector<CUUID> used;
            // Steps over the sides and so takes the first, 32 pixels, of each map: 16, 18, 20 and
            // 22 for that surface.
            for (std::size_t map = 0; map < kPerMaterial; map += std::size(kTextureSides))
                used.push_back(m_textures.at(first + map));
            // Leaf stores the versions of one material side by side. Shot index 7 gives 1 * 3 + 3
            // - 1 = 5, the third version of glass_clear. at throws if the list is shorter than
            // this reckoning expects.
            used.push_back(materials.at((shot % std::size(kMaterials)) * kMaterialVersions + kMaterialVersions - 1));
            // Fonts have one version each, so the stem's index is the place.
            used.push_back(fonts.at(shot % std::size(kFonts)));
            for (const CUUID& scene : m_shotScenes[shot]) {
                if (!Step("setting the references of a scene") ||
                    !m_engine.SetReferences(m_session, scene, used, m_error))
                    return false;
            }
        }
        return true;
    }

    // The extension decides the content: Characters and Vehicles become binary point clouds, Props
    // OBJ text. 4 * 4 + 4 * 3 + 8 * 2 makes 44 files.
    bool Geometries(const SFolder& project, Sequence& random)
    {
        SFolder geometries;
        if (!Container(project, "Geometries", 1, geometries))
            return false;
        return Leaf(geometries, "Characters", ".fbx", {"hero_rig", "sidekick_rig", "crowd_male", "crowd_female"},
                    random, 4, {"character", "hero"}) &&
               Leaf(geometries, "Vehicles", ".abc", {"car_sedan", "truck_delivery", "boat_fishing", "bike_city"},
                    random, 3, {"vehicle"}) &&
               Leaf(geometries, "Props", ".obj",
                    {"lamp_street", "bench_park", "crate_wood", "barrel_metal", "sign_shop", "mailbox", "trash_can",
                     "hydrant"},
                    random, 2, {"prop"});
    }

    bool Audio(const SFolder& project, Sequence& random)
    {
        SFolder audio;
        if (!Container(project, "Audio", 1, audio))
            return false;
        return Leaf(audio, "Music", ".wav", {"theme_main", "theme_tension", "sting_logo"}, random, 3, {"final"}) &&
               Leaf(audio, "Effects", ".wav",
                    {"door_slam", "footsteps_gravel", "engine_idle", "rain_loop", "wind_gust", "crowd_murmur"}, random,
                    2, {}) &&
               Leaf(audio, "Dialogue", ".aif", {"sc01_line01", "sc01_line02", "sc02_line01", "sc03_line01"}, random, 4,
                    {});
    }

    // Both folders hand their files to m_clips, 4 * 2 + 3 * 3 = 17 a project, which AddOns passes
    // on.
    bool Video(const SFolder& project, Sequence& random)
    {
        SFolder video;
        if (!Container(project, "Video", 1, video))
            return false;
        return Leaf(video, "Dailies", ".mov", {"dailies_day01", "dailies_day02", "dailies_day03", "dailies_day04"},
                    random, 2, {"review"}, &m_clips) &&
               Leaf(video, "Edits", ".mp4", {"edit_rough", "edit_fine", "edit_online"}, random, 3, {"final"}, &m_clips);
    }

    // A material's text: its colour and finish, by name and version.
    static std::string MaterialText(const std::string& stem, int version)
    {
        // The seed is the stem without version or project, so the versions of a material share
        // their colours and differ in Ns.
        const std::uint64_t seed = DemoContent::Hash(stem);
        // Two digits of the shifted hash after "0.": a remainder of 7 gives 0.07. Ks uses one
        // shift three times, which makes the highlight grey.
        const auto channel = [&](int shift) { return Format("%d.%02d", 0, static_cast<int>((seed >> shift) % 100)); };
        return "# Kez QZ material\nnewmtl " + stem + "\nKd " + channel(0) + " " + channel(8) + " " + channel(16) +
               "\nKs " + channel(24) + " " + channel(24) + " " + channel(24) +
               Format("\nNs %d\nd 1.0\nillum 2\n# version %d\n", 10 + static_cast<int>(seed % 240) + version * 5,
                      version);
    }

    // The content of a file of a leaf folder, by the kind its extension names.
    SFile LeafFile(const std::string& name, const std::string& stem, int version, std::string_view extension) const
    {
        // Project and versioned name together seed sounds, clips and meshes. The folder is not
        // part of it, so two files of one name within a project would get the same bytes.
        const std::string path = "/" + m_project + "/" + name;
        if (extension == ".mtl")
            return {name, DemoContent::Text(MaterialText(stem, version)), {}, std::nullopt};
        // Every project carries its own copy of the same font files: content stored more than once.
        if (extension == ".ttf" || extension == ".otf")
            return {name, DemoContent::Font(stem), {}, std::nullopt};
        if (extension == ".wav" || extension == ".aif")
            return {name, DemoContent::Sound(path, extension == ".aif"), {}, std::nullopt};
        if (extension == ".mov" || extension == ".mp4")
            return {name, DemoContent::Clip(path, extension == ".mp4"), {}, std::nullopt};
        return {name, DemoContent::Geometry(path, extension), {}, std::nullopt};
    }

    // A folder of stems in numbered versions; the last version of each carries lastKeywords.
    bool Leaf(const SFolder& parent, const std::string& name, const char* extension,
              const std::vector<const char*>& stems, Sequence& random, int versions,
              const std::vector<const char*>& lastKeywords, std::vector<DemoAddons::SClip>* clips = nullptr,
              std::vector<CUUID>* created = nullptr)
    {
        SFolder folder;
        if (!Container(parent, name, 1, folder))
            return false;
        std::vector<SFile> files;
        for (const char* stem : stems) {
            // Versions of a stem stay together and ascend, which SceneReferences uses to find the
            // last one.
            for (int version = 1; version <= versions; ++version) {
                files.push_back(LeafFile(VersionName(stem, version, extension), stem, version, extension));
                if (version == versions)
                    files.back().keywords = lastKeywords;
            }
        }
        std::vector<CUUID> ids;
        if (!Files(folder, files, random, &ids))
            return false;
        // Files appends one id a file, so ids[i] belongs to files[i]. A null clips skips the loop.
        for (std::size_t i = 0; clips != nullptr && i < ids.size(); ++i)
            clips->push_back({ids[i], m_project, files[i].name});
        if (created != nullptr)
            created->insert(created->end(), ids.begin(), ids.end());
        return true;
    }

    bool SharedFonts()
    {
        CUUID data;
        bool found = false;
        if (!Step("finding \"/data\"") || !m_engine.ResolvePath(m_session, "/data", 3, data, found, m_error))
            return false;
        // A server without /data gets no shared fonts, and that is no failure; a lookup that
        // itself fails has returned false above.
        if (!found)
            return true;
        // A seed of its own keeps these files' dates the same whichever projects were made before.
        Sequence random(0xF0);
        m_project = "data";
        return Leaf(SFolder{data, "/data"}, "Shared Fonts", ".otf",
                    {"Atlas Grotesk Regular", "Atlas Grotesk Bold", "Meridian Serif Italic", "Meridian Serif Regular",
                     "Console Mono"},
                    random, 1, {"archive"});
    }

    engine::IServerEngine& m_engine;
    // The Administrator's session, save while ProjectContent runs.
    engine::SessionId m_session;
    DemoServer::PasswordFor m_passwordFor;
    // The project being filled; paths in the scenes' texts and the seeds of the content are made
    // from it.
    std::string m_project;
    // Grows over the projects and is not cleared between them, as AddOns needs the shots of them
    // all; m_clips likewise.
    std::vector<DemoAddons::SShot> m_shots;
    // The project's shots' current scenes and its textures, while the project is filled.
    std::vector<std::vector<CUUID>> m_shotScenes;
    std::vector<CUUID> m_textures;
    std::vector<DemoAddons::SClip> m_clips;
    // What the journal's entries name: every file, and each folder of files with their number.
    std::vector<CUUID> m_journalFiles;
    std::vector<std::pair<std::string, int>> m_leafFolders;
    std::map<std::string, int> m_userIds;
    DemoServer::SSummary& m_summary;
    std::string& m_step;
    CVDBConstants::DBERROR& m_error;
    std::map<std::string, std::int16_t> m_keywords;
};

} // namespace

std::vector<std::string> DemoServer::UserNames()
{
    std::vector<std::string> names;
    for (const SUser& user : kUsers)
        names.emplace_back(user.name);
    return names;
}

namespace {
// ReadMark compares the whole text with its line end, so a cut text counts as no mark. Both texts
// must stay shorter than its 16-byte buffer.
constexpr std::string_view kFillingText = "filling\n";
constexpr std::string_view kCompleteText = "complete\n";
} // namespace

// none removes the file, and a file already gone is a success, since remove sets no error then.
// The other marks are written to a file beside it, flushed to disk and renamed over the old one,
// so a reader finds the old text or the new.
bool DemoServer::WriteMark(const std::filesystem::path& serverFolder, EMark mark)
{
    const std::filesystem::path file = serverFolder / kMarkFile;
    const std::filesystem::path written = file.string() + ".new";
    if (mark == EMark::none) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return !ec;
    }
    const std::string_view text = mark == EMark::filling ? kFillingText : kCompleteText;
    // O_TRUNC drops what a broken-off attempt left behind. O_NOFOLLOW makes open fail if the name
    // is a symbolic link. The mode gives access to the owner alone.
    const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure. fsync comes before the rename, so the mark's name does
    // not move to text that is not yet on disk.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after a failed write; its own
    // failure counts too.
    ok = ::close(fd) == 0 && ok;
    // The rename puts the new mark in place whole.
    if (!ok || ::rename(written.c_str(), file.c_str()) != 0) {
        ::unlink(written.c_str());
        return false;
    }
    return true;
}

// A missing file, one that cannot be opened and an unknown text all give none, so the caller
// cannot tell them apart.
DemoServer::EMark DemoServer::ReadMark(const std::filesystem::path& serverFolder)
{
    const int fd = ::open((serverFolder / kMarkFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return EMark::none;
    char buffer[16];
    ssize_t length = 0;
    do {
        length = ::read(fd, buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    // A failed read leaves length negative, which becomes an empty text and so none. The buffer
    // takes more than the longest mark, so a longer text is not cut down to a match.
    const std::string_view text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (text == kCompleteText)
        return EMark::complete;
    if (text == kFillingText)
        return EMark::filling;
    return EMark::none;
}

bool DemoServer::Fill(engine::IServerEngine& engine, engine::SessionId session, const std::string& usersPassword,
                      SSummary& summary, std::string& step, CVDBConstants::DBERROR& error, EVariant variant)
{
    // One password for each user. The lambda holds a reference, which stays good because the
    // builder is gone before this call returns.
    return Fill(
        engine, session, [&usersPassword](const std::string&) { return usersPassword; }, summary, step, error, variant);
}

bool DemoServer::Fill(engine::IServerEngine& engine, engine::SessionId session, const PasswordFor& passwordFor,
                      SSummary& summary, std::string& step, CVDBConstants::DBERROR& error, EVariant variant)
{
    // Counts start from 0 even if summary was used before; after a failure they show what was
    // counted up to then.
    summary = {};
    ServerBuilder builder(engine, session, summary, step, error);
    // Projects uses the users and keywords of Directory; Journal and AddOns use the files, shots
    // and clips of Projects. The chain ends at the first failure, and nothing here takes back what
    // was made before.
    return builder.Directory(passwordFor) && builder.Projects(variant) && builder.Journal() && builder.AddOns() &&
           builder.VRStudioSetups();
}

} // namespace kez::qzserver
