#pragma once

#include "platform/dw/datastore.h"
#include "platform/dw/views/pick_list_watch.h"

#include <QComboBox>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace dw {

/// Where the value of an item came from, as far as the user's last edit tells.
enum class ValueOrigin {
    Program,  ///< retrieved, set by the program, or never edited
    FromList, ///< picked from a drop-down, or typed exactly as an entry's display text
    Typed,    ///< free text the user typed that no entry of the drop-down shows
};

/// A drop-down that remembers whether the user picked an entry or typed.
class DropDownBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownBox(QWidget* parent = nullptr);
    /// Called before the list opens, so that it shows the child's current rows.
    std::function<void()> beforePopup;
    void showPopup() override;
};

/// The editor of one column, built from the column's edit style: a line edit
/// (limit, display-only, password, edit mask), a check box, or a drop-down over a
/// code table or a child DataWindow. It shows one row's item and hands back the
/// text the user entered in the item's stored form (a drop-down answers the data
/// value of the entry, a check box its on/off value). It never writes the store:
/// the DataWindow runs the entered text through its events and then SetItem.
class CellEditor : public QObject, private DataStoreObserver {
    Q_OBJECT
public:
    /// `column` counts from 1. The widget is created as a child of `parent`.
    CellEditor(DataStore& store, int column, QWidget* parent);
    ~CellEditor() override;

    QWidget* widget() const { return m_widget; }
    /// The CellEditor whose widget (or a drop-down's line edit) this is, or nullptr.
    static CellEditor* of(const QObject* widget);
    /// Widgets that take key and mouse input (a drop-down's line edit as well).
    QList<QWidget*> inputWidgets() const;
    int column() const { return m_column; }
    QString columnName() const;

    /// Loads the item of `row`: the display text, or with `editing` the edit text.
    /// Clears the dirty flag.
    void showValue(long row, bool editing);
    /// The entered text in stored form (for drop-downs the mapped data value).
    QString dataText() const;
    ValueOrigin origin() const;
    /// The text the editor shows right now.
    QString text() const;
    void setText(const QString& text);

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    /// Protected or display-only editors take no input.
    void setProtected(bool isProtected);
    bool isProtected() const { return m_protected; }
    void setBackground(const QColor& color);
    /// The entries of a drop-down again when the child's rows have changed since
    /// they were last taken (or the list was never filled).
    void refreshEntries();

signals:
    /// The user changed the text (each keystroke): the runtime's editchanged.
    void edited(const QString& text);
    /// A check box was clicked or a drop-down entry picked: the value is to be
    /// accepted at once.
    void commitRequested();

private:
    struct Entry {
        QString display;
        QString data;
    };
    const Column& def() const;
    QList<Entry> entries() const;
    QString editText(long row) const;
    void buildLineEdit();
    void showLineText(const QString& text);
    void buildCheckBox();
    void buildDropDown();
    /// A new definition of the store drops its children: the entries are taken again.
    void definitionChanged() override;

    DataStore& m_store;
    int m_column;
    QPointer<QWidget> m_widget;
    QLineEdit* m_line = nullptr;
    QCheckBox* m_check = nullptr;
    DropDownBox* m_combo = nullptr;
    QString m_maskPattern; ///< runtime mask for dates ("yyyy-mm-dd hh:mm:ss"), else empty
    int m_limit = 0;       ///< most characters a line edit takes; 0 for no limit
    bool m_dirty = false;
    bool m_picked = false;
    bool m_loading = false;
    bool m_protected = false;
    // A drop-down over a child DataWindow takes its entries (and their row
    // colours) again only when the child's rows or the columns it shows have
    // changed: a form shows its row again on every item set, and comparing a
    // child of thousands of rows each time made a save wait.
    std::unique_ptr<PickListWatch> m_childWatch; ///< drop-downs over a child only
    bool m_entriesStale = true;
    const DataStore* m_entriesChild = nullptr;
    QString m_entriesDisplay; ///< the child's display and data columns the entries were taken from
    QString m_entriesData;
    /// The index of the first entry showing each text, for the entry a value shows.
    QHash<QString, int> m_entryIndex;
    int indexOfEntry(const QString& display) const { return m_entryIndex.value(display, -1); }
};

/// The runtime's date edit mask as a Qt input mask ("yyyy-mm-dd" → "9999-99-99");
/// empty for masks that are not date masks.
QString qtInputMaskFor(const QString& runtimeMask);

} // namespace dw
