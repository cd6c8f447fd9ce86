#pragma once

// What the console and the renderer agree on beyond the command texts: the application name
// that a renderer's save writes into an object's version tag, and the columns of the re-save
// rows that carry the versions before and after the save.

namespace kez::renderer {

// Exactly this name (case and length) marks a version tag written by the renderer.
constexpr char kApplicationName[] = "kez";
constexpr wchar_t kApplicationNameW[] = L"kez";

// AD<DBVERSION> columns of the re-save rows (CRowFiles).
constexpr unsigned int kColVersionBeforeSave = 30;
constexpr unsigned int kColVersionAfterSave = 31;

// The renderer's command port when none is set.
constexpr unsigned short kDefaultPort = 6100;

} // namespace kez::renderer
