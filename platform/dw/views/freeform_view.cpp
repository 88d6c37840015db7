/*
 * Builds a one-row form from the data store's definition and keeps it in step with the store. The
 * form holds labels or buttons for text objects, generated captions, one CellEditor per shown
 * column and labels for computed fields. build runs once, from the constructor. refresh runs after
 * every store notification and every pick-list change, and re-reads geometry, visibility,
 * protection, colours and values for the row that shownRow picks. eventFilter routes focus, clicks
 * and keys on the editors through the owning DataWindow, and any move the owner refuses leaves the
 * focus where it is.
 */
#include "platform/dw/views/freeform_view.h"

#include "platform/dw/display_format.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/view_support.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace dw {

namespace {

// Alignment code 1 gives right, 2 gives centred and any other value gives left; the text is always
// centred vertically.
Qt::Alignment alignmentOf(int alignment) {
    const Qt::Alignment h = alignment == 1   ? Qt::AlignRight
                            : alignment == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

QRect pixelRect(int x, int y, int width, int height) {
    return ui::unitRect(x, y, width, height);
}

// Empty text and "0" count as false, and "1" counts as true, without compiling anything. Any other
// text is compiled and evaluated for the row, and is true only when the result is a nonzero
// integer. Text that fails to compile counts as false.
bool evaluatesTrue(const DataStore& store, const QString& text, long row) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u'0')
        return false;
    if (t == u'1')
        return true;
    const auto expr = store.compile(t);
    return expr && store.evaluate(*expr, row).toLong() != 0;
}

// Text that parses as an integer is used as the colour value directly; any other text is evaluated
// for the row. Empty text, a failed compile or a null result all give an invalid QColor.
QColor colorOf(const DataStore& store, const QString& text, long row) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool isNumber = false;
    const qlonglong v = t.toLongLong(&isNumber);
    if (isNumber)
        return runtimeColor(v);
    const auto expr = store.compile(t);
    if (!expr)
        return {};
    const Value value = store.evaluate(*expr, row);
    return value.isNull() ? QColor() : runtimeColor(value.toLong());
}

} // namespace

FreeFormView::FreeFormView(DataWindow& owner, DataStore& store, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_store(store), m_picks(store, [this](int) { refresh(); }) {
    // The widgets must exist before the first refresh or observer callback, because refresh only
    // updates what build created.
    build();
    m_store.addObserver(this);
    refresh();
}

FreeFormView::~FreeFormView() {
    m_store.removeObserver(this);
}

void FreeFormView::build() {
    const DataWindowDefinition& def = m_store.definition();
    const QFont font = definitionFont(def);
    setFont(font);
    setAutoFillBackground(true);
    // The expression is compiled once. A null pointer here makes refresh fall back to a white
    // background.
    m_background = def.rowColorExpr.isEmpty() ? nullptr : m_store.compile(def.rowColorExpr);

    QStringList textNames;
    // Widgets are pushed in definition order so that refresh can pair m_texts[i] with
    // def.texts[i].
    for (const Text& t : def.texts) {
        QWidget* shown = nullptr;
        if (t.button) {
            auto* button = new QPushButton(t.text, this);
            const QString name = t.name;
            // The name is captured by value. The row passed to the owner is the store's current
            // row at the moment of the click.
            connect(button, &QPushButton::clicked, this,
                    [this, name] { m_owner.userButtonClicked(m_store.GetRow(), name); });
            shown = button;
        } else {
            auto* label = new QLabel(t.text, this);
            label->setAlignment(alignmentOf(t.alignment));
            shown = label;
        }
        shown->setObjectName(t.name);
        m_texts.push_back(shown);
        textNames << t.name.toLower();
    }
    for (int i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        if (!c.visible || c.width <= 0)
            continue;
        if (!c.label.isEmpty() && !textNames.contains(c.name.toLower() + QStringLiteral("_t"))) {
            // A caption without its own text object stands to the left of its field.
            auto* label = new QLabel(c.label, this);
            label->setObjectName(c.name + QStringLiteral("_t"));
            // For a field at x 500, the caption box runs from 148 to 491 units and sits 12 units
            // lower than the field. Any field left of x 352 gets its caption clamped to x 0.
            label->setGeometry(pixelRect(qMax(0, c.x - 352), c.y + 12, 343, 76));
            m_labels.push_back(label);
        }
        // Editors take 1-based column numbers, and every lookup into def.columns subtracts 1.
        auto* editor = new CellEditor(m_store, i + 1, this);
        editor->widget()->setFont(font);
        // A height of zero or less falls back to 88 units; refresh applies the same rule again.
        editor->widget()->setGeometry(pixelRect(c.x, c.y, c.width, c.height > 0 ? c.height : 88));
        // The filter lets eventFilter see focus, mouse and key events on each of the editor's
        // input widgets.
        for (QWidget* w : editor->inputWidgets())
            w->installEventFilter(this);
        connect(editor, &CellEditor::edited, this,
                [this, editor](const QString& text) { m_owner.userEdited(editor, text); });
        connect(editor, &CellEditor::commitRequested, this, [this, editor] { m_owner.commitEditor(editor); });
        m_editors.push_back(editor);
    }
    for (int i = 0; i < def.computes.size(); ++i) {
        const Computed& c = def.computes[i];
        auto* label = new QLabel(this);
        label->setObjectName(c.name);
        label->setGeometry(pixelRect(c.x, c.y, c.width, c.height));
        label->setAlignment(alignmentOf(c.alignment));
        // The index is kept instead of the Computed itself, so that refresh re-reads the current
        // definition. A failed compile stores null, and the label then shows empty text.
        m_computed.push_back({label, m_store.compile(c.expression), i});
    }
    // Qt's tab order is chained pair by pair along the sorted editors.
    const auto chain = tabChain();
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1]->widget(), chain[i]->widget());
}

CellEditor* FreeFormView::editor(const QString& column) const {
    for (CellEditor* e : m_editors) {
        if (e->columnName().compare(column, Qt::CaseInsensitive) == 0)
            return e;
    }
    return nullptr;
}

// Columns with a tabOrder of zero or less are left out. The stable sort keeps equal orders in
// column order: columns 1 to 3 with orders 20, 10, 10 give the chain 2, 3, 1.
std::vector<CellEditor*> FreeFormView::tabChain() const {
    std::vector<CellEditor*> chain;
    const DataWindowDefinition& def = m_store.definition();
    for (CellEditor* e : m_editors) {
        if (def.columns[e->column() - 1].tabOrder > 0)
            chain.push_back(e);
    }
    std::stable_sort(chain.begin(), chain.end(), [&def](CellEditor* a, CellEditor* b) {
        return def.columns[a->column() - 1].tabOrder < def.columns[b->column() - 1].tabOrder;
    });
    return chain;
}

// With 5 rows and a current row of 0 or 7, the form shows row 1. With no rows it shows 0, which
// hides the editors.
long FreeFormView::shownRow() const {
    const long current = m_store.GetRow();
    if (current >= 1 && current <= m_store.RowCount())
        return current;
    return m_store.RowCount() > 0 ? 1 : 0;
}

void FreeFormView::refresh() {
    const DataWindowDefinition& def = m_store.definition();
    const long row = shownRow();
    const bool hasRow = row > 0;

    // With no row, the background expression is evaluated for row 0. An invalid colour becomes
    // white.
    QPalette pal = palette();
    const QColor background = m_background && hasRow
                                  ? runtimeColor(m_store.evaluate(*m_background, row).toLong())
                              : m_background ? runtimeColor(m_store.evaluate(*m_background, 0).toLong())
                                             : QColor();
    pal.setColor(QPalette::Window, background.isValid() ? background : QColor(255, 255, 255));
    setPalette(pal);

    for (CellEditor* e : m_editors) {
        const Column& c = def.columns[e->column() - 1];
        e->widget()->setGeometry(pixelRect(c.x, c.y, c.width, c.height > 0 ? c.height : 88));
        e->widget()->setVisible(hasRow && c.visible);
        // Read-only mode protects every editor; otherwise protection comes from the column's
        // protect expression for the shown row.
        e->setProtected(m_owner.isReadOnly() || evaluatesTrue(m_store, c.protect, row));
        const QColor bg = c.backgroundColorExpr.isEmpty() ? QColor(255, 255, 255)
                                                          : colorOf(m_store, c.backgroundColorExpr, row);
        e->setBackground(bg);
        m_picks.watch(e->column());
        // A refused or unfinished entry keeps its text until it is accepted.
        if (m_owner.activeEditor() == e && e->isDirty())
            continue;
        // The second argument tells whether the focus lies inside this editor.
        e->showValue(row, e->inputWidgets().contains(QApplication::focusWidget()));
    }
    // Texts and computed fields follow their object's properties, so that a
    // Modify of their text, place, size or visibility shows at once.
    for (size_t i = 0; i < m_texts.size() && i < size_t(def.texts.size()); ++i) {
        // The loop stops at the shorter of m_texts and def.texts, so a definition with a different
        // number of texts still pairs widgets by position only.
        const Text& t = def.texts[qsizetype(i)];
        if (auto* label = qobject_cast<QLabel*>(m_texts[i]))
            label->setText(t.text);
        else if (auto* button = qobject_cast<QPushButton*>(m_texts[i]))
            button->setText(t.text);
        m_texts[i]->setGeometry(pixelRect(t.x, t.y, t.width, t.height));
        // A text object with zero width or height stays hidden even when it is marked visible.
        m_texts[i]->setVisible(t.visible && t.width > 0 && t.height > 0);
        m_texts[i]->setEnabled(t.enabled);
        m_texts[i]->setToolTip(t.tooltip);
    }
    for (const ComputedLabel& c : m_computed) {
        const Computed& def_c = def.computes[c.index];
        c.label->setGeometry(pixelRect(def_c.x, def_c.y, def_c.width, def_c.height));
        // Computed fields in the detail band hide when there is no row; computed fields in other
        // bands stay shown.
        c.label->setVisible(def_c.visible && def_c.width > 0 && (hasRow || def_c.band != Band::Detail));
        c.label->setText(c.expression ? formatValue(m_store.evaluate(*c.expression, row), def_c.format)
                                      : QString());
    }
    update();
}

std::vector<CellEditor*> FreeFormView::tabStops() const {
    std::vector<CellEditor*> stops;
    for (CellEditor* e : tabChain()) {
        // A tab stop must be unprotected and visible within the form, which excludes every editor
        // when no row is shown.
        if (!e->isProtected() && e->widget()->isVisibleTo(this))
            stops.push_back(e);
    }
    return stops;
}

void FreeFormView::focusCurrentItem(Qt::FocusReason reason) {
    const auto stops = tabStops();
    if (stops.empty())
        return;
    // The first stop is used unless the owner's current column has a stop of its own.
    CellEditor* target = stops.front();
    for (CellEditor* e : stops) {
        if (e->column() == m_owner.GetColumn())
            target = e;
    }
    target->widget()->setFocus(reason);
}

bool FreeFormView::moveByTab(CellEditor* from, bool backwards) {
    const auto stops = tabStops();
    if (stops.empty())
        return false;
    auto it = std::find(stops.begin(), stops.end(), from);
    long index = it == stops.end() ? -1 : long(it - stops.begin());
    const long n = long(stops.size());
    // With 3 stops: going forward from an editor that is not a stop (index -1) lands on 0, and
    // going forward from 2 wraps to 0. Going backward from -1 or 0 lands on 2.
    index = backwards ? (index <= 0 ? n - 1 : index - 1) : (index + 1) % n;
    CellEditor* next = stops[size_t(index)];
    // The Tab is consumed even when the owner refuses the move, so the focus stays on the old
    // field.
    if (!m_owner.userMoveTo(shownRow(), next->column()))
        return true;
    next->widget()->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

bool FreeFormView::eventFilter(QObject* object, QEvent* event) {
    // Only widgets that map back to a CellEditor are handled here; every other object gets the
    // default filter.
    CellEditor* e = CellEditor::of(object);
    if (!e)
        return QWidget::eventFilter(object, event);
    const long row = shownRow();
    switch (event->type()) {
    case QEvent::FocusIn:
        // A drop-down's own list opening and closing takes the focus away and
        // gives it back; the field is neither left nor entered, and the pick the
        // list is delivering must find the editor as it was.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // Focus arriving from any source reports the move and makes the editor active. Unlike a
        // mouse press, the result of userMoveTo is not checked here.
        if (m_owner.activeEditor() != e) {
            m_owner.userMoveTo(row, e->column());
            m_owner.setActiveEditor(e);
        }
        if (!e->isDirty())
            e->showValue(row, true);
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // An unchanged editor is redrawn in its unfocused form; a dirty one keeps its typed text.
        if (!e->isDirty())
            e->showValue(row, false);
        break;
    case QEvent::MouseButtonPress: {
        const QPoint pos = static_cast<QWidget*>(object)->mapTo(
            this, static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true swallows the press, so the input widget never receives it when the owner
        // rejects either the click or the move.
        if (!m_owner.userClicked(pos.x(), pos.y(), row, e->columnName()))
            return true;
        if (m_owner.activeEditor() != e) {
            if (!m_owner.userMoveTo(row, e->column()))
                return true;
            m_owner.setActiveEditor(e);
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const QPoint pos = static_cast<QWidget*>(object)->mapTo(
            this, static_cast<QMouseEvent*>(event)->position().toPoint());
        m_owner.userDoubleClicked(pos.x(), pos.y(), row, e->columnName());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Unless AcceptText returns 1, a dirty entry swallows Tab, Backtab, Return and Enter,
            // which keeps the focus on the refused text.
            if (m_owner.AcceptText() != 1 && e->isDirty())
                return true;
            return moveByTab(e, key == Qt::Key_Backtab);
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_owner.AcceptText() != 1 && e->isDirty())
                return true;
        }
        break;
    }
    default:
        break;
    }
    // Every event not consumed above goes on to the input widget.
    return false;
}

void FreeFormView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Rectangles lie under the texts and fields: a frame in the object's colour
    // around its box. One with no width or height, or hidden by its visibility
    // expression, is not drawn.
    const DataWindowDefinition& def = m_store.definition();
    const long row = shownRow();
    QPainter painter(this);
    for (const Rect& r : def.rects) {
        // An empty visibility expression is treated as "1", so the rectangle is always drawn.
        if (r.width <= 0 || r.height <= 0 ||
            !evaluatesTrue(m_store, r.visibleExpr.isEmpty() ? QStringLiteral("1") : r.visibleExpr, row))
            continue;
        const QRect box = pixelRect(r.x, r.y, r.width, r.height);
        painter.setPen(runtimeColor(r.color));
        painter.setBrush(Qt::NoBrush);
        // The box is shrunk by one pixel so that the right and bottom edges of the pen stay inside
        // it.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void FreeFormView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QString object;
    // The object name reported is that of the deepest child under the point; over bare form it is
    // empty. Presses on editor input widgets are reported by eventFilter instead.
    if (QWidget* child = childAt(pos))
        object = child->objectName();
    m_owner.userClicked(pos.x(), pos.y(), shownRow(), object);
    QWidget::mousePressEvent(event);
}

} // namespace dw
