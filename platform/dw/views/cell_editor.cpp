/*
 * Builds and drives the widget that edits one column of a DataStore. The constructor picks a line
 * edit, a check box or a drop-down from the column's edit style. showValue and setText load text
 * with m_loading set, which the check box and drop-down handlers test so that programmatic changes
 * are not taken as user input. dataText and origin read the entry back, guided by m_dirty and
 * m_picked, both of which showValue clears. Drop-downs over a child DataWindow keep their entries
 * until the PickListWatch callback or definitionChanged marks them stale, or the child or its
 * shown columns differ.
 */
#include "platform/dw/views/cell_editor.h"

#include "platform/dw/views/view_support.h"
#include "platform/text/runtime.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace dw {

DropDownBox::DropDownBox(QWidget* parent) : QComboBox(parent) {}

// beforePopup runs first, so the entries are refreshed before Qt shows the list.
void DropDownBox::showPopup() {
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

// Each date or time letter, in either case, becomes a required digit 9, so "yyyy-mm-dd" gives
// "9999-99-99". Characters that Qt reads as mask codes are escaped so they show literally, and the
// rest are copied. A mask without any date letter yields an empty string.
QString qtInputMaskFor(const QString& runtimeMask) {
    bool dateMask = false;
    QString out;
    for (const QChar c : runtimeMask) {
        const QChar l = c.toLower();
        if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            out += u'9';
            dateMask = true;
        } else if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;").contains(c)) {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return dateMask ? out : QString();
}

CellEditor::CellEditor(DataStore& store, int column, QWidget* parent)
    : QObject(parent), m_store(store), m_column(column) {
    // Each kind listed here sets m_widget, which the lines below use without a check.
    switch (def().edit.kind) {
    case EditKind::CheckBox:
        buildCheckBox();
        break;
    case EditKind::DropDownList:
    case EditKind::DropDownDW:
        buildDropDown();
        break;
    case EditKind::Edit:
    case EditKind::EditMask:
        buildLineEdit();
        break;
    }
    m_widget->setObjectName(columnName());
    // The property set on the widget, and on a drop-down's line edit, lets of() find this editor
    // from whichever widget receives an event.
    for (QWidget* w : inputWidgets())
        w->setProperty("dwCellEditor", QVariant::fromValue<QObject*>(this));
    // Only drop-downs over a child register as an observer; the destructor mirrors this by testing
    // m_childWatch.
    if (def().edit.kind == EditKind::DropDownDW) {
        m_childWatch = std::make_unique<PickListWatch>(m_store, [this](int) { m_entriesStale = true; });
        m_store.addObserver(this);
    }
}

CellEditor* CellEditor::of(const QObject* widget) {
    return widget ? qobject_cast<CellEditor*>(widget->property("dwCellEditor").value<QObject*>()) : nullptr;
}

CellEditor::~CellEditor() {
    if (m_childWatch)
        m_store.removeObserver(this);
    // Events the widgets get while they go (focus out) must not reach a half-gone editor.
    for (QWidget* w : inputWidgets())
        w->setProperty("dwCellEditor", QVariant());
    // m_widget is a QPointer, so if the parent has already deleted the widget, data() is null and
    // the delete does nothing.
    delete m_widget.data();
}

const Column& CellEditor::def() const {
    return m_store.definition().columns[m_column - 1];
}

QString CellEditor::columnName() const {
    return def().name;
}

QList<QWidget*> CellEditor::inputWidgets() const {
    QList<QWidget*> list;
    if (!m_widget)
        return list;
    list << m_widget.data();
    if (m_combo && m_combo->lineEdit())
        list << m_combo->lineEdit();
    return list;
}

void CellEditor::buildLineEdit() {
    m_line = new QLineEdit(qobject_cast<QWidget*>(parent()));
    m_widget = m_line;
    const EditStyle& edit = def().edit;
    // Typing stops at the edit style's limit, or else at the width of a char(n)
    // column, so that no entry is longer than the database takes.
    if (edit.limit > 0)
        m_limit = edit.limit;
    else if (edit.kind == EditKind::Edit && def().type == ColumnType::Char && def().size > 0)
        m_limit = def().size;
    if (m_limit > 0)
        m_line->setMaxLength(m_limit);
    if (edit.password)
        m_line->setEchoMode(QLineEdit::Password);
    // When the runtime mask has no date letters, no Qt mask is set and m_maskPattern stays empty,
    // so editText and dataText treat the column as unmasked.
    if (edit.kind == EditKind::EditMask) {
        const QString mask = qtInputMaskFor(edit.mask);
        if (!mask.isEmpty()) {
            m_maskPattern = edit.mask;
            m_line->setInputMask(mask);
        }
    }
    if (def().alignment == 1)
        m_line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (def().alignment == 2)
        m_line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // textEdited fires only for the user's typing and not for setText, so loading a value cannot
    // set m_dirty.
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_dirty = true;
        emit edited(text);
    });
}

void CellEditor::buildCheckBox() {
    m_check = new QCheckBox(def().edit.checkText, qobject_cast<QWidget*>(parent()));
    m_widget = m_check;
    connect(m_check, &QCheckBox::clicked, this, [this] {
        if (m_loading)
            return;
        m_dirty = true;
        emit commitRequested();
    });
}

void CellEditor::buildDropDown() {
    m_combo = new DropDownBox(qobject_cast<QWidget*>(parent()));
    m_widget = m_combo;
    // Always editable underneath, so that a value no entry holds ("全部") is shown
    // as itself; without typing allowed the text part only shows.
    m_combo->setEditable(true);
    // NoInsert keeps typed text out of the item list, and without a completer typing does not jump
    // to an entry.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    m_combo->setMaxVisibleItems(12);
    m_combo->lineEdit()->setReadOnly(!def().edit.allowEdit);
    // The shown text is saved first because refreshEntries may clear and refill the list, which
    // changes the current text. For a shown value X that no entry has, the index becomes -1 and
    // the edit text is X again.
    m_combo->beforePopup = [this] {
        const QString shown = m_combo->currentText();
        m_loading = true;
        refreshEntries();
        m_combo->setCurrentIndex(indexOfEntry(shown));
        m_combo->setEditText(shown);
        m_loading = false;
    };
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_dirty = true;
        m_picked = false;
        emit edited(text);
    });
    // activated fires only when the user picks an entry; m_picked lets dataText take the data of
    // the current index directly.
    connect(m_combo, &QComboBox::activated, this, [this](int) {
        if (m_loading)
            return;
        m_dirty = true;
        m_picked = true;
        emit commitRequested();
    });
}

QList<CellEditor::Entry> CellEditor::entries() const {
    QList<Entry> list;
    const EditStyle& edit = def().edit;
    if (edit.kind == EditKind::DropDownList) {
        for (const CodeEntry& e : edit.codeTable)
            list.append({e.display, e.data});
    } else if (edit.kind == EditKind::DropDownDW) {
        DataStore* child = nullptr;
        // Entries follow the child's rows from row 1; unless GetChild answers 1 with a child, the
        // list is empty.
        if (m_store.GetChild(m_column, child) == 1 && child) {
            for (long r = 1; r <= child->RowCount(); ++r)
                list.append({child->GetItemString(r, edit.dddwDisplayColumn),
                             child->GetItemString(r, edit.dddwDataColumn)});
        }
    }
    return list;
}

void CellEditor::definitionChanged() {
    if (m_childWatch)
        m_childWatch->forget();
    m_entriesStale = true;
}

void CellEditor::refreshEntries() {
    if (!m_combo)
        return;
    const EditStyle& edit = def().edit;
    DataStore* child = nullptr;
    // The watch is pointed at this column on every call. The entries are kept when nothing has
    // marked them stale and the child and its display and data columns match the last fill.
    if (edit.kind == EditKind::DropDownDW && m_childWatch) {
        if (m_store.GetChild(m_column, child) != 1)
            child = nullptr;
        m_childWatch->watch(m_column);
        if (!m_entriesStale && child == m_entriesChild && edit.dddwDisplayColumn == m_entriesDisplay &&
            edit.dddwDataColumn == m_entriesData)
            return;
        m_entriesStale = false;
        m_entriesChild = child;
        m_entriesDisplay = edit.dddwDisplayColumn;
        m_entriesData = edit.dddwDataColumn;
    }
    // m_loading is restored rather than cleared, because showValue and beforePopup call this while
    // they already hold it set.
    const bool wasLoading = m_loading;
    m_loading = true;
    // The list is only rebuilt when the child's rows differ: clearing it would
    // drop the entry the user is choosing and the open list's current row.
    const QList<Entry> fresh = entries();
    bool same = fresh.size() == m_combo->count();
    for (int i = 0; same && i < fresh.size(); ++i)
        same = m_combo->itemText(i) == fresh[i].display && m_combo->itemData(i).toString() == fresh[i].data;
    if (!same) {
        m_combo->clear();
        m_entryIndex.clear();
        m_entryIndex.reserve(fresh.size());
        for (const Entry& e : fresh) {
            // m_entryIndex keeps the first index for each display text, so a value whose display
            // text is shared by two entries selects the earlier one.
            if (!m_entryIndex.contains(e.display))
                m_entryIndex.insert(e.display, m_combo->count());
            m_combo->addItem(e.display, e.data);
        }
    }
    // The dropped list takes the child's row colours ("if(mod(getrow(),2) = 1, …)").
    if (child && !child->definition().rowColorExpr.isEmpty()) {
        if (const auto color = child->compile(child->definition().rowColorExpr)) {
            for (int i = 0; i < m_combo->count(); ++i) {
                // Combo items count from 0 and child rows from 1, so item i takes the colour
                // evaluated on child row i + 1.
                const QColor c = runtimeColor(child->evaluate(*color, i + 1).toLong());
                if (c.isValid())
                    m_combo->setItemData(i, c, Qt::BackgroundRole);
            }
        }
    }
    m_loading = wasLoading;
}

QString CellEditor::editText(long row) const {
    const Value v = m_store.GetItemValue(row, m_column);
    if (v.isNull())
        return {};
    // A mask pattern comes first, so the text fits the input mask; otherwise a date column shows
    // yyyy-mm-dd and any other date-time the canonical text.
    if (v.type() == Value::Type::DateTime) {
        if (!m_maskPattern.isEmpty())
            return rt::String(v.toDateTime(), m_maskPattern);
        return def().type == ColumnType::Date ? rt::String(v.toDateTime(), QStringLiteral("yyyy-mm-dd"))
                                              : rt::canonicalDateTime(v.toDateTime());
    }
    if (v.type() == Value::Type::Long)
        return rt::String(v.toLong());
    if (v.type() == Value::Type::Real)
        return rt::String(v.toReal());
    return v.toText();
}

void CellEditor::showValue(long row, bool editing) {
    m_loading = true;
    m_dirty = false;
    m_picked = false;
    // A row outside 1..RowCount shows an empty editor instead of reading the store.
    const bool valid = row >= 1 && row <= m_store.RowCount();
    if (m_check) {
        const QString v = valid ? m_store.GetItemString(row, m_column) : QString();
        // A null string never counts as checked, even when checkOn is empty.
        m_check->setChecked(!v.isNull() && v == def().edit.checkOn);
    } else if (m_combo) {
        const QString shown = valid ? m_store.LookupDisplay(row, m_column) : QString();
        refreshEntries();
        m_combo->setCurrentIndex(indexOfEntry(shown));
        m_combo->setEditText(shown);
    } else if (m_line) {
        // While editing, the raw edit text is shown; otherwise it is the store's formatted display
        // text.
        showLineText(!valid ? QString() : editing ? editText(row) : m_store.displayText(row, m_column));
    }
    m_loading = false;
}

void CellEditor::showLineText(const QString& text) {
    // A value already longer than the limit (stored by other means) is shown
    // whole; only typing and pasting are held to the limit.
    if (m_limit > 0)
        m_line->setMaxLength(std::max<int>(m_limit, int(text.size())));
    // With a limit of 10 and a stored text of 14 characters, the limit becomes 14 for that text,
    // and the next shorter text sets it back to 10; without this, setText would cut the text to
    // the limit.
    m_line->setText(text);
}

QString CellEditor::text() const {
    if (m_check)
        return m_check->isChecked() ? def().edit.checkOn : def().edit.checkOff;
    if (m_combo)
        return m_combo->currentText();
    return m_line->text();
}

// m_picked is cleared so that dataText maps a drop-down's new text by its display text rather than
// by a former pick.
void CellEditor::setText(const QString& text) {
    m_loading = true;
    if (m_check)
        m_check->setChecked(text == def().edit.checkOn);
    else if (m_combo)
        m_combo->setEditText(text);
    else
        showLineText(text);
    m_loading = false;
    m_dirty = true;
    m_picked = false;
}

QString CellEditor::dataText() const {
    if (m_check)
        return m_check->isChecked() ? def().edit.checkOn : def().edit.checkOff;
    if (m_combo) {
        const QString shown = m_combo->currentText();
        const int index = m_combo->currentIndex();
        // The picked entry's data is used only while the shown text still equals its item text.
        // After typing, the first entry with an equal display text gives its data, and text that
        // matches no entry is returned as typed.
        if (m_picked && index >= 0 && m_combo->itemText(index) == shown)
            return m_combo->itemData(index).toString();
        for (const Entry& e : entries()) {
            if (e.display == shown)
                return e.data;
        }
        return shown;
    }
    // An untouched Qt input mask still returns its separators, for example "--" for "9999-99-99",
    // so only a typed digit makes the text count.
    if (!m_maskPattern.isEmpty()) {
        // A mask with no digit typed is an empty entry.
        const QString t = m_line->text();
        for (const QChar c : t) {
            if (c.isDigit())
                return t;
        }
        return {};
    }
    return m_line->text();
}

ValueOrigin CellEditor::origin() const {
    // Only FromList and Typed are answered here; a line edit or check box always reports Typed.
    if (!m_combo)
        return ValueOrigin::Typed;
    if (m_picked)
        return ValueOrigin::FromList;
    const QString shown = m_combo->currentText();
    for (const Entry& e : entries()) {
        if (e.display == shown)
            return ValueOrigin::FromList;
    }
    return ValueOrigin::Typed;
}

void CellEditor::setProtected(bool isProtected) {
    m_protected = isProtected;
    const bool displayOnly = def().edit.displayOnly;
    if (m_line)
        m_line->setReadOnly(isProtected || displayOnly);
    if (m_combo) {
        // A protected drop-down is disabled outright; otherwise allowEdit alone decides whether
        // its text can be typed.
        m_combo->lineEdit()->setReadOnly(isProtected || !def().edit.allowEdit);
        m_combo->setEnabled(!isProtected);
    }
    if (m_check)
        m_check->setEnabled(!isProtected);
    // A tab order of 0 also removes focus, so neither tabbing nor clicking puts the cursor in such
    // a column.
    m_widget->setFocusPolicy(isProtected || def().tabOrder == 0 ? Qt::NoFocus : Qt::StrongFocus);
}

void CellEditor::setBackground(const QColor& color) {
    if (m_check && !color.isValid()) {
        // A check box fills nothing behind itself anyway; a transparent palette
        // would only hide the frame of its box.
        m_widget->setPalette(QPalette());
        return;
    }
    QPalette pal = m_widget->palette();
    // A valid colour fills Base, Button and Window; without one, only Base and Window become
    // transparent.
    if (color.isValid()) {
        pal.setColor(QPalette::Base, color);
        pal.setColor(QPalette::Button, color);
        pal.setColor(QPalette::Window, color);
    } else {
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Window, Qt::transparent);
    }
    m_widget->setPalette(pal);
    // A drop-down's line edit paints its own base, so it gets the same palette.
    if (m_combo)
        m_combo->lineEdit()->setPalette(pal);
}

} // namespace dw
