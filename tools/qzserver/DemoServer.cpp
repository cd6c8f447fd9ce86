#include "DemoServer.h"

#include "DemoAddons.h"
#include "FileTypes.h"
#include "SyntheticJournal.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kez::qzserver {

namespace {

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
struct SProject
{
    const char* name;
    const char* owner;
};
// Each project belongs to a member of the group that works in it and has the rights of a new
// object: its owner's group writes, everyone else reads. The first user, anna, writes "Aurora
// Commercial" as an Artist and "Northwind Trailer" as its owner; "Harbor Documentary" belongs to
// the Operators and is read-only for her.
const SProject kProjects[] = {
    {"Aurora Commercial", "ben"}, {"Harbor Documentary", "carla"}, {"Northwind Trailer", "anna"}};

// 2025-03-01 00:00:00 UTC.
constexpr std::int64_t kBaseTime = 1740787200;

// A fixed sequence, so the demo looks the same every time.
class Sequence
{
public:
    explicit Sequence(std::uint64_t seed) : m_state(seed) {}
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

std::string Format(const char* format, int a, int b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

class Builder
{
public:
    Builder(engine::IServerEngine& engine, engine::SessionId session, DemoServer::SSummary& summary, std::string& step,
            CVDBConstants::DBERROR& error)
        : m_engine(engine), m_session(session), m_summary(summary), m_step(step), m_error(error)
    {
    }

    bool Directory(const DemoServer::PasswordFor& passwordFor)
    {
        m_passwordFor = passwordFor;
        std::map<std::string, unsigned> groupIds;
        std::vector<engine::GroupRecord> groups;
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

    bool Projects()
    {
        for (std::size_t p = 0; p < std::size(kProjects); ++p) {
            Sequence random(0xD3A0 + p);
            CUUID project;
            if (!Container(CUUID(), kProjects[p].name, 2, project) ||
                !Step(std::string("giving \"") + kProjects[p].name + "\" to \"" + kProjects[p].owner + "\"") ||
                !m_engine.SetOwner(m_session, project, m_userIds[kProjects[p].owner], m_error))
                return false;
            // Everything below is made by the owner, so it carries the owner's rights.
            engine::SessionId owner = 0;
            if (!LogIn(kProjects[p].owner, owner))
                return false;
            const engine::SessionId administrator = m_session;
            m_session = owner;
            m_project = kProjects[p].name;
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
        auto* embedded = engine::ServerConnector::EmbeddedOf(&m_engine);
        if (embedded == nullptr)
            return true;
        SyntheticJournal::SResult result;
        if (!Step("adding journal entries") ||
            !SyntheticJournal::Build(*embedded, m_session, kJournalEntries, CTimeVQZA::Now().GetTime(), {}, result,
                                     m_error))
            return false;
        m_summary.journalEntries = result.entries;
        return true;
    }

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

    bool Step(const std::string& what)
    {
        m_step = what;
        return true;
    }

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

    bool ProjectContent(const CUUID& project, Sequence& random)
    {
        m_shotScenes.clear();
        m_textures.clear();
        return Scenes(project, random) && Images(project, random) && SceneReferences() && Geometries(project, random) &&
               Leaf(project, "Materials", ".mtl",
                    {"metal_brushed", "glass_clear", "rubber_black", "paint_red", "wood_oak", "concrete_wet"}, random,
                    3, {"final"}) &&
               Leaf(project, "Fonts", ".ttf", {"Title Display Bold", "Subtitle Sans Regular", "Credits Condensed"},
                    random, 1, {}) &&
               Audio(project, random) && Video(project, random);
    }

    bool Container(const CUUID& parent, const std::string& name, std::uint16_t type, CUUID& uuid)
    {
        if (!Step("adding \"" + name + "\"") || !m_engine.AddContainer(m_session, parent, name, type, uuid, m_error))
            return false;
        ++m_summary.containers;
        return true;
    }

    engine::NewFileRecord File(const std::string& name, Sequence& random, std::uint64_t minSize, std::uint64_t maxSize)
    {
        engine::NewFileRecord file;
        file.name = name;
        file.type = FileTypes::ForFileName(name);
        file.size = minSize + random.Below(maxSize - minSize + 1);
        file.created = kBaseTime + static_cast<std::int64_t>(random.Below(200 * 86400));
        file.modified = file.created + static_cast<std::int64_t>(random.Below(20 * 86400));
        file.checksum = CCRC64(random.Next() | 2);
        return file;
    }

    // A 16 x 16 icon of one colour per material, with a darker border.
    static engine::PictureRecord Swatch(std::size_t material)
    {
        static const std::uint8_t kColours[][3] = {{176, 122, 68}, {94, 62, 40},    {168, 58, 44}, {150, 150, 146},
                                                   {64, 64, 68},   {236, 232, 226}, {156, 84, 36}, {58, 86, 140},
                                                   {120, 72, 42},  {84, 150, 60}};
        const std::uint8_t* colour = kColours[material % std::size(kColours)];
        engine::PictureRecord icon;
        icon.width = 16;
        icon.height = 16;
        icon.bitsPerPixel = 24;
        icon.pixels.reserve(16 * 16 * 3);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool border = x == 0 || y == 0 || x == 15 || y == 15;
                for (int c = 0; c < 3; ++c)
                    icon.pixels.push_back(static_cast<std::uint8_t>(border ? colour[c] / 2 : colour[c]));
            }
        }
        return icon;
    }

    // Adds the files and gives every tagged one its keywords.
    bool Files(const CUUID& folder, const std::vector<engine::NewFileRecord>& files,
               const std::vector<std::vector<const char*>>& keywords, std::vector<CUUID>* created = nullptr)
    {
        std::vector<CUUID> local;
        std::vector<CUUID>& ids = created ? *created : local;
        if (!Step("adding files") || !m_engine.AddFiles(m_session, folder, files, ids, m_error))
            return false;
        m_summary.files += files.size();
        for (std::size_t i = 0; i < ids.size() && i < keywords.size(); ++i) {
            if (keywords[i].empty())
                continue;
            std::vector<std::int16_t> keywordIds;
            for (const char* name : keywords[i])
                keywordIds.push_back(m_keywords[name]);
            if (!Step("setting keywords of \"" + files[i].name + "\"") ||
                !m_engine.SetObjectKeywords(m_session, ids[i], keywordIds, m_error))
                return false;
        }
        return true;
    }

    bool Scenes(const CUUID& project, Sequence& random)
    {
        CUUID scenes;
        if (!Container(project, "Scenes", 1, scenes))
            return false;
        const int shots = 12 + static_cast<int>(random.Below(6));
        for (int shot = 1; shot <= shots; ++shot) {
            CUUID folder;
            if (!Container(scenes, Format("Shot_%03d", shot * 10), 1, folder))
                return false;
            std::vector<engine::NewFileRecord> files;
            std::vector<std::vector<const char*>> keywords;
            const int versions = 3 + static_cast<int>(random.Below(8));
            for (int version = 1; version <= versions; ++version) {
                for (const char* task : {"layout", "anim", "light", "comp"}) {
                    files.push_back(File(Format("sh%03d_", shot * 10) + task + Format("_v%03d.scn", version), random,
                                         200 << 10, 80 << 20));
                    keywords.push_back(version == versions ? std::vector<const char*>{"approved"}
                                                           : std::vector<const char*>{"draft"});
                }
            }
            std::vector<CUUID> ids;
            if (!Files(folder, files, keywords, &ids))
                return false;
            // The last version of each task is the shot's current scene.
            m_shotScenes.emplace_back(ids.end() - 4, ids.end());
            // The last compositing version of each shot carries its breakdown.
            m_shots.push_back({ids[ids.size() - 1], m_project, shot * 10, versions});
        }
        return true;
    }

    bool Images(const CUUID& project, Sequence& random)
    {
        CUUID images;
        if (!Container(project, "Images", 1, images))
            return false;
        static const char* const kMaterials[] = {"wood_oak",     "wood_walnut", "brick_red",    "concrete", "asphalt",
                                                 "marble_white", "rust",        "fabric_denim", "leather",  "grass"};
        static const char* const kMaps[] = {"albedo", "normal", "roughness", "height"};
        CUUID textures;
        if (!Container(images, "Textures", 1, textures))
            return false;
        std::vector<engine::NewFileRecord> files;
        for (const char* material : kMaterials) {
            for (const char* map : kMaps) {
                for (const char* resolution : {"2k", "4k"}) {
                    files.push_back(File(std::string("tex_") + material + "_" + map + "_" + resolution + ".exr", random,
                                         2 << 20, 96 << 20));
                }
            }
        }
        std::vector<CUUID>& textureIds = m_textures;
        if (!Files(textures, files, {}, &textureIds))
            return false;
        // Each texture shows a swatch of its material as its icon.
        for (std::size_t i = 0; i < textureIds.size(); ++i) {
            if (!Step("setting the icon of \"" + files[i].name + "\"") ||
                !m_engine.SetPicture(m_session, textureIds[i], engine::PictureRecord::eIcon,
                                     Swatch(i / (std::size(kMaps) * 2)), m_error))
                return false;
        }

        CUUID plates;
        if (!Container(images, "Plates", 1, plates))
            return false;
        for (int plate = 1; plate <= 6; ++plate) {
            CUUID folder;
            if (!Container(plates, Format("Plate_%02d", plate), 1, folder))
                return false;
            files.clear();
            std::vector<std::vector<const char*>> keywords;
            const int frames = 60 + static_cast<int>(random.Below(60));
            for (int frame = 1001; frame < 1001 + frames; ++frame) {
                files.push_back(File(Format("plate%02d.%04d.exr", plate, frame), random, 8 << 20, 24 << 20));
                keywords.push_back(frame == 1001 ? std::vector<const char*>{"outdoor", plate % 2 ? "night" : "review"}
                                                 : std::vector<const char*>{});
            }
            if (!Files(folder, files, keywords))
                return false;
        }
        return Leaf(images, "Reference", ".jpg",
                    {"mood_board_01", "mood_board_02", "color_script", "location_scout_a", "location_scout_b",
                     "costume_ref", "vehicle_ref", "storyboard_p1", "storyboard_p2", "storyboard_p3"},
                    random, 1, {"review"});
    }

    // The current scenes of a shot use the 2k maps of one material, the shot's own.
    bool SceneReferences()
    {
        constexpr std::size_t kMapsPerMaterial = 8;
        const std::size_t materials = m_textures.size() / kMapsPerMaterial;
        for (std::size_t shot = 0; shot < m_shotScenes.size() && materials > 0; ++shot) {
            const std::size_t first = (shot % materials) * kMapsPerMaterial;
            std::vector<CUUID> maps;
            for (std::size_t map = 0; map < kMapsPerMaterial; map += 2)
                maps.push_back(m_textures[first + map]);
            for (const CUUID& scene : m_shotScenes[shot]) {
                if (!Step("setting the references of a scene") ||
                    !m_engine.SetReferences(m_session, scene, maps, m_error))
                    return false;
            }
        }
        return true;
    }

    bool Geometries(const CUUID& project, Sequence& random)
    {
        CUUID geometries;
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

    bool Audio(const CUUID& project, Sequence& random)
    {
        CUUID audio;
        if (!Container(project, "Audio", 1, audio))
            return false;
        return Leaf(audio, "Music", ".wav", {"theme_main", "theme_tension", "sting_logo"}, random, 3, {"final"}) &&
               Leaf(audio, "Effects", ".wav",
                    {"door_slam", "footsteps_gravel", "engine_idle", "rain_loop", "wind_gust", "crowd_murmur"}, random,
                    2, {}) &&
               Leaf(audio, "Dialogue", ".aif", {"sc01_line01", "sc01_line02", "sc02_line01", "sc03_line01"}, random, 4,
                    {});
    }

    bool Video(const CUUID& project, Sequence& random)
    {
        CUUID video;
        if (!Container(project, "Video", 1, video))
            return false;
        return Leaf(video, "Dailies", ".mov", {"dailies_day01", "dailies_day02", "dailies_day03", "dailies_day04"},
                    random, 2, {"review"}, &m_clips) &&
               Leaf(video, "Edits", ".mp4", {"edit_rough", "edit_fine", "edit_online"}, random, 3, {"final"}, &m_clips);
    }

    // A folder of stems in numbered versions; the last version of each carries lastKeywords.
    bool Leaf(const CUUID& parent, const std::string& name, const char* extension,
              const std::vector<const char*>& stems, Sequence& random, int versions,
              const std::vector<const char*>& lastKeywords, std::vector<DemoAddons::SClip>* clips = nullptr)
    {
        CUUID folder;
        if (!Container(parent, name, 1, folder))
            return false;
        std::vector<engine::NewFileRecord> files;
        std::vector<std::vector<const char*>> keywords;
        for (const char* stem : stems) {
            for (int version = 1; version <= versions; ++version) {
                files.push_back(
                    File(std::string(stem) + Format("_v%02d", version) + extension, random, 64 << 10, 400 << 20));
                keywords.push_back(version == versions ? lastKeywords : std::vector<const char*>{});
                if (std::string_view(extension) == ".ttf")
                    SameContentInEveryProject(files.back());
            }
        }
        std::vector<CUUID> ids;
        if (!Files(folder, files, keywords, &ids))
            return false;
        for (std::size_t i = 0; clips != nullptr && i < ids.size(); ++i)
            clips->push_back({ids[i], m_project, files[i].name});
        return true;
    }

    // Every project carries its own copy of the same font files: content stored more than once.
    static void SameContentInEveryProject(engine::NewFileRecord& file)
    {
        CCRC64 checksum;
        checksum.calc(file.name.data(), file.name.size());
        file.checksum = CCRC64(checksum.ToUInt64() | 2);
        file.size = (64 << 10) + checksum.ToUInt64() % (4 << 20);
    }

    bool SharedFonts()
    {
        CUUID data;
        bool found = false;
        if (!Step("finding \"/data\"") || !m_engine.ResolvePath(m_session, "/data", 3, data, found, m_error))
            return false;
        if (!found)
            return true;
        Sequence random(0xF0);
        return Leaf(data, "Shared Fonts", ".otf",
                    {"Atlas Grotesk Regular", "Atlas Grotesk Bold", "Meridian Serif Italic", "Meridian Serif Regular",
                     "Console Mono"},
                    random, 1, {"archive"});
    }

    engine::IServerEngine& m_engine;
    engine::SessionId m_session;
    DemoServer::PasswordFor m_passwordFor;
    std::string m_project;
    std::vector<DemoAddons::SShot> m_shots;
    // The project's shots' current scenes and its textures, while the project is filled.
    std::vector<std::vector<CUUID>> m_shotScenes;
    std::vector<CUUID> m_textures;
    std::vector<DemoAddons::SClip> m_clips;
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
constexpr std::string_view kFillingText = "filling\n";
constexpr std::string_view kCompleteText = "complete\n";
} // namespace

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
    const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // The rename puts the new mark in place whole.
    if (!ok || ::rename(written.c_str(), file.c_str()) != 0) {
        ::unlink(written.c_str());
        return false;
    }
    return true;
}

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
    const std::string_view text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (text == kCompleteText)
        return EMark::complete;
    if (text == kFillingText)
        return EMark::filling;
    return EMark::none;
}

bool DemoServer::Fill(engine::IServerEngine& engine, engine::SessionId session, const std::string& usersPassword,
                      SSummary& summary, std::string& step, CVDBConstants::DBERROR& error)
{
    return Fill(
        engine, session, [&usersPassword](const std::string&) { return usersPassword; }, summary, step, error);
}

bool DemoServer::Fill(engine::IServerEngine& engine, engine::SessionId session, const PasswordFor& passwordFor,
                      SSummary& summary, std::string& step, CVDBConstants::DBERROR& error)
{
    summary = {};
    Builder builder(engine, session, summary, step, error);
    return builder.Directory(passwordFor) && builder.Projects() && builder.Journal() && builder.AddOns() &&
           builder.VRStudioSetups();
}

} // namespace kez::qzserver
