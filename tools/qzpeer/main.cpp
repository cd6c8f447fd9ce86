// Stand-ins for programs of other makers that the console drives, for tests and trials.

#include "RendererServer.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::cout << "usage: qzpeer renderer [options]   (qzpeer renderer --help)\n";
        return arguments.empty() ? 2 : 0;
    }
    if (arguments[0] == "renderer")
        return kez::qzpeer::RunRenderer({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    std::cerr << "qzpeer: unknown subcommand " << arguments[0] << '\n';
    return 2;
}
