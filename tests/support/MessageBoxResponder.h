#pragma once

#include "base/platform/win/MessageBox.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kez::test {

// Answers every message box shown while it lives, from any thread, without a window:
// first from the queued answers, then with the default answer (0: the box's own default
// button). Records each box. Restores the presenter it replaced when destroyed.
class MessageBoxResponder
{
public:
    struct Box
    {
        HWND owner = nullptr;
        std::wstring text;
        std::wstring caption;
        UINT type = 0;
        DWORD helpContext = 0;
        std::wstring checkBoxText;
        std::map<int, std::wstring> buttonTexts;
        int answer = 0;
    };

    explicit MessageBoxResponder(int defaultAnswer = 0);
    ~MessageBoxResponder();
    MessageBoxResponder(const MessageBoxResponder&) = delete;
    MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

    void QueueAnswer(int answer);
    void QueueAnswers(std::initializer_list<int> answers);
    void SetDefaultAnswer(int answer);

    std::vector<Box> Boxes() const;
    std::size_t Count() const;
    // The last box; an empty record when none was shown.
    Box Last() const;
    void Clear();

private:
    class Presenter;

    std::shared_ptr<Presenter> m_presenter;
    std::shared_ptr<win::IMessageBoxPresenter> m_previous;
};

} // namespace kez::test
