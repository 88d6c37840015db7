#pragma once

#include "platform/dw/definition.h"

#include <QString>
#include <QStringList>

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

/// Writes a note into the strip's text object `object` in the longest of its
/// `forms` (the whole note first, shorter ones after it) that fits the object's
/// width in the font it is shown in, the shortest when none does, and puts the
/// whole note in the object's tip, so a narrow panel still says something
/// readable and the rest is a hover away.
void setFittedText(dw::DataWindow& strip, const QString& object, const QStringList& forms);

/// Empties the tip of the strip's text object `object`.
void clearTip(dw::DataWindow& strip, const QString& object);

} // namespace mainwin
