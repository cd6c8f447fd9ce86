#pragma once

// `qzserver sample-2x <folder>`: a small 2.x data folder to try the 2.x import with.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace kez::qzserver {

// One file of the sample: its path below the data folder without ".vorn", its kind number
// (the 2.x kind table's) and the objects it refers to ("folder*path").
struct SSample2xFile
{
    const char* path;
    std::uint8_t kind;
    std::vector<std::string> references;
};

// Images, materials, fonts, geometries of the materials and a scene of the geometries, a font
// and an image: every kind the import knows, three levels deep.
const std::vector<SSample2xFile>& Sample2xFiles();

// The bytes of a 2.x object file of that kind (uncompressed, little-endian, the current header)
// naming the references, with `padding` bytes of data so that the sizes differ.
std::string Sample2xObject(std::uint8_t kind, const std::vector<std::string>& references, std::size_t padding);

// Writes the sample into folder, which must be missing or an empty folder; never follows a
// link and never replaces a file. The files written, relative to folder, in order; false with
// problem when something could not be written (what was written stays).
bool WriteSample2x(const std::filesystem::path& folder, std::vector<std::string>& written, std::string& problem);

// The command: its words after "sample-2x"; prints one line per file written and the data
// folder's full path last. The exit code.
int RunSample2x(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

} // namespace kez::qzserver
