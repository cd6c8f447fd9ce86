#pragma once

// What the stand-in renderer reports as its version ("1 MAIN VERSION") and writes into the
// version tag of every object it saves, under the application name kez::renderer::kApplicationName.

namespace kez::qzpeer {

constexpr char kRendererVersion[] = "4.2.0.17";

} // namespace kez::qzpeer
