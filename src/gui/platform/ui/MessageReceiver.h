#pragma once

#include <QObject>

#include <memory>

namespace kez::ui {

class QtWindowTarget;

// The Qt object that receives a window's (or a thread's) messages and the calls run on
// its thread. Lives on the owning thread; knows its target only weakly, so messages that
// arrive after the target is gone are discarded by their events.
class MessageReceiver : public QObject
{
    Q_OBJECT

public:
    explicit MessageReceiver(std::weak_ptr<QtWindowTarget> target = {});

    bool event(QEvent* event) override;

private:
    std::weak_ptr<QtWindowTarget> m_target;
};

} // namespace kez::ui
