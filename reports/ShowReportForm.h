#pragma once

#include <QPointer>

// Shows a report window that prepares its report for one configuration (its public ConfID), modeless.
// A window already loaded for the same configuration is only brought forward; one loaded for another
// configuration is rebuilt, since raising it would show the old report under the new choice.
// `create` makes a new, not yet shown window. ConfID -1 keeps whatever the window has.
template <class Form, class Create> Form* ShowReportForm(QPointer<Form>& form, int ConfID, Create create)
{
    if (form && ConfID > -1 && form->ConfID != ConfID)
        delete form.data();
    if (!form) {
        form = create();
        if (ConfID > -1)
            form->ConfID = ConfID;
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form.data();
}
