#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::qzserver {

// Fills a new server with what an operator would recognise: groups and users, keywords, three
// production projects with folders of scenes, images, geometries, fonts, materials, audio and
// video clips (some thousands of files of a few kilobytes, each with real content: pictures the
// image importer decodes, scenes that name and reference the pictures, materials and fonts they
// use), shared fonts in "/data", add-on templates with values on the shots and clips, and a
// journal that names the server's users, files and folders. Each project and all in it belongs
// to a demo user, so that the user's group writes it. The same variant gives the same content.
class DemoServer
{
public:
    struct SSummary
    {
        int groups = 0;
        int users = 0;
        int keywords = 0;
        int containers = 0;
        std::uint64_t files = 0;
        std::uint64_t journalEntries = 0;
        int addonTemplates = 0;
        int addons = 0;
        int vrStudioSetups = 0;
    };

    // The second demo shares the users, the shared fonts and one project by name with the first,
    // in part with the same content, and has projects of its own: a copy between the two meets
    // both new and taken names.
    enum class EVariant
    {
        first,
        second,
    };

    // The password a demo user gets, by user name.
    using PasswordFor = std::function<std::string(const std::string& user)>;

    // The mark a demo server carries in its folder: filling from before the server is renamed
    // into place, complete once Fill has finished. A server without one is no demo.
    enum class EMark
    {
        none,
        filling,
        complete,
    };
    static constexpr std::string_view kMarkFile = "demo";
    // Replaces the mark as a whole; false when it cannot be written.
    static bool WriteMark(const std::filesystem::path& serverFolder, EMark mark);
    static EMark ReadMark(const std::filesystem::path& serverFolder);

    // The login names of the demo users, in the order Fill adds them.
    static std::vector<std::string> UserNames();

    // session: logged in as the Administrator. Every demo user gets usersPassword (or what
    // passwordFor gives for the user). On failure step names what could not be made; what was
    // made before stays.
    static bool Fill(engine::IServerEngine& engine, engine::SessionId session, const std::string& usersPassword,
                     SSummary& summary, std::string& step, CVDBConstants::DBERROR& error,
                     EVariant variant = EVariant::first);
    static bool Fill(engine::IServerEngine& engine, engine::SessionId session, const PasswordFor& passwordFor,
                     SSummary& summary, std::string& step, CVDBConstants::DBERROR& error,
                     EVariant variant = EVariant::first);
};

} // namespace kez::qzserver
