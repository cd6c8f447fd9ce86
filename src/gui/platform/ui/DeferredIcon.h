#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

#include <functional>

namespace kez::ui {

// An icon built at its first use: make runs once, when the icon is first painted, asked
// for a pixmap or changed. Until then it answers for its sizes as an icon holding pictures
// of those sizes (in the normal mode, off) would, so laying it out draws nothing.
QIcon DeferredIcon(QList<QSize> sizes, std::function<QIcon()> make);

} // namespace kez::ui
