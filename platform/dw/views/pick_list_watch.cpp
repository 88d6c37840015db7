/*
 * Keeps at most one observer per drop-down column. Each observer is registered with the store's
 * child for that column and calls the view back with the column number when the child's rows,
 * items or definition change. The child is looked up again by column name before each removal.
 */
#include "platform/dw/views/pick_list_watch.h"

#include <utility>

namespace dw {

PickListWatch::PickListWatch(DataStore& store, std::function<void(int column)> changed)
    : m_store(store), m_changed(std::move(changed)) {}

PickListWatch::~PickListWatch() {
    forget();
}

// Columns out of range, columns that are not drop-downs, and columns without a child yet are
// ignored.
void PickListWatch::watch(int column) {
    if (column < 1 || column > m_store.columnCount())
        return;
    const Column& c = m_store.definition().columns[column - 1];
    if (c.edit.kind != EditKind::DropDownDW)
        return;
    DataStore* child = m_store.existingChild(c.name);
    if (!child)
        return;
    // The vector grows on demand to the column number and is indexed by column - 1.
    if (m_watches.size() < static_cast<size_t>(column))
        m_watches.resize(static_cast<size_t>(column));
    auto& w = m_watches[static_cast<size_t>(column - 1)];
    if (!w)
        w = std::make_unique<Watch>();
    // Watching the same child again does nothing. A different child replaces the old registration,
    // which is removed only if the store still holds the old child.
    if (w->child == child)
        return;
    if (w->child && m_store.existingChild(w->name) == w->child)
        w->child->removeObserver(w.get());
    w->owner = this;
    w->column = column;
    w->name = c.name;
    w->child = child;
    child->addObserver(w.get());
}

void PickListWatch::forget() {
    for (const auto& w : m_watches) {
        // A new definition drops the store's children: only a child the store
        // still holds is alive to be told.
        if (w && w->child && m_store.existingChild(w->name) == w->child)
            w->child->removeObserver(w.get());
    }
    m_watches.clear();
}

} // namespace dw
