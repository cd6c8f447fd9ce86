// The stand-in import engine under the executable name the console looks for, started as
// "-C -D -n -p<port>".

#include "ImportEngineServer.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kez::qzpeer::RunImportEngine(arguments, std::cout, std::cerr);
}
