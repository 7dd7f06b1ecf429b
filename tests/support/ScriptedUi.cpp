#include "ScriptedUi.h"

#include <stdexcept>

int ScriptedUi::msgBox(const QString& text, int flags, const QString& title)
{
    m_boxes << Box{text, flags, title};
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return (flags & 0x0F) == YesNo ? No : Ok;
}

void ScriptedUi::clear()
{
    m_answers.clear();
    m_boxes.clear();
    m_beeps = 0;
}

ScriptedUi& ScriptedUi::instance()
{
    auto* ui = dynamic_cast<ScriptedUi*>(&Ui::current());
    if (!ui)
        throw std::logic_error("no scripted Ui installed");
    return *ui;
}
