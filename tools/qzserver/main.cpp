#include "KezVersion.h"
#include "ServerTool.h"
#include "base/platform/kezdbi/VFileVersion.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

KEZ_EMBED_VERSION_INFO(qzserverVersionInfo, KEZ_VERSION_INFO_ENTRIES);

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    kez::qzserver::ServerTool tool(std::cin, STDIN_FILENO, std::cout, std::cerr);
    const int exitCode = tool.Run(arguments);
    std::cout.flush();
    return exitCode;
}
