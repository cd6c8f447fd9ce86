#pragma once

#include "gui/platform/ui/MessageMap.h"

// A message map written inside a class template's body, where the ordinary map's
// out-of-class definitions cannot name the template. theClass and baseClass are single
// names (aliases inside the class when the types hold commas). It ends in the private
// section, as DECLARE_MESSAGE_MAP does.
#define KEZ_BEGIN_TEMPLATE_MESSAGE_MAP(theClass, baseClass)                                                            \
protected:                                                                                                             \
    const AFX_MSGMAP* GetMessageMap() const override                                                                   \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    static const AFX_MSGMAP* GetThisMessageMap()                                                                       \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define KEZ_END_TEMPLATE_MESSAGE_MAP()                                                                                 \
    END_MESSAGE_MAP()                                                                                                  \
                                                                                                                       \
private:
