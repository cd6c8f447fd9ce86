/*
 * Installs a presenter that answers message boxes from a queue and records them. The test's calls
 * work directly on that presenter's queue, default answer and records, under its mutex, since
 * boxes may come from other threads meanwhile. Nested responders must end in reverse order, as
 * each puts back the presenter it replaced.
 */
#include "support/MessageBoxResponder.h"

namespace kez::test {

class MessageBoxResponder::Presenter : public win::IMessageBoxPresenter
{
public:
    explicit Presenter(int defaultAnswer) : m_defaultAnswer(defaultAnswer) {}

    int Present(const win::MessageBoxRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        int answer = m_defaultAnswer;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        // Checked after the queue, so a queued 0 also means the box's own default button. With
        // IDNO queued and a default answer of 0, the first box gets IDNO and the second its
        // default button.
        if (answer == 0)
            answer = win::DefaultMessageBoxAnswer(request.type);
        // Recorded before the answer is returned, so code that runs after a box finds it in
        // Boxes().
        m_boxes.push_back({request.owner, request.text, request.caption, request.type, request.helpContext,
                           request.checkBoxText, request.buttonTexts, answer});
        return answer;
    }

    mutable std::mutex m_mutex;
    int m_defaultAnswer;
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
};

MessageBoxResponder::MessageBoxResponder(int defaultAnswer)
    : m_presenter(std::make_shared<Presenter>(defaultAnswer)), m_previous(win::SetMessageBoxPresenter(m_presenter))
{
}

MessageBoxResponder::~MessageBoxResponder()
{
    win::SetMessageBoxPresenter(m_previous);
}

void MessageBoxResponder::QueueAnswer(int answer)
{
    std::lock_guard lock(m_presenter->m_mutex);
    m_presenter->m_answers.push_back(answer);
}

void MessageBoxResponder::QueueAnswers(std::initializer_list<int> answers)
{
    std::lock_guard lock(m_presenter->m_mutex);
    // One lock for the whole list keeps its answers together in the queue.
    m_presenter->m_answers.insert(m_presenter->m_answers.end(), answers);
}

void MessageBoxResponder::SetDefaultAnswer(int answer)
{
    std::lock_guard lock(m_presenter->m_mutex);
    m_presenter->m_defaultAnswer = answer;
}

std::vector<MessageBoxResponder::Box> MessageBoxResponder::Boxes() const
{
    std::lock_guard lock(m_presenter->m_mutex);
    return m_presenter->m_boxes;
}

std::size_t MessageBoxResponder::Count() const
{
    std::lock_guard lock(m_presenter->m_mutex);
    return m_presenter->m_boxes.size();
}

MessageBoxResponder::Box MessageBoxResponder::Last() const
{
    std::lock_guard lock(m_presenter->m_mutex);
    return m_presenter->m_boxes.empty() ? Box{} : m_presenter->m_boxes.back();
}

// Drops unused answers along with the records; the default answer stays.
void MessageBoxResponder::Clear()
{
    std::lock_guard lock(m_presenter->m_mutex);
    m_presenter->m_boxes.clear();
    m_presenter->m_answers.clear();
}

} // namespace kez::test
