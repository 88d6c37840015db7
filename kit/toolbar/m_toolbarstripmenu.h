#pragma once

#include <QPointer>
#include <QString>

class u_cst_toolbarstrip;

/// One entry of the overflow chevron's pop-up menu: the label of an item that
/// did not fit, "-" for a line. Choosing it raises the strip's
/// `ue_buttonclicked` with the label, as a click on the item itself does. A
/// disabled item's entry is shown greyed out and cannot be chosen.
struct m_toolbarstripmenu {
    QString text = QStringLiteral("m_toolbarstripmenu");
    bool enabled = true;
    QPointer<u_cst_toolbarstrip> iuo_parent;

    bool isLine() const { return text == QLatin1String("-"); }
    /// Raises the strip's click with this entry's text; a disabled entry does nothing.
    void clicked() const;
};
