/*
 * Forwards a chosen overflow-menu entry's label to its strip's click signal.
 */
#include "kit/toolbar/m_toolbarstripmenu.h"

#include "kit/toolbar/u_cst_toolbarstrip.h"

void m_toolbarstripmenu::clicked() const {
    // A deleted strip leaves the QPointer null, so nothing is emitted.
    if (enabled && iuo_parent)
        emit iuo_parent->ue_buttonclicked(text);
}
