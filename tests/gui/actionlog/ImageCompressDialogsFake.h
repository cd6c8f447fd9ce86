#pragma once

// Plays the image compression dialog: keeps what the worker hands over until the case ends it,
// after shaping the prepared rows as the dialog's walk would.

#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/PreparationDialogsFakeBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kez::actionlog::test {

class CImageCompressDialogsFake : public CPreparationDialogsFakeBase
{
public:
    struct SOpened
    {
        CWnd* parent = nullptr;
        UINT message = 0;
        std::wstring name;
        std::vector<CRowFiles*>* prepared = nullptr;
        bool suppressRecursion = false;
    };

    bool CreateImageCompress(CWnd* parent, const UINT* message, const std::wstring& name,
                             std::vector<CRowFiles*>* prepared, bool suppressRecursion) override
    {
        ++count;
        opened = SOpened{parent, message ? *message : 0, name, prepared, suppressRecursion};
        if (!makes)
            opened.reset();
        return makes;
    }

    // Ends the dialog: shape (when set) changes the rows first, as the walk does.
    void Finish(bool goOn = true, const std::function<void(std::vector<CRowFiles*>&)>& shape = {})
    {
        ASSERT_TRUE(opened.has_value());
        if (goOn && shape)
            shape(*opened->prepared);
        PostFinished(opened->parent, opened->message, goOn);
        opened.reset();
    }

    bool makes = true;
    std::optional<SOpened> opened;
    int count = 0;
};

} // namespace kez::actionlog::test
