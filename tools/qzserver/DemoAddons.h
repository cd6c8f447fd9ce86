#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <string>
#include <vector>

namespace kez::qzserver {

// The add-on templates of a demo server, in two groups and one without a group, and their
// values on the shots' last compositing versions and on the dailies and edits.
class DemoAddons
{
public:
    // A file that gets add-ons, with what its values are made of.
    struct SShot
    {
        CUUID file;
        std::string project;
        int shot = 0;
        int version = 0;
    };
    struct SClip
    {
        CUUID file;
        std::string project;
        std::string name;
    };
    struct SSummary
    {
        int templates = 0;
        int addons = 0;
    };

    // session: logged in as the Administrator. On failure step names what could not be made.
    static bool Fill(engine::IServerEngine& engine, engine::SessionId session, const std::vector<SShot>& shots,
                     const std::vector<SClip>& clips, SSummary& summary, std::string& step,
                     CVDBConstants::DBERROR& error);
};

} // namespace kez::qzserver
