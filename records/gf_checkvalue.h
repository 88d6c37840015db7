#pragma once

#include <QString>

namespace dw {
class DataStore;
}
class Transaction;

/// The code-table lookup: turns the value of a coded field into the `DictDetail.ID`
/// of its class, as decimal text, adding a row for a name the class does not hold
/// yet. Every statement runs on the caller's transaction with bound values; nothing is committed or
/// rolled back here, so an added row belongs to the caller's transaction. No
/// message is shown: the caller decides what an empty result means.
namespace records {

/// What a coded field's value is.
enum class CodeValue {
    Picked, ///< an ID taken from the pick-list (a whole number); a text that is no number is a name
    Name,   ///< a name, whatever it looks like: digits typed by the user or read from a file are names
};

/// The outcome of one lookup: the ID as decimal text (empty when the value was
/// empty or did not resolve) and, when a non-empty value did not resolve, why.
struct CodeLookup {
    QString id;
    QString error;
    bool added = false; ///< a new DictDetail row was inserted
};

/// Resolves `value` in class `pclass` on `trans`. A picked whole number must be an
/// ID of the class. A name is found ignoring letter case (as the database compares
/// text); when the class holds it more than once, the row with the smallest ID
/// answers. A missing name is inserted with the class's largest DCode plus one (1
/// for an empty class) and, for class "pname", the last five characters of the
/// name as short name; its ID comes from the insert itself. After an insert, the
/// drop-down child of `pdw`'s column named `pclass` (when there is one) is read
/// again so that it lists the new row. `pdw` may be null.
[[nodiscard]] CodeLookup lookupCode(Transaction& trans, dw::DataStore* pdw, const QString& pclass,
                                    const QString& value, CodeValue kind);

} // namespace records
