#include "ServerTool.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    kez::qzserver::ServerTool tool(std::cin, STDIN_FILENO, std::cout, std::cerr);
    const int exitCode = tool.Run(arguments);
    std::cout.flush();
    return exitCode;
}
