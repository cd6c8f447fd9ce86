#pragma once

// Plays the copy preparation dialogs: records what the worker hands over, lets the case change
// the prepared rows and options as the analysis would, then reports back to the window (at
// once, or when the case calls Finish).

#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/PreparationDialogsFakeBase.h"
#include "gui/actionlog/ServerCopyOptions.h"

#include <functional>
#include <optional>
#include <vector>

namespace kez::actionlog::test {

class CServerCopyDialogsFake : public CPreparationDialogsFakeBase
{
public:
    struct SOpened
    {
        bool severalServers = false;
        CWnd* parent = nullptr;
        UINT message = 0;
        std::vector<CRowFiles*>* prepared = nullptr;
        std::uint16_t sourceServerId = 0;
        SServerCopyOptions* options = nullptr;
        std::optional<CUUID> targetFolder;
    };

    bool CreatePrepareServerCopy(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                 const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                 const CUUID* targetFolder) override
    {
        return Opened({false, parent, message ? *message : 0, prepared,
                       sourceServerId ? *sourceServerId : std::uint16_t{0}, options,
                       targetFolder ? std::optional<CUUID>(*targetFolder) : std::nullopt});
    }
    bool CreatePrepareMultiServerCopy(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                      const std::uint16_t* sourceServerId, SServerCopyOptions* options) override
    {
        return Opened({true,
                       parent,
                       message ? *message : 0,
                       prepared,
                       sourceServerId ? *sourceServerId : std::uint16_t{0},
                       options,
                       {}});
    }

    // The analysis: changes the rows and options, then go on (or cancel).
    void Finish(bool goOn = true)
    {
        if (!opened)
            return;
        if (goOn && analyse)
            analyse(*opened->prepared, *opened->options);
        PostFinished(opened->parent, opened->message, goOn);
        last = opened;
        opened.reset();
    }

    bool makes = true;
    bool finishAtOnce = true;
    std::function<void(std::vector<CRowFiles*>&, SServerCopyOptions&)> analyse;
    std::optional<SOpened> opened;
    std::optional<SOpened> last;
    int count = 0;

private:
    bool Opened(const SOpened& what)
    {
        ++count;
        if (!makes)
            return false;
        opened = what;
        last = what;
        if (finishAtOnce)
            Finish();
        return true;
    }
};

} // namespace kez::actionlog::test
