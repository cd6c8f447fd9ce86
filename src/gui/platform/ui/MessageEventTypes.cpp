#include "gui/platform/ui/MessageEventTypes.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kez::ui {

namespace {

struct TypeTable
{
    std::mutex mutex;
    std::unordered_map<UINT, QEvent::Type> byMessage;
    std::unordered_set<int> messageTypes;
};

TypeTable& Table()
{
    // Never destroyed: workers may post while statics are torn down.
    static auto* table = new TypeTable;
    return *table;
}

QEvent::Type Register()
{
    return static_cast<QEvent::Type>(QEvent::registerEventType());
}

} // namespace

QEvent::Type MessageEventTypes::ForMessage(UINT message)
{
    TypeTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.byMessage.find(message);
    if (it != table.byMessage.end())
        return it->second;
    const QEvent::Type type = Register();
    table.byMessage.emplace(message, type);
    table.messageTypes.insert(type);
    return type;
}

QEvent::Type MessageEventTypes::SendNotify()
{
    static const QEvent::Type type = [] {
        const QEvent::Type registered = Register();
        std::lock_guard lock(Table().mutex);
        Table().messageTypes.insert(registered);
        return registered;
    }();
    return type;
}

QEvent::Type MessageEventTypes::Call()
{
    static const QEvent::Type type = Register();
    return type;
}

bool MessageEventTypes::IsMessage(QEvent::Type type)
{
    TypeTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.messageTypes.count(type) != 0;
}

std::vector<QEvent::Type> MessageEventTypes::PostedTypes()
{
    TypeTable& table = Table();
    std::lock_guard lock(table.mutex);
    std::vector<QEvent::Type> types;
    types.reserve(table.byMessage.size());
    for (const auto& entry : table.byMessage)
        types.push_back(entry.second);
    return types;
}

} // namespace kez::ui
