// Makes a new server and stops once it is complete in its staging folder, before it is put in
// place, so a test can kill the process at that point:
//
//   kez-create-stopper SERVER [PORT]
//
// The naming root comes from the environment (KEZ_NAMING_ROOT), the Administrator's password
// from the first input line. At the point the process writes "staged FOLDER" and waits for its
// input to end; it then ends with 3 without finishing the creation. "failed TEXT" and 1 when
// the creation fails before.

#include "base/platform/engine/core/ServerConnector.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: kez-create-stopper SERVER [PORT]\n";
        return 2;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    kez::engine::ServerConnector::SetCreationHook([](const std::filesystem::path& staging) {
        std::cout << "staged " << staging.string() << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        ::_exit(3);
    });
    kez::engine::ServerConnector::SCreateRequest request;
    request.serverName = argv[1];
    if (argc > 2)
        request.port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    std::getline(std::cin, request.administratorPassword);
    CVDBConstants::DBERROR error;
    if (!kez::engine::ServerConnector::CreateServer(request, error)) {
        std::cout << "failed " << error.GetText() << std::endl;
        return 1;
    }
    std::cout << "created" << std::endl;
    return 0;
}
