#pragma once

// Message maps: a static table of handlers per class, chained to the base class's table.
// A handler is reached through a thunk generated per entry, so each entry keeps its
// member's exact signature.

#include "platform/ui/WindowDefs.h"

class CCmdTarget;
class CCmdUI;

namespace kez::ui {

enum class EMapEntryKind
{
    End,
    // A window message by number.
    Message,
    // A registered message; the id is read from its variable when dispatching, since
    // registration may happen after the table was built.
    Registered,
    // WM_COMMAND from a menu, accelerator or control, by notification code and id range.
    Command,
    // The update-UI request of a command, by id range.
    UpdateCommandUI,
};

// wParam and lParam as the message carries them; for commands wParam is the id and for
// update-UI requests lParam the CCmdUI.
using MapThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

namespace map {

template <class T, auto Fn> LRESULT Message(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(w, l);
}
template <class T, auto Fn> LRESULT Void(CCmdTarget* t, WPARAM, LPARAM)
{
    (static_cast<T*>(t)->*Fn)();
    return 0;
}
template <class T, auto Fn> LRESULT WithId(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(w));
    return 0;
}
template <class T, auto Fn> LRESULT UpdateUI(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<CCmdUI*>(l));
    return 0;
}
template <class T, auto Fn> LRESULT ThreadMessage(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(w, l);
    return 0;
}
template <class T, auto Fn> LRESULT Timer(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT_PTR>(w));
    return 0;
}
template <class T, auto Fn> LRESULT Create(CCmdTarget* t, WPARAM, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(reinterpret_cast<LPCREATESTRUCT>(l));
}

} // namespace map
} // namespace kez::ui

struct AFX_MSGMAP_ENTRY
{
    kez::ui::EMapEntryKind kind;
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegisteredId;
    kez::ui::MapThunk thunk;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg found when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    virtual const AFX_MSGMAP* GetMessageMap() const;                                                                   \
                                                                                                                       \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        kez::ui::EMapEntryKind::End, 0, 0, 0, 0, nullptr, nullptr                                                      \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};                       \
    return &messageMap;                                                                                                \
    }

// memberFxn is a pointer to member, &CClass::OnSomething.
#define KEZ_MAP_THUNK(kind, signature, memberFxn) kez::ui::map::kind<ThisClass, static_cast<signature>(memberFxn)>

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Message, LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
// void memberFxn()
#define ON_MESSAGE_VOID(message, memberFxn)                                                                            \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// LRESULT memberFxn(WPARAM, LPARAM); messageVariable is the UINT that holds the id.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                                                              \
    {kez::ui::EMapEntryKind::Registered,                                                                               \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     &(messageVariable),                                                                                               \
     KEZ_MAP_THUNK(Message, LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
// void memberFxn()
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_COMMAND),                                                                                    \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// void memberFxn(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_COMMAND),                                                                                    \
     (id),                                                                                                             \
     (idLast),                                                                                                         \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(WithId, void(ThisClass::*)(UINT), memberFxn)},
// void memberFxn(); a control's notification by its code and the control's id.
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(code),                                                                                          \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// void memberFxn(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {kez::ui::EMapEntryKind::UpdateCommandUI,                                                                          \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(UpdateUI, void(ThisClass::*)(CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                              \
    {kez::ui::EMapEntryKind::UpdateCommandUI,                                                                          \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     (id),                                                                                                             \
     (idLast),                                                                                                         \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(UpdateUI, void(ThisClass::*)(CCmdUI*), memberFxn)},
// void OnTimer(UINT_PTR)
#define ON_WM_TIMER()                                                                                                  \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_TIMER,                                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Timer, void(ThisClass::*)(UINT_PTR), &ThisClass::OnTimer)},
// int OnCreate(LPCREATESTRUCT); -1 fails the creation.
#define ON_WM_CREATE()                                                                                                 \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_CREATE,                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Create, int(ThisClass::*)(LPCREATESTRUCT), &ThisClass::OnCreate)},
#define ON_WM_DESTROY()                                                                                                \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_DESTROY,                                                                                                       \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), &ThisClass::OnDestroy)},
#define ON_WM_CLOSE()                                                                                                  \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_CLOSE,                                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), &ThisClass::OnClose)},
// Thread message maps: void memberFxn(WPARAM, LPARAM)
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                          \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(ThreadMessage, void(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_THREAD_MESSAGE(messageVariable, memberFxn)                                                       \
    {kez::ui::EMapEntryKind::Registered,                                                                               \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     &(messageVariable),                                                                                               \
     KEZ_MAP_THUNK(ThreadMessage, void(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
