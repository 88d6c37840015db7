#pragma once

#include "platform/dw/datastore.h"

#include <functional>
#include <memory>
#include <vector>

namespace dw {

/// Watches the drop-down children of a store's columns for a view: when a
/// child's rows change, the names its column shows (LookupDisplay) may change,
/// and `changed(column)` (column from 1) tells the view to show them again.
/// A child is watched once it exists; a new definition of the store drops its
/// children, and forget() must then be called before the next watch().
class PickListWatch {
public:
    PickListWatch(DataStore& store, std::function<void(int column)> changed);
    ~PickListWatch();
    PickListWatch(const PickListWatch&) = delete;
    PickListWatch& operator=(const PickListWatch&) = delete;

    /// Watches the child of the drop-down column `column` (from 1) when the
    /// store holds one; nothing otherwise.
    void watch(int column);
    /// Stops watching every child that is still alive.
    void forget();

private:
    struct Watch final : DataStoreObserver {
        PickListWatch* owner = nullptr;
        int column = 0;
        QString name;
        DataStore* child = nullptr;
        void rowsReset() override { owner->m_changed(column); }
        void rowInserted(long) override { owner->m_changed(column); }
        void rowDeleted(long) override { owner->m_changed(column); }
        void itemChanged(long, int) override { owner->m_changed(column); }
        void definitionChanged() override { owner->m_changed(column); }
    };

    DataStore& m_store;
    std::function<void(int)> m_changed;
    std::vector<std::unique_ptr<Watch>> m_watches; ///< by column - 1
};

} // namespace dw
