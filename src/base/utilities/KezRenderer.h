#pragma once

// What the console and the renderer agree on beyond the command texts: the application name
// that a renderer's save writes into an object's version tag, the pool words, and the columns
// of the re-save rows that carry the versions before and after the save.

namespace kez::renderer {

// Exactly this name (case and length) marks a version tag written by the renderer.
constexpr char kApplicationName[] = "kez";
constexpr wchar_t kApplicationNameW[] = L"kez";

// AD<DBVERSION> columns of the re-save rows (CRowFiles).
constexpr unsigned int kColVersionBeforeSave = 30;
constexpr unsigned int kColVersionAfterSave = 31;

// The renderer's pool word of an object type id, as both sides name an object's kind in the
// location, SAVE and CLOSE commands; null for a type without one.
constexpr const char* PoolWordOfType(unsigned short typeId)
{
    switch (typeId) {
    case 47:
        return "MATERIAL";
    case 48:
        return "SCENE";
    case 49:
        return "IMAGE";
    case 50:
        return "GEOM";
    case 51:
        return "FONT";
    case 148:
        return "BASE_FONT";
    case 167:
        return "SHARED_MEMORY_MAP";
    case 195:
        return "AUDIO_CLIP";
    case 212:
        return "MATERIAL_ADVANCED";
    case 248:
        return "VIDEO_CLIP";
    case 256:
        return "SUBSTANCE";
    case 274:
        return "MATERIAL_DEFINITION";
    case 314:
        return "FUSION_SHADER";
    default:
        return nullptr;
    }
}

// The renderer's command port when none is set.
constexpr unsigned short kDefaultPort = 6100;

} // namespace kez::renderer
