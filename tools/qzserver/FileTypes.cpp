/*
 * Maps a file name to its object type number by looking up the lowered last extension in one
 * constant table; zero means the name matches no row.
 */
#include "FileTypes.h"

#include <algorithm>

namespace kez::qzserver {

const std::vector<FileTypes::SType>& FileTypes::All()
{
    // Built on the first call and kept until the program ends, so the reference stays valid.
    // Extensions must be lower case, since only the looked-up name is lowered.
    static const std::vector<SType> types = {
        {47, "MATERIAL", {".mtl", ".mat"}},
        {48, "SCENE", {".scn", ".scene", ".usd", ".usda"}},
        {49, "IMAGE", {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".exr", ".tga", ".bmp", ".psd"}},
        {50, "GEOM", {".obj", ".fbx", ".geo", ".abc", ".ply", ".stl"}},
        {51, "FONT", {".ttf", ".otf"}},
        {148, "BASE_FONT", {".pfb", ".fon"}},
        {167, "SHARED_MEMORY_MAP", {".shm"}},
        {195, "AUDIO_CLIP", {".wav", ".aif", ".aiff", ".mp3", ".flac", ".ogg"}},
        {212, "MATERIAL_ADVANCED", {".amat"}},
        {248, "VIDEO_CLIP", {".mov", ".mp4", ".mxf", ".avi", ".mkv"}},
        {256, "SUBSTANCE", {".sbs", ".sbsar"}},
        {274, "MATERIAL_DEFINITION", {".mdl"}},
        {314, "FUSION_SHADER", {".fsh", ".glsl"}},
    };
    return types;
}

std::uint16_t FileTypes::ForFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // "shot.v2.PNG" is looked up as ".png"; "README" and the hidden name ".png" have no extension
    // here and give 0.
    if (dot == std::string_view::npos || dot == 0)
        return 0;
    std::string extension(fileName.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const SType& type : All()) {
        if (std::find(type.extensions.begin(), type.extensions.end(), extension) != type.extensions.end())
            return type.id;
    }
    return 0;
}

} // namespace kez::qzserver
