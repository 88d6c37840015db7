#pragma once

#include "platform/dw/definition.h"

#include <QString>

namespace dw {
class DataWindow;
}

/// The main window's DataWindow objects that hold no database rows: the status
/// strip `d_status_bar` (three framed texts and the framed date), the hidden
/// button panel `d_button` and the module list `d_view_module`, and the status
/// strip's text function.
namespace mainwin {

const dw::DataWindowDefinition& d_status_bar();
const dw::DataWindowDefinition& d_button();
const dw::DataWindowDefinition& d_view_module();

/// Adds the three objects to the definition registry. Safe to call more than once.
void registerMainDefinitions();

/// Appends one row to the strip and writes the three texts (a null text as
/// empty) into st_1, st_2 and st_3. Always 1.
int wf_setmicrohelp(dw::DataWindow& strip, const QString& ps_mess1, const QString& ps_mess2,
                    const QString& ps_mess3);

/// Sets the `Text` of a text object of a DataWindow, quoting it for Modify.
void setObjectText(dw::DataWindow& control, const QString& object, const QString& text);

} // namespace mainwin
