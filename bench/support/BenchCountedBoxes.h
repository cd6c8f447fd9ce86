#pragma once

#include "base/platform/win/MessageBox.h"
#include "base/utilities/TextConversion.h"

#include <atomic>
#include <cstdio>

namespace kez::bench {

// Answers every message box with its default button and counts it: no box may come up.
class CCountedBoxes : public kez::win::IMessageBoxPresenter
{
public:
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        ++m_count;
        std::fprintf(stderr, "a message box came up: %s\n", kez::utils::WideToUtf8(request.text).c_str());
        return kez::win::DefaultMessageBoxAnswer(request.type);
    }
    int Count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
};

} // namespace kez::bench
