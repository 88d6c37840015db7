/*
 * Looks up columns and graphs of a DataWindow definition by case-insensitive name, keeps a
 * process-wide registry of definitions, and names column types and bands as text. The registry
 * keeps definitions in a static deque, so the pointers `find` returns stay valid while more are
 * added.
 */
#include "platform/dw/definition.h"

#include <deque>

namespace dw {

// The pointer points into `columns` and is valid only while that container is unchanged.
const Column* DataWindowDefinition::column(const QString& columnName) const {
    const int i = columnIndex(columnName);
    return i < 0 ? nullptr : &columns[i];
}

const Graph* DataWindowDefinition::graph(const QString& graphName) const {
    for (const Graph& g : graphs) {
        if (g.name.compare(graphName, Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

int DataWindowDefinition::columnIndex(const QString& columnName) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {
// Definitions are kept in a deque so that pointers handed out stay valid while
// later owners register theirs.
std::deque<DataWindowDefinition>& storage() {
    static std::deque<DataWindowDefinition> definitions;
    return definitions;
}
} // namespace

DefinitionRegistry& DefinitionRegistry::instance() {
    static DefinitionRegistry registry;
    return registry;
}

// A definition with the same name in any letter case is overwritten in place. Earlier pointers to
// it therefore keep pointing at the same slot and now see the new content; no duplicate is stored.
void DefinitionRegistry::add(const DataWindowDefinition& definition) {
    for (DataWindowDefinition& d : storage()) {
        if (d.name.compare(definition.name, Qt::CaseInsensitive) == 0) {
            d = definition;
            return;
        }
    }
    storage().push_back(definition);
}

// Linear search, first case-insensitive match.
const DataWindowDefinition* DefinitionRegistry::find(const QString& name) const {
    for (const DataWindowDefinition& d : storage()) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

// `size` appears only in char and decimal names, for example Char with 20 gives "char(20)".
QString columnTypeName(ColumnType type, int size) {
    switch (type) {
    case ColumnType::Char:
        return QStringLiteral("char(%1)").arg(size);
    case ColumnType::Long:
        return QStringLiteral("long");
    case ColumnType::Number:
        return QStringLiteral("number");
    case ColumnType::Decimal:
        return QStringLiteral("decimal(%1)").arg(size);
    case ColumnType::Real:
        return QStringLiteral("real");
    case ColumnType::Date:
        return QStringLiteral("date");
    case ColumnType::DateTime:
        return QStringLiteral("datetime");
    case ColumnType::Time:
        return QStringLiteral("time");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString bandName(Band band) {
    switch (band) {
    case Band::Header:
        return QStringLiteral("header");
    case Band::Detail:
        return QStringLiteral("detail");
    case Band::Summary:
        return QStringLiteral("summary");
    case Band::Footer:
        return QStringLiteral("footer");
    }
    return {};
}

} // namespace dw
