#pragma once

#include <string>
#include <vector>

// What the command line asks of the first login: options "-X<value>" (or "/X", "\X"),
// the letter case-blind.
struct SCommandLineParameters
{
    int nWaitSeconds = 0;              // W: seconds the login dialog waits before it starts
    int nNamingServicePort = -1;       // P: -1 for none
    std::wstring strNamingServiceHost; // H
    std::wstring strServerName;        // S
    std::wstring strUserName;          // U
    bool bUnattended = false;          // D: unattended start

    // The longest wait -W may ask for.
    static constexpr int kMaxWaitSeconds = 3600;
};

namespace kez::shell {

// Fills the record from the arguments (the first is the program and is skipped). An
// argument shorter than two characters, not led by '-', '/' or '\', or of an unknown letter
// is ignored; every option but D needs a value; a later option overwrites an earlier one.
// Numbers are read as leading decimal digits (0 when there are none) and saturate instead of
// overflowing: a port outside 0..65535 is refused (the field keeps its value) and a wait is
// cut to kMaxWaitSeconds.
void ParseCommandLineArguments(const std::vector<std::wstring>& arguments, SCommandLineParameters& parameters);

// The process's own command line, split by the platform's rules.
void ParseCommandLine(SCommandLineParameters& parameters);

} // namespace kez::shell
