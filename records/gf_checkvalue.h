#pragma once

#include <QString>

namespace dw {
class DataStore;
}

/// The code-table lookup `gf_checkvalue`: turns the value of a coded field into
/// the `DictDetail.ID` of its class, as decimal text, adding a row for a name the
/// class does not hold yet. Every statement runs on `sqlca` with bound values;
/// nothing is committed or rolled back here, so an added row belongs to the
/// caller's transaction. No message is shown: the caller decides what an empty
/// result means, and after an empty result for a non-empty value `sqlca`'s
/// `SQLCode` is -1 (with `SQLErrText`) when the database refused a statement.
namespace records {

/// What a coded field's value is.
enum class CodeValue {
    Picked, ///< an ID taken from the pick-list (a number); a text that is no number is a name
    Name,   ///< a name, whatever it looks like: digits typed by the user or read from a file are names
};

/// The code of `pname` in class `pclass`:
/// - "" for the empty text (nothing is read);
/// - a picked number: the ID as decimal text when the class holds that row, else "";
/// - a name: the ID of the class's row of that name (compared as the database
///   compares text; the smallest ID when the class holds it twice), else the ID
///   of a new row with the class's largest DCode plus one (1 for an empty class
///   or one whose codes are all below 1) and, for class "pname", the last five
///   characters of the name as short name; "" when the database refuses it.
/// After an addition the drop-down child of `pdw`'s column named `pclass` (when
/// there is one) is read again so that it lists the new row. `pdw` may be null.
QString gf_checkvalue(dw::DataStore* pdw, const QString& pclass, const QString& pname,
                      CodeValue kind = CodeValue::Picked);

/// Why a non-empty value came back from gf_checkvalue() without a code: the
/// database's text when it refused a statement, else that the picked number is
/// no ID of the class, named by its caption. Read it right after the call.
QString codeFailureReason(const QString& pclass, const QString& pname);

} // namespace records
