// Update: the changed rows of a DataStore written back with bound statements.

#include "platform/dw/datastore_internal.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace dw {

using namespace detail;

// ---------------------------------------------------------------------------
// Update

int DataStore::Update(bool acceptText, bool resetFlags) {
    // The pending edit is accepted only when asked, and a result other than 1 stops Update before
    // any connection check or statement.
    if (acceptText && AcceptText() != 1)
        return fail(QStringLiteral("the pending entry was not accepted"));
    if (!m_trans || !m_trans->isConnected())
        return fail(QStringLiteral("no connected transaction object"));
    if (m_def.updateTable.isEmpty())
        return fail(QStringLiteral("%1 is not updatable").arg(m_def.name));

    // Indexes of the key columns, collected once. They are used by every DELETE and UPDATE; an
    // INSERT needs none.
    std::vector<int> keys;
    for (int i = 0; i < m_def.columns.size(); ++i) {
        if (m_def.columns[i].key)
            keys.push_back(i);
    }
    const QString table = quoteIdent(m_def.updateTable);
    // Appends the key condition to `sql` and the key values to `params`. The values are the row's
    // original ones, so a row whose key was edited is still found by the key it was read with. For
    // example, with keys at columns 0 and 2 the text becomes ` WHERE "id" = ? AND "line" = ?`.
    // With no key columns it fails rather than write a statement with no WHERE.
    auto whereKey = [&](const Row& r, QString* sql, SqlParams* params) -> bool {
        if (keys.empty()) {
            fail(QStringLiteral("%1 has no key columns").arg(m_def.name));
            return false;
        }
        QStringList terms;
        for (int k : keys) {
            terms << quoteIdent(dbColumn(m_def.columns[k])) + QStringLiteral(" = ?");
            params->append(r.originalAt(static_cast<std::size_t>(k)));
        }
        *sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
        return true;
    };
    // With `oneRow`, the statement must touch exactly one row. Zero rows means the row was changed
    // or removed since it was read, and Update stops with that message.
    auto execute = [&](const QString& sql, const SqlParams& params, bool oneRow) -> bool {
        if (m_trans->Execute(sql, params) != 0) {
            fail(m_trans->SQLErrText);
            return false;
        }
        if (oneRow && m_trans->SQLNRows != 1) {
            fail(QStringLiteral("这一行在读出之后已被改动，没有保存"));
            return false;
        }
        return true;
    };

    // Deleted rows are written first and stop at the first failure. Statements already run are not
    // undone here.
    for (const RowPtr& r : m_delete) {
        QString sql = QStringLiteral("DELETE FROM ") + table;
        SqlParams params;
        if (!whereKey(*r, &sql, &params) || !execute(sql, params, true))
            return -1;
    }

    // Generated keys are remembered and only stored in the rows once every
    // statement succeeded, so a failed Update leaves the rows as they were.
    std::vector<std::pair<Row*, std::pair<int, std::int64_t>>> generated;
    // Both the primary and the filter buffer are written, so rows hidden by a filter are saved
    // too.
    for (auto* buf : {&m_primary, &m_filter}) {
        for (const RowPtr& rp : *buf) {
            Row& r = *rp;
            const ItemStatus status = r.status();
            // Only NewModified (insert) and DataModified (update) rows produce statements; every
            // other status is skipped.
            if (status == ItemStatus::NewModified) {
                QStringList names, marks;
                SqlParams params;
                int identity = -1;
                for (int i = 0; i < m_def.columns.size(); ++i) {
                    const Column& c = m_def.columns[i];
                    if (c.identity)
                        identity = i;
                    if (!c.updatable || c.identity)
                        continue;
                    // An unmodified null item is left out, so the table's default applies to that
                    // column.
                    if (!r.isModified(static_cast<std::size_t>(i)) &&
                        r.item(static_cast<std::size_t>(i)).isNull())
                        continue;
                    names << quoteIdent(dbColumn(c));
                    marks << QStringLiteral("?");
                    params.append(r.item(static_cast<std::size_t>(i)));
                }
                const QString sql =
                    names.isEmpty()
                        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                if (!execute(sql, params, false))
                    return -1;
                // The generated key is read right after its own INSERT, before any later statement
                // can replace it.
                if (identity >= 0)
                    generated.push_back({&r, {identity, m_trans->LastInsertId()}});
            } else if (status == ItemStatus::DataModified) {
                QStringList sets;
                SqlParams params;
                for (int i = 0; i < m_def.columns.size(); ++i) {
                    const Column& c = m_def.columns[i];
                    // Only modified, updatable, non-identity items go into SET.
                    if (!c.updatable || c.identity || !r.isModified(static_cast<std::size_t>(i)))
                        continue;
                    sets << quoteIdent(dbColumn(c)) + QStringLiteral(" = ?");
                    params.append(r.item(static_cast<std::size_t>(i)));
                }
                // A modified row with no writable change sends no statement.
                if (sets.isEmpty())
                    continue;
                QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
                // The SET values are already in `params`, so the key values appended next line up
                // with the WHERE placeholders.
                if (!whereKey(r, &sql, &params) || !execute(sql, params, true))
                    return -1;
            }
        }
    }
    for (auto& [row, id] : generated) {
        const Column& c = m_def.columns[id.first];
        row->keepOriginal();
        // toColumnType with strict false always returns a value, so the dereference cannot meet an
        // empty optional.
        row->setItem(static_cast<std::size_t>(id.first), *toColumnType(Value(id.second), c, false));
    }
    if (resetFlags)
        ResetUpdate();
    // Observers are told only when generated keys changed item values, after the display indexes
    // are marked outdated.
    if (!generated.empty()) {
        displayIndexesOutdated();
        for (DataStoreObserver* o : m_observers)
            o->rowsReset();
    }
    return 1;
}

} // namespace dw
