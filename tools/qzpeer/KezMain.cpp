// The stand-in renderer under the executable name the console looks for. The console starts it
// with "-n -C", which mean nothing here, and the trust of its server's naming service; every
// argument but "-n" and "-C" is the renderer's.

#include "RendererServer.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != "-n" && argument != "-C")
            arguments.push_back(argument);
    }
    return kez::qzpeer::RunRenderer(arguments, std::cout, std::cerr);
}
