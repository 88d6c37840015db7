/*
 * Turns a DataStore's definition and rows into a Qt table model for the grid presentation.
 * gridColumnsOf picks the visible detail columns and computed fields and orders them by their x
 * position. totalItemsOf places the summary texts and computed fields under those grid columns.
 * GridModel answers data, flags and header requests from that list and from evaluations in the
 * store. As the store's observer it resets or repaints on each notification, and it keeps the text
 * of totals that read only items until totalsOutdated clears them.
 */
#include "platform/dw/views/grid_model.h"

#include "platform/dw/datastore_internal.h"
#include "platform/dw/display_format.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/view_support.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>

namespace dw {

namespace {

// Width for a column or computed field whose definition gives none above zero; it also spaces the
// columns when none has a position.
constexpr int kFallbackWidth = 400;

// Matches names without regard to case and takes the first match; yields a null string when no
// text has that name.
QString textObject(const DataWindowDefinition& def, const QString& name) {
    for (const Text& t : def.texts) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t.text;
    }
    return {};
}

/// The caption of a column: its own label, the header text "<name>_t", or else
/// the header text that starts where the column starts (a caption named
/// otherwise, as "client_username_t" above `username`).
QString captionOf(const DataWindowDefinition& def, const QString& name, const QString& label, int x) {
    if (!label.isEmpty())
        return label;
    const QString named = textObject(def, name + QStringLiteral("_t"));
    // An x of 0 means the column has no place, so the header search is skipped and the possibly
    // empty "_t" text is the answer.
    if (!named.isEmpty() || x == 0)
        return named;
    for (const Text& t : def.texts) {
        if (t.band == Band::Header && t.x == x)
            return t.text;
    }
    return {};
}

// An empty protect or "0" leaves the item editable and "1" protects it; anything else is compiled
// and evaluated at `row`, and an expression that fails to compile protects nothing.
bool protectedAt(const DataStore& store, const QString& protect, long row) {
    const QString p = protect.trimmed();
    if (p.isEmpty() || p == u'0')
        return false;
    if (p == u'1')
        return true;
    const auto expr = store.compile(p);
    return expr && store.evaluate(*expr, row).toLong() != 0;
}

} // namespace

// Computed fields go into the list ahead of the columns. The stable sort keeps that order among
// entries with equal x, so a computed field at the same x stays first.
std::vector<GridColumn> gridColumnsOf(const DataStore& store) {
    const DataWindowDefinition& def = store.definition();
    std::vector<GridColumn> computed;
    std::vector<GridColumn> columns;
    for (const Computed& c : def.computes) {
        if (c.band != Band::Detail || !c.visible)
            continue;
        GridColumn g;
        g.kind = GridColumn::Kind::Computed;
        g.name = c.name;
        g.header = captionOf(def, c.name, {}, c.x);
        g.x = c.x;
        g.width = c.width > 0 ? c.width : kFallbackWidth;
        g.format = c.format;
        g.type = c.type;
        g.alignment = c.alignment;
        g.expression = store.compile(c.expression);
        if (!c.colorExpr.isEmpty())
            g.color = store.compile(c.colorExpr);
        computed.push_back(std::move(g));
    }
    for (int i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        if (!c.visible)
            continue;
        GridColumn g;
        g.kind = GridColumn::Kind::Column;
        // Store columns count from 1, so the definition index i is stored as i + 1.
        g.column = i + 1;
        g.name = c.name;
        g.header = captionOf(def, c.name, c.label, c.x);
        g.x = c.x;
        g.width = c.width > 0 ? c.width : kFallbackWidth;
        g.format = c.format;
        g.type = c.type;
        g.alignment = c.alignment;
        if (!c.colorExpr.isEmpty())
            g.color = store.compile(c.colorExpr);
        columns.push_back(std::move(g));
    }
    std::vector<GridColumn> all = std::move(computed);
    all.insert(all.end(), std::make_move_iterator(columns.begin()), std::make_move_iterator(columns.end()));
    // One positioned entry is enough to sort them all, and entries still at x 0 then sort to the
    // front.
    const bool placed = std::any_of(all.begin(), all.end(), [](const GridColumn& g) { return g.x != 0; });
    if (placed) {
        std::stable_sort(all.begin(), all.end(),
                         [](const GridColumn& a, const GridColumn& b) { return a.x < b.x; });
    } else {
        // Without positions the columns stand side by side in definition order.
        int x = 0;
        for (GridColumn& g : all) {
            g.x = x;
            x += g.width;
        }
    }
    return all;
}

std::vector<TotalItem> totalItemsOf(const DataStore& store, const std::vector<GridColumn>& columns) {
    const DataWindowDefinition& def = store.definition();
    std::vector<TotalItem> items;
    // Spans are half-open: a column at x 100 with width 80 covers 100 to 179, so a text at 180
    // belongs to the next column, or to none (-1).
    auto columnAt = [&](int x) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (x >= columns[i].x && x < columns[i].x + columns[i].width)
                return static_cast<int>(i);
        }
        return -1;
    };
    auto columnNamed = [&](const QString& name) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    // The first column that is no row number: where a caption without a place goes.
    int firstData = 0;
    // Skips the leading computed entries but never passes the last column, so the index stays
    // valid whenever any column exists.
    while (firstData < static_cast<int>(columns.size()) - 1 &&
           columns[firstData].kind == GridColumn::Kind::Computed)
        ++firstData;

    for (const Text& t : def.texts) {
        if (t.band != Band::Summary)
            continue;
        TotalItem item;
        item.text = t.text;
        item.alignment = t.alignment;
        // A text with a position lands in the column covering it; a text without one lands at
        // firstData, or at -1 when there are no columns.
        item.gridColumn = t.x != 0 ? columnAt(t.x) : (columns.empty() ? -1 : firstData);
        items.push_back(std::move(item));
    }
    // Captures the first identifier inside a leading sum(...), so "sum(amount for all)" yields
    // "amount", which is then looked up among the grid column names without regard to case.
    static const QRegularExpression sumOf(QStringLiteral("^\\s*sum\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const Computed& c : def.computes) {
        if (c.band != Band::Summary || !c.visible)
            continue;
        TotalItem item;
        item.expression = store.compile(c.expression);
        item.format = c.format;
        item.type = c.type;
        // Alignment 0 becomes 1, which data() shows right-aligned.
        item.alignment = c.alignment == 0 ? 1 : c.alignment;
        if (c.x != 0) {
            item.gridColumn = columnAt(c.x);
        } else {
            const auto m = sumOf.match(c.expression);
            item.gridColumn = m.hasMatch() ? columnNamed(m.captured(1)) : -1;
        }
        items.push_back(std::move(item));
    }
    return items;
}

GridModel::GridModel(DataWindow& owner, DataStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_owner(owner), m_store(store),
      m_picks(store, [this](int column) { pickListChanged(column); }) {
    // The columns and totals must exist before the store can notify the model, so rebuild runs
    // before addObserver.
    rebuild();
    m_store.addObserver(this);
}

GridModel::~GridModel() {
    m_store.removeObserver(this);
}

// `column` is a 1-based store column. Every grid column showing it is repainted. With no rows
// there is no valid index range, so nothing is emitted.
void GridModel::pickListChanged(int column) {
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& g = m_columns[static_cast<size_t>(i)];
        if (g.kind == GridColumn::Kind::Column && g.column == column && rowCount() > 0)
            emit dataChanged(index(0, i), index(rowCount() - 1, i));
    }
}

void GridModel::rebuild() {
    const DataWindowDefinition& def = m_store.definition();
    m_columns = gridColumnsOf(m_store);
    m_totals = totalItemsOf(m_store, m_columns);
    // A null entry means the total's text has not been worked out yet (see totalText).
    m_totalTexts.assign(m_totals.size(), QString());
    m_rowColor = def.rowColorExpr.isEmpty() ? nullptr : m_store.compile(def.rowColorExpr);
    m_highlights.clear();
    for (const Rect& r : def.rects) {
        if (r.band != Band::Detail)
            continue;
        Highlight h;
        // A rectangle with no visibility expression compiles "1" and so always shows. One whose
        // expression fails to compile is dropped. Definition order is kept, and background() takes
        // the first that shows.
        h.visible = m_store.compile(r.visibleExpr.isEmpty() ? QStringLiteral("1") : r.visibleExpr);
        h.color = runtimeColor(r.color);
        if (h.visible)
            m_highlights.push_back(std::move(h));
    }
    m_font = definitionFont(def);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_store.RowCount());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString GridModel::displayText(const GridColumn& column, long row) const {
    if (column.kind == GridColumn::Kind::Computed)
        return column.expression ? formatValue(m_store.evaluate(*column.expression, row), column.format)
                                 : QString();
    // column.column is 1-based, so the definition index is one less.
    const Column& def = m_store.definition().columns[column.column - 1];
    if (def.edit.kind == EditKind::CheckBox)
        return def.edit.checkText;
    // The name of a code comes from the child's display index; the column
    // repaints when the child's rows change.
    if (def.edit.kind == EditKind::DropDownDW)
        m_picks.watch(column.column);
    return m_store.displayText(row, column.column);
}

QVariant GridModel::background(long row) const {
    // Precedence: selection colour first, then the first highlight that shows, then a valid row
    // colour. An empty QVariant leaves the view's own background.
    if (m_owner.IsSelected(row))
        return QColor(51, 153, 255);
    for (const Highlight& h : m_highlights) {
        if (m_store.evaluate(*h.visible, row).toLong() != 0)
            return h.color;
    }
    if (m_rowColor) {
        const Value v = m_store.evaluate(*m_rowColor, row);
        if (!v.isNull()) {
            const QColor c = runtimeColor(v.toLong());
            if (c.isValid())
                return c;
        }
    }
    return {};
}

QVariant GridModel::foreground(const GridColumn& column, long row) const {
    // A colour expression's value goes through runtimeColor unchecked; a null value falls back to
    // black.
    if (m_owner.IsSelected(row))
        return QColor(Qt::white);
    if (column.color) {
        const Value v = m_store.evaluate(*column.color, row);
        if (!v.isNull())
            return runtimeColor(v.toLong());
    }
    return QColor(Qt::black);
}

QVariant GridModel::checkState(const GridColumn& column, long row) const {
    if (column.kind != GridColumn::Kind::Column)
        return {};
    const Column& def = m_store.definition().columns[column.column - 1];
    if (def.edit.kind != EditKind::CheckBox)
        return {};
    const QString v = m_store.GetItemString(row, column.column);
    // A null item string counts as unchecked, even where checkOn matches it.
    return !v.isNull() && v == def.edit.checkOn ? Qt::Checked : Qt::Unchecked;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Model rows count from 0 and store rows from 1.
    const long row = index.row() + 1;
    const GridColumn& column = m_columns[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(column, row);
    case Qt::CheckStateRole:
        return checkState(column, row);
    case Qt::BackgroundRole:
        return background(row);
    case Qt::ForegroundRole:
        return foreground(column, row);
    case Qt::FontRole:
        return m_font;
    case Qt::TextAlignmentRole: {
        // Codes 1 and 2 mean right and centre; any other value aligns left. Every cell is centred
        // vertically.
        const Qt::Alignment h = column.alignment == 1   ? Qt::AlignRight
                                : column.alignment == 2 ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        return QVariant::fromValue(Qt::Alignment(h | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].header;
    if (role == Qt::FontRole)
        return m_font;
    return {};
}

bool GridModel::isEditable(int section, long row) const {
    if (section < 0 || section >= columnCount())
        return false;
    const GridColumn& column = m_columns[static_cast<size_t>(section)];
    if (column.kind != GridColumn::Kind::Column || m_owner.isReadOnly())
        return false;
    const Column& def = m_store.definition().columns[column.column - 1];
    // A column with no positive tab order, or one that is display-only, never takes edits; after
    // that the protect expression decides for each row.
    if (def.tabOrder <= 0 || def.edit.displayOnly)
        return false;
    return !protectedAt(m_store, def.protect, row);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.column(), index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

QString GridModel::totalText(const TotalItem& item) const {
    if (!item.expression)
        return item.text;
    // A sum runs over every row: the totals line repaints far more often than
    // the rows change, so an item that reads only the rows keeps its text.
    QString* kept = nullptr;
    // The cache slot is found by the item's address within m_totals, so only items held by this
    // model get cached; any other TotalItem is evaluated on every call.
    if (item.expression->readsOnlyItems()) {
        for (size_t i = 0; i < m_totals.size(); ++i) {
            if (&m_totals[i] == &item) {
                kept = &m_totalTexts[i];
                break;
            }
        }
    }
    if (kept && !kept->isNull())
        return *kept;
    QString text =
        formatValue(m_store.evaluate(*item.expression, m_store.RowCount() > 0 ? 1 : 0), item.format);
    if (text.isNull())
        text = QLatin1String("");
    if (kept)
        *kept = text;
    return text;
}

// Clears every cached total so the next totalText call evaluates again, then tells the view to
// repaint the totals line.
void GridModel::totalsOutdated() {
    std::fill(m_totalTexts.begin(), m_totalTexts.end(), QString());
    emit totalsChanged();
}

void GridModel::refreshAll() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::rowsReset() {
    // Columns stay as they are; the reset only makes views reread the row count, which comes
    // straight from the store.
    beginResetModel();
    endResetModel();
    totalsOutdated();
}

void GridModel::rowInserted(long) {
    rowsReset();
}

void GridModel::rowDeleted(long) {
    rowsReset();
}

void GridModel::itemChanged(long row, int) {
    // Computed fields and colour expressions of the row may read any item.
    if (row >= 1 && row <= rowCount() && columnCount() > 0)
        emit dataChanged(index(int(row) - 1, 0), index(int(row) - 1, columnCount() - 1));
    totalsOutdated();
}

void GridModel::currentRowChanged(long oldRow, long newRow) {
    // currentrow() in colour and highlight expressions moved.
    for (long r : {oldRow, newRow}) {
        if (r >= 1 && r <= rowCount() && columnCount() > 0)
            emit dataChanged(index(int(r) - 1, 0), index(int(r) - 1, columnCount() - 1));
    }
    // A totals item that reads the current row shows another value now.
    if (std::any_of(m_totals.begin(), m_totals.end(), [](const TotalItem& item) {
            return item.expression && !item.expression->readsOnlyItems();
        }))
        emit totalsChanged();
    emit storeRowChanged(newRow);
}

void GridModel::filtered() {
    rowsReset();
}

void GridModel::sorted() {
    rowsReset();
}

void GridModel::definitionChanged() {
    // Pick-list watches are dropped before rebuilding. rebuild runs inside the reset so views
    // never see the new column list outside beginResetModel and endResetModel.
    m_picks.forget();
    beginResetModel();
    rebuild();
    endResetModel();
    totalsOutdated();
}

} // namespace dw
