/*
 * Gives the login dialog one replaceable entry point for finding naming services and their
 * servers. The default object calls the client library and moves the slow network calls off the UI
 * thread; an installed object takes its place until null is set.
 */
#include "gui/login/NamingServiceSearch.h"

#include "base/platform/kezdbi/KezDbTerminalCommands.h"
#include "base/platform/kezdbi/VDBNameServer.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "gui/platform/ui/UiThread.h"

#include <atomic>

namespace kez::login {

namespace {

// The counts the console passes to the broadcast search.
constexpr unsigned kBroadcastCount = 1000;

class CLibrarySearch : public INamingServiceSearch
{
public:
    kezsd::SResult SearchByServiceLocation(std::vector<std::string>& names) override
    {
        return CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false);
    }
    // The broadcast waits its whole time-out for answers, and the server query may wait for a
    // naming service on the network: the dialog keeps painting meanwhile.
    int SearchByBroadcast(std::vector<std::string>& names, std::uint16_t udpPort, unsigned timeoutMs) override
    {
        int result = 0;
        // The lambda writes to locals and caller arguments by reference, which works because the
        // call comes back after the work is done; result is read straight after it.
        kez::ui::RunAwayFromUiThread([&] {
            result = CVDBNamingServicesUtility::GetNamingServices(names, udpPort, timeoutMs, false,
                                                                  CKezDbTerminalCommands::eCommandFromManager,
                                                                  kBroadcastCount, kBroadcastCount, kBroadcastCount);
        });
        return result;
    }
    std::vector<CVDBServer> ListServers(const std::string& namingService, std::uint16_t port,
                                        std::string& failure) override
    {
        CVDBNameServer query(namingService, port, false);
        std::vector<CVDBServer> servers;
        bool answered = false;
        kez::ui::RunAwayFromUiThread([&] { answered = query.Query(); });
        // A failed query returns an empty list with the reason in failure. On success failure is
        // not touched, so the caller should pass it in empty.
        if (!answered) {
            failure = query.GetLastError().GetText();
            return servers;
        }
        // The query gives no count here: the index runs from 0 until the operator answers null.
        // Each server is copied, since the query object ends with this method.
        for (int i = 0;; ++i) {
            const CVDBServer* server = query[i];
            if (!server)
                break;
            servers.push_back(*server);
        }
        return servers;
    }
};

CLibrarySearch g_library;
std::atomic<INamingServiceSearch*> g_installed{nullptr};

} // namespace

INamingServiceSearch& GetNamingServiceSearch()
{
    // A single load keeps the test and the dereference on the same pointer.
    INamingServiceSearch* installed = g_installed.load();
    return installed ? *installed : g_library;
}

INamingServiceSearch* SetNamingServiceSearch(INamingServiceSearch* search)
{
    return g_installed.exchange(search);
}

} // namespace kez::login
