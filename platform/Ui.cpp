#include "Ui.h"

#include "QtUi.h"

namespace {
Ui* installed = nullptr;
} // namespace

const QString& Ui::programTitle()
{
    static const QString title = QStringLiteral("Brelkorn");
    return title;
}

Ui& Ui::current()
{
    static QtUi real;
    return installed ? *installed : real;
}

void Ui::install(Ui* ui)
{
    installed = ui;
}
