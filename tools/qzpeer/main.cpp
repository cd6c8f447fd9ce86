// Stand-ins for programs of other makers that the console drives, for tests and trials.

#include "ImportEngineServer.h"
#include "RendererServer.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // With argc 0 the range starts at argv itself and is empty; argv + 1 would start past its end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::cout << "usage: qzpeer renderer [options]        (qzpeer renderer --help)\n"
                     "       qzpeer import-engine [options]   (qzpeer import-engine --help)\n";
        // The usage text is the same for both cases, but a missing subcommand counts as an error
        // with exit code 2, while a request for help gives 0.
        return arguments.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "renderer")
        return kez::qzpeer::RunRenderer(rest, std::cout, std::cerr);
    if (arguments[0] == "import-engine")
        return kez::qzpeer::RunImportEngine(rest, std::cout, std::cerr);
    std::cerr << "qzpeer: unknown subcommand " << arguments[0] << '\n';
    return 2;
}
