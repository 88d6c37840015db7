// The property language of a DataStore: Describe, Modify and Evaluate.

#include "platform/dw/datastore_internal.h"

namespace dw {

using namespace detail;

namespace {

// How deeply describe('evaluate(…)') may run inside the expressions it evaluates.
constexpr int kMaxEvaluateNesting = 8;

} // namespace

// ---------------------------------------------------------------------------
// Evaluate

Value DataStore::Evaluate(const QString& expression, long row) {
    // Compiles `expression` and evaluates it against `row`. When compiling fails, the compiler's
    // message goes to fail() and the result is a default Value, so callers cannot tell a failed
    // compile from an expression whose answer is that same default value.
    QString error;
    auto e = compile(expression, &error);
    if (!e) {
        fail(error);
        return {};
    }
    return e->evaluate(*this, row);
}

// Answers exactly one request through describeOne. Unlike Describe, it never splits on blanks, so
// a request with spaces outside its parentheses stays whole.
QString DataStore::describe(const QString& what) const {
    return describeOne(what);
}

// ---------------------------------------------------------------------------
// Describe and Modify

namespace {

// The objects of a definition as the property language sees them.
struct ObjectInfo {
    // Name as the definition spells it. Describe answers this spelling for "name" and lists it in
    // "datawindow.objects", while lookups compare it without regard to case.
    QString name;
    QString type; // "column", "compute", "text", "rectangle"
    Band band = Band::Detail;
    // Position in def.columns, def.computes or def.rects, chosen by `type`. Texts keep -1 because
    // they are reached through `text` or `synthesized` instead.
    int index = -1;
    // Points into def.texts of the definition the list was built from, so it is valid only while
    // that list is unchanged. It is null for a label made from a column's caption, which uses
    // `synthesized`.
    const Text* text = nullptr;
    Text synthesized; // label made from a column's caption
};

QString yesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// The reading of a "yes"/"no" property value, in any case.
bool isYes(const QString& v) {
    // Only "yes" counts as true, in any case. So "no", "1", "true" and the empty string all read
    // as false.
    return v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// A kind not covered by the switch falls through to an empty name.
QString editStyleName(EditKind k) {
    switch (k) {
    case EditKind::Edit:
        return QStringLiteral("edit");
    case EditKind::EditMask:
        return QStringLiteral("editmask");
    case EditKind::CheckBox:
        return QStringLiteral("checkbox");
    case EditKind::DropDownList:
        return QStringLiteral("ddlb");
    case EditKind::DropDownDW:
        return QStringLiteral("dddw");
    }
    return {};
}

// Reads one value of a Modify: 'quoted', "quoted" (~ escapes kept for the
// expression parser except ~t, which splits default and expression) or bare.
QString readModifyValue(const QString& s, qsizetype* pos) {
    // Example: from position 0 of `'a~'b~tc' rest`, the quote is ', "~'" gives ', "~t" gives a
    // tab, and the closing ' is skipped, so the result is "a'b\tc" and *pos stops at the blank.
    // Any other escape, such as ~n, is copied as both characters. Those are left for the
    // expression parser.
    const qsizetype n = s.size();
    qsizetype i = *pos;
    QString out;
    if (i < n && (s[i] == u'\'' || s[i] == u'"')) {
        const QChar quote = s[i++];
        while (i < n && s[i] != quote) {
            if (s[i] == u'~' && i + 1 < n) {
                const QChar e = s[i + 1];
                if (e == quote || e == u'~') {
                    out += e;
                    i += 2;
                    continue;
                }
                if (e == u't') {
                    out += u'\t';
                    i += 2;
                    continue;
                }
            }
            out += s[i++];
        }
        // Skips the closing quote only when there is one; an unterminated quoted value runs to the
        // end of the string.
        if (i < n)
            ++i;
    } else {
        // A bare value stops at the first whitespace, so the next name.property=value of a Modify
        // can follow it.
        while (i < n && !s[i].isSpace())
            out += s[i++];
    }
    *pos = i;
    return out;
}

// "default~texpression" keeps the expression part; a plain value is its own expression.
QString expressionPart(const QString& v) {
    // Example: Modify's value `'0~tif(x>1,255,0)'` reaches here as "0\tif(x>1,255,0)", and the
    // part kept is "if(x>1,255,0)". A value with no tab is kept whole.
    const qsizetype tab = v.indexOf(u'\t');
    return tab < 0 ? v : v.mid(tab + 1);
}

} // namespace

static ObjectInfo objectInfo(const QString& name, const QString& type, Band band, int index = -1) {
    ObjectInfo o;
    o.name = name;
    o.type = type;
    o.band = band;
    o.index = index;
    return o;
}

// Lists objects in a fixed order: texts, then caption labels the definition does not place itself,
// then placed columns, computes and rectangles. The `text` pointers point into `def`, so the list
// must not outlive a change to def.texts.
static QList<ObjectInfo> objectsOf(const DataWindowDefinition& def) {
    QList<ObjectInfo> out;
    const QString text = QStringLiteral("text");
    for (const Text& t : def.texts) {
        ObjectInfo o = objectInfo(t.name, text, t.band);
        o.text = &t;
        out << o;
    }
    // A column's caption becomes the label "<name>_t" unless the definition
    // places that label itself.
    for (const Column& c : def.columns) {
        if (c.label.isEmpty())
            continue;
        // Example: a column "emp_id" with label "Employee" gives a text "emp_id_t" saying
        // "Employee". It goes in the header band in a grid presentation and in the detail band
        // otherwise.
        const QString labelName = c.name + QStringLiteral("_t");
        bool present = false;
        for (const Text& t : def.texts)
            present = present || t.name.compare(labelName, Qt::CaseInsensitive) == 0;
        if (present)
            continue;
        ObjectInfo o =
            objectInfo(labelName, text, def.presentation == Presentation::Grid ? Band::Header : Band::Detail);
        // The label takes only the column's x and width; every other Text field keeps its default.
        o.synthesized = Text{.name = labelName, .band = o.band, .text = c.label, .x = c.x, .width = c.width};
        out << o;
    }
    for (int i = 0; i < def.columns.size(); ++i) {
        // Columns that are not placed are left out of this list, although describeOne still
        // answers them by name.
        if (def.columns[i].placed())
            out << objectInfo(def.columns[i].name, QStringLiteral("column"), Band::Detail, i);
    }
    for (int i = 0; i < def.computes.size(); ++i)
        out << objectInfo(def.computes[i].name, QStringLiteral("compute"), def.computes[i].band, i);
    for (int i = 0; i < def.rects.size(); ++i)
        out << objectInfo(def.rects[i].name, QStringLiteral("rectangle"), def.rects[i].band, i);
    return out;
}

// Splits "object.property"; an object given as "#n" names the n-th column.
// False when there is no object part or no such column.
static bool splitObjectProperty(const DataStore& ds, const DataWindowDefinition& def, const QString& lower,
                                QString* objName, QString* prop) {
    // Splits at the first dot, so the property may itself contain dots, as "edit.style" does. A
    // dot at position 0, or no dot at all, means there is no object part.
    const qsizetype dot = lower.indexOf(u'.');
    if (dot <= 0)
        return false;
    *objName = lower.left(dot);
    *prop = lower.mid(dot + 1);
    if (objName->startsWith(u'#')) {
        // An object "#n" is resolved to the column's own name, so later lookups by name find it. A
        // negative index rejects the whole request.
        const int idx = ds.columnIndex(*objName);
        if (idx < 0)
            return false;
        *objName = def.columns[idx].name;
    }
    return true;
}

// The position and size a placed column, text or computed field answers; a
// null text when `prop` is none of them.
template <class Placed> static QString placeProperty(const Placed& o, const QString& prop) {
    // Returns a null QString for other properties, so callers test isNull() rather than isEmpty().
    // A placed field's number is never empty.
    if (prop == QLatin1String("x"))
        return QString::number(o.x);
    if (prop == QLatin1String("y"))
        return QString::number(o.y);
    if (prop == QLatin1String("width"))
        return QString::number(o.width);
    if (prop == QLatin1String("height"))
        return QString::number(o.height);
    return {};
}

/// The position or size field a Modify of `prop` sets, or nullptr.
template <class Placed> static int* placeField(Placed& o, const QString& prop) {
    // The returned pointer lets Modify parse the value once, through its toInt, for any of the
    // four fields of any placed type.
    if (prop == QLatin1String("x"))
        return &o.x;
    if (prop == QLatin1String("y"))
        return &o.y;
    if (prop == QLatin1String("width"))
        return &o.width;
    if (prop == QLatin1String("height"))
        return &o.height;
    return nullptr;
}

// Example: "datawindow.name evaluate('a b', 1)" gives two requests. The blank inside the quotes
// and the one inside the parentheses do not split, and the quote characters stay in the request
// text.
QString DataStore::Describe(const QString& request) {
    // Several requests separated by blanks answer one line each.
    QStringList parts;
    QString cur;
    int depth = 0;
    QChar quote;
    for (const QChar c : request) {
        // Inside a quote every character, blanks and parentheses included, is copied until the
        // matching quote ends it.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c.isSpace() && depth == 0) {
            if (!cur.isEmpty())
                parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.isEmpty())
        parts << cur;
    QStringList answers;
    for (const QString& p : parts)
        answers << describeOne(p);
    // Gives one answer line per request, in request order; a request that is not understood
    // answers "!".
    return answers.join(u'\n');
}

// Matches case-insensitively by working on a lowered copy, while `r` keeps the original case for
// the expression text. It tries evaluate(…) first, then the fixed datawindow keys, then columns,
// graphs and the other objects. Anything left unmatched answers "!".
QString DataStore::describeOne(const QString& request) const {
    const QString bad = QStringLiteral("!");
    const QString r = request.trimmed();
    const QString lower = r.toLower();

    if (lower.startsWith(QLatin1String("evaluate("))) {
        // evaluate('expression', row)
        qsizetype pos = 9;
        while (pos < r.size() && r[pos].isSpace())
            ++pos;
        const QString expr = readModifyValue(r, &pos);
        // The row is the text between the first comma after the expression and the last ')'. For
        // example, evaluate('a+1', 3) gives expression "a+1" and row 3.
        const qsizetype comma = r.indexOf(u',', pos);
        const qsizetype close = r.lastIndexOf(u')');
        if (comma < 0 || close < comma)
            return bad;
        bool ok = false;
        // The row text must parse as a whole number once trimmed; otherwise the answer is "!".
        const long row = r.mid(comma + 1, close - comma - 1).trimmed().toLong(&ok);
        if (!ok)
            return bad;
        QString error;
        auto e = compile(expr, &error);
        if (!e) {
            // The compile message is kept in m_error while the answer itself stays "!".
            m_error = error;
            return bad;
        }
        // An expression may ask Describe to evaluate an expression that asks the
        // same again (a computed field naming itself through describe): a few
        // levels answer, deeper ones are refused rather than exhausting the stack.
        static thread_local int evaluating = 0;
        if (evaluating >= kMaxEvaluateNesting)
            return bad;
        ++evaluating;
        const Value v = e->evaluate(*this, row);
        --evaluating;
        return valueAsText(v);
    }
    if (lower == QLatin1String("datawindow.column.count"))
        return QString::number(columnCount());
    if (lower == QLatin1String("datawindow.objects")) {
        QStringList names;
        for (const ObjectInfo& o : objectsOf(m_def))
            names << o.name;
        return names.join(u'\t');
    }
    if (lower == QLatin1String("datawindow.table.select"))
        return m_def.select;
    if (lower == QLatin1String("datawindow.table.filter"))
        return m_def.filter.isEmpty() ? QStringLiteral("?") : m_def.filter;
    if (lower == QLatin1String("datawindow.table.sort"))
        return m_def.sort.isEmpty() ? QStringLiteral("?") : m_def.sort;
    if (lower == QLatin1String("datawindow.table.updatetable"))
        return m_def.updateTable;
    if (lower == QLatin1String("datawindow.readonly"))
        return yesNo(m_def.readOnly);
    if (lower == QLatin1String("datawindow.name"))
        return m_def.name;

    QString objName;
    QString prop;
    if (!splitObjectProperty(*this, m_def, lower, &objName, &prop))
        return bad;

    // Columns are addressable by name even when not placed on the layout.
    const int colIdx = m_def.columnIndex(objName);
    if (colIdx >= 0) {
        const Column& c = m_def.columns[colIdx];
        if (prop == QLatin1String("name"))
            return c.name;
        if (prop == QLatin1String("type"))
            return QStringLiteral("column");
        if (prop == QLatin1String("band"))
            return QStringLiteral("detail");
        // Ids count from 1: the first column answers "1".
        if (prop == QLatin1String("id"))
            return QString::number(colIdx + 1);
        if (prop == QLatin1String("coltype"))
            return columnTypeName(c.type, c.size);
        if (prop == QLatin1String("dbname"))
            return c.dbName;
        if (prop == QLatin1String("key"))
            return yesNo(c.key);
        if (prop == QLatin1String("update"))
            return yesNo(c.updatable);
        if (const QString place = placeProperty(c, prop); !place.isNull())
            return place;
        // Visibility answers "1"/"0", not the "yes"/"no" of key and update.
        if (prop == QLatin1String("visible"))
            return c.visible ? QStringLiteral("1") : QStringLiteral("0");
        if (prop == QLatin1String("format"))
            return c.format;
        if (prop == QLatin1String("tabsequence"))
            return QString::number(c.tabOrder);
        if (prop == QLatin1String("protect"))
            return c.protect;
        if (prop == QLatin1String("color"))
            return c.colorExpr;
        if (prop == QLatin1String("background.color"))
            return c.backgroundColorExpr;
        if (prop == QLatin1String("initial"))
            return c.initial;
        if (prop == QLatin1String("edit.style"))
            return editStyleName(c.edit.kind);
        if (prop == QLatin1String("edit.limit"))
            return QString::number(c.edit.limit);
        if (prop == QLatin1String("edit.displayonly"))
            return yesNo(c.edit.displayOnly);
        if (prop == QLatin1String("edit.password"))
            return yesNo(c.edit.password);
        if (prop == QLatin1String("editmask.mask"))
            return c.edit.mask;
        if (prop == QLatin1String("dddw.name"))
            return c.edit.dddwName;
        if (prop == QLatin1String("dddw.datacolumn"))
            return c.edit.dddwDataColumn;
        if (prop == QLatin1String("dddw.displaycolumn"))
            return c.edit.dddwDisplayColumn;
        if (prop == QLatin1String("dddw.allowedit") || prop == QLatin1String("ddlb.allowedit"))
            return yesNo(c.edit.allowEdit);
        // Each code-table entry is "display\tdata", and entries are joined by "/". For example,
        // two entries answer "Yes\tY/No\tN".
        if (prop == QLatin1String("values")) {
            QStringList entries;
            for (const CodeEntry& e : c.edit.codeTable)
                entries << e.display + u'\t' + e.data;
            return entries.join(u'/');
        }
        return bad;
    }

    if (const Graph* g = m_def.graph(objName)) {
        if (prop == QLatin1String("name"))
            return g->name;
        if (prop == QLatin1String("type"))
            return QStringLiteral("graph");
        if (prop == QLatin1String("title"))
            return g->title;
        if (prop == QLatin1String("category.label"))
            return g->categoryLabel;
        if (prop == QLatin1String("values.label"))
            return g->valueLabel;
        // The graph type answers as the number of its enum value.
        if (prop == QLatin1String("graphtype"))
            return QString::number(static_cast<int>(g->type));
        return bad;
    }

    // The object list is rebuilt for each request, and the first case-insensitive name match
    // decides the answer. Placed columns in the list were already answered above, so only texts,
    // caption labels, computes and rectangles get here.
    for (const ObjectInfo& o : objectsOf(m_def)) {
        if (o.name.compare(objName, Qt::CaseInsensitive) != 0)
            continue;
        if (prop == QLatin1String("name"))
            return o.name;
        if (prop == QLatin1String("type"))
            return o.type;
        if (prop == QLatin1String("band"))
            return bandName(o.band);
        if (o.type == QLatin1String("text")) {
            // A caption label answers from the copy held in its ObjectInfo, which lives in the
            // list for the length of this loop.
            const Text& t = o.text ? *o.text : o.synthesized;
            if (prop == QLatin1String("text"))
                return t.text;
            if (const QString place = placeProperty(t, prop); !place.isNull())
                return place;
            if (prop == QLatin1String("color"))
                return t.colorExpr;
            if (prop == QLatin1String("visible"))
                return t.visible ? QStringLiteral("1") : QStringLiteral("0");
            if (prop == QLatin1String("enabled"))
                return yesNo(t.enabled);
            if (prop == QLatin1String("tooltip.tip"))
                return t.tooltip;
            return bad;
        }
        if (o.type == QLatin1String("compute")) {
            const Computed& c = m_def.computes[o.index];
            if (prop == QLatin1String("expression"))
                return c.expression;
            if (prop == QLatin1String("format"))
                return c.format;
            if (prop == QLatin1String("coltype"))
                return columnTypeName(c.type, 0);
            if (const QString place = placeProperty(c, prop); !place.isNull())
                return place;
            if (prop == QLatin1String("visible"))
                return c.visible ? QStringLiteral("1") : QStringLiteral("0");
            if (prop == QLatin1String("color"))
                return c.colorExpr;
            return bad;
        }
        // Every listed type other than text and compute that can reach this point is a rectangle,
        // and its index selects from m_def.rects.
        const Rect& rc = m_def.rects[o.index];
        // A rectangle's visibility answers its expression text, not "1"/"0".
        if (prop == QLatin1String("visible"))
            return rc.visibleExpr;
        // Brush and pen colour both answer the rectangle's single colour.
        if (prop == QLatin1String("brush.color") || prop == QLatin1String("pen.color"))
            return QString::number(rc.color);
        if (const QString place = placeProperty(rc, prop); !place.isNull())
            return place;
        return bad;
    }
    return bad;
}

// Applies pairs from left to right and stops at the first error. Pairs before it stay applied, and
// the error text is returned. For example, "t.x=10 t.text='a b'" sets both, while "t.x=abc t.y=5"
// sets neither and returns the bad-value message.
QString DataStore::Modify(const QString& request) {
    // name.property=value, repeated; values quoted or bare.
    const qsizetype n = request.size();
    qsizetype i = 0;
    bool changed = false;
    QString result;
    while (i < n) {
        while (i < n && request[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = request.indexOf(u'=', i);
        if (eq < 0) {
            // The column number counts from 1 at the start of the request.
            result = QStringLiteral("Line 1 Column %1: incorrect syntax.").arg(i + 1);
            break;
        }
        const QString target = request.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && request[i].isSpace())
            ++i;
        // Advances i past the value, and past its closing quote when it has one.
        const QString value = readModifyValue(request, &i);
        const QString err = modifyOne(target, value);
        if (!err.isEmpty()) {
            result = err;
            break;
        }
        changed = true;
    }
    // m_error is written only when a pair failed; a successful Modify leaves an earlier error in
    // place.
    if (!result.isEmpty())
        m_error = result;
    if (changed) {
        // A column's name or type may have changed under a display index.
        m_displayIndexes.clear();
        for (DataStoreObserver* o : m_observers)
            o->definitionChanged();
    }
    return result;
}

// Returns an empty string on success and a message otherwise. Lookup order is: fixed datawindow
// keys, columns, graphs, texts, caption labels, computes, then rectangles. The first object whose
// name matches takes the request.
QString DataStore::modifyOne(const QString& target, const QString& value) {
    const QString lower = target.toLower();
    const QString unknown = QStringLiteral("Unknown property: %1").arg(target);
    if (lower == QLatin1String("datawindow.table.select")) {
        m_def.select = value;
        return {};
    }
    if (lower == QLatin1String("datawindow.readonly")) {
        // "yes" in any case, or exactly "1", makes the store read-only; any other value clears it.
        m_def.readOnly = isYes(value) || value == u'1';
        return {};
    }
    if (lower == QLatin1String("datawindow.table.updatetable")) {
        m_def.updateTable = value;
        return {};
    }
    if (lower == QLatin1String("datawindow.detail.color")) {
        m_def.rowColorExpr = expressionPart(value);
        return {};
    }
    QString objName;
    QString prop;
    if (!splitObjectProperty(*this, m_def, lower, &objName, &prop))
        return unknown;
    // On a value that is not an integer, the field keeps its old value and the message names the
    // target. For example, "t.width=abc" gives "Bad value for t.width: abc".
    auto toInt = [&](int* field, const QString& v) -> QString {
        bool ok = false;
        const int x = v.toInt(&ok);
        if (!ok)
            return QStringLiteral("Bad value for %1: %2").arg(target, v);
        *field = x;
        return {};
    };
    const int colIdx = m_def.columnIndex(objName);
    if (colIdx >= 0) {
        Column& c = m_def.columns[colIdx];
        if (prop == QLatin1String("protect"))
            c.protect = expressionPart(value);
        else if (prop == QLatin1String("color"))
            c.colorExpr = expressionPart(value);
        else if (prop == QLatin1String("background.color"))
            c.backgroundColorExpr = expressionPart(value);
        else if (prop == QLatin1String("visible"))
            c.visible = value != u'0';
        else if (prop == QLatin1String("format"))
            c.format = value;
        else if (prop == QLatin1String("tabsequence"))
            return toInt(&c.tabOrder, value);
        else if (prop == QLatin1String("x"))
            return toInt(&c.x, value);
        else if (prop == QLatin1String("y"))
            return toInt(&c.y, value);
        else if (prop == QLatin1String("width"))
            return toInt(&c.width, value);
        else if (prop == QLatin1String("height"))
            return toInt(&c.height, value);
        else if (prop == QLatin1String("initial"))
            c.initial = value;
        else if (prop == QLatin1String("edit.limit"))
            return toInt(&c.edit.limit, value);
        else if (prop == QLatin1String("edit.displayonly"))
            c.edit.displayOnly = isYes(value);
        else if (prop == QLatin1String("dddw.name"))
            c.edit.dddwName = value;
        else if (prop == QLatin1String("update"))
            c.updatable = isYes(value);
        else if (prop == QLatin1String("key"))
            c.key = isYes(value);
        else
            return unknown;
        return {};
    }
    // Graphs are looked up by name only here; Describe finds them through m_def.graph().
    for (Graph& g : m_def.graphs) {
        if (g.name.compare(objName, Qt::CaseInsensitive) != 0)
            continue;
        if (prop == QLatin1String("title"))
            g.title = value;
        else if (prop == QLatin1String("category.label"))
            g.categoryLabel = value;
        else if (prop == QLatin1String("values.label"))
            g.valueLabel = value;
        else
            return unknown;
        return {};
    }
    for (Text& t : m_def.texts) {
        if (t.name.compare(objName, Qt::CaseInsensitive) != 0)
            continue;
        // Position and size are tried first, so those four properties behave alike for texts,
        // computes and rectangles.
        if (int* place = placeField(t, prop))
            return toInt(place, value);
        if (prop == QLatin1String("text"))
            t.text = value;
        else if (prop == QLatin1String("visible"))
            t.visible = value != u'0';
        else if (prop == QLatin1String("enabled"))
            t.enabled = isYes(value) || value == u'1';
        else if (prop == QLatin1String("tooltip.tip"))
            t.tooltip = value;
        else if (prop == QLatin1String("color"))
            t.colorExpr = expressionPart(value);
        else
            return unknown;
        return {};
    }
    // A synthesized caption "<column>_t" lives in the column's label.
    if (objName.endsWith(QLatin1String("_t"))) {
        // Drops the two characters of "_t" to find the column's name.
        const int idx = m_def.columnIndex(objName.left(objName.size() - 2));
        if (idx >= 0 && !m_def.columns[idx].label.isEmpty() && prop == QLatin1String("text")) {
            m_def.columns[idx].label = value;
            return {};
        }
    }
    for (Computed& c : m_def.computes) {
        if (c.name.compare(objName, Qt::CaseInsensitive) != 0)
            continue;
        if (int* place = placeField(c, prop))
            return toInt(place, value);
        if (prop == QLatin1String("expression")) {
            QString error;
            // The new expression is parsed against this store before it is stored. On a parse
            // error the old expression stays and the parser's message is returned.
            if (!Expression::parse(value, *this, &error))
                return error;
            c.expression = value;
        } else if (prop == QLatin1String("format"))
            c.format = value;
        else if (prop == QLatin1String("visible"))
            c.visible = value != u'0';
        else if (prop == QLatin1String("color"))
            c.colorExpr = expressionPart(value);
        else
            return unknown;
        return {};
    }
    for (Rect& rc : m_def.rects) {
        if (rc.name.compare(objName, Qt::CaseInsensitive) != 0)
            continue;
        if (int* place = placeField(rc, prop))
            return toInt(place, value);
        // A rectangle's visibility is stored as an expression, keeping only the part after a ~t.
        if (prop == QLatin1String("visible"))
            rc.visibleExpr = expressionPart(value);
        else
            return unknown;
        return {};
    }
    // No object took the name, or the name was empty after the split.
    return unknown;
}

} // namespace dw
