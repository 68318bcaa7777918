#include "app/dialogcount.h"

// One box open from its making to its end.
class CountedMessageBoxes::Open {
public:
    explicit Open(const Counter& counter) : m_closed(counter.closed)
    {
        if (counter.opened)
            counter.opened();
    }
    ~Open()
    {
        if (m_closed)
            m_closed();
    }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

private:
    // A copy: the counter may be set anew while the box waits.
    std::function<void()> m_closed;
};

MessageBoxHost::Answer CountedMessageBoxes::Show(Type type, const QString& text, Buttons buttons)
{
    const Open open(m_counter);
    return m_shown.Show(type, text, buttons);
}

MessageBoxHost::Answer CountedMessageBoxes::ShowCaptioned(Type type, const QString& caption, const QString& text,
                                                          Buttons buttons)
{
    const Open open(m_counter);
    return m_shown.ShowCaptioned(type, caption, text, buttons);
}
