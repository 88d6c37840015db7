// The lexer and parser of the expression language, and Expression itself.

#include "platform/dw/expression.h"

#include "platform/dw/expression_nodes.h"
#include "platform/text/runtime.h"

#include <QDateTime>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace dw {

namespace {

using namespace expr;

// One row of the function table: the name as the lexer hands it over (already lower case), the Fn
// the Call node gets, and the argument count that parseCall checks once all the arguments have
// been read.
struct FnSpec {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Searched from the top by parseCall, and the first equal name wins. Several spellings lead to one
// Fn: "integer" reads as Long, and "number", "real" and "double" all read as Real.
constexpr FnSpec kFunctions[] = {
    {"string", Fn::String, 1, 2},     {"if", Fn::If, 3, 3},
    {"mod", Fn::Mod, 2, 2},           {"rgb", Fn::Rgb, 3, 3},
    {"getrow", Fn::GetRow, 0, 0},     {"currentrow", Fn::CurrentRow, 0, 0},
    {"sum", Fn::Sum, 1, 1},           {"count", Fn::Count, 1, 1},
    {"avg", Fn::Avg, 1, 1},           {"max", Fn::Max, 1, 1},
    {"min", Fn::Min, 1, 1},           {"lookupdisplay", Fn::LookupDisplay, 1, 1},
    {"today", Fn::Today, 0, 0},       {"now", Fn::Now, 0, 0},
    {"date", Fn::Date, 1, 3},         {"datetime", Fn::DateTime, 1, 2},
    {"isnull", Fn::IsNull, 1, 1},     {"trim", Fn::Trim, 1, 1},
    {"lefttrim", Fn::LeftTrim, 1, 1}, {"righttrim", Fn::RightTrim, 1, 1},
    {"len", Fn::Len, 1, 1},           {"left", Fn::Left, 2, 2},
    {"right", Fn::Right, 2, 2},       {"mid", Fn::Mid, 2, 3},
    {"pos", Fn::Pos, 2, 3},           {"upper", Fn::Upper, 1, 1},
    {"lower", Fn::Lower, 1, 1},       {"long", Fn::Long, 1, 1},
    {"integer", Fn::Long, 1, 1},      {"dec", Fn::Dec, 1, 1},
    {"number", Fn::Real, 1, 1},       {"real", Fn::Real, 1, 1},
    {"double", Fn::Real, 1, 1},       {"abs", Fn::Abs, 1, 1},
    {"round", Fn::Round, 2, 2},       {"truncate", Fn::Truncate, 2, 2},
    {"year", Fn::Year, 1, 1},         {"month", Fn::Month, 1, 1},
    {"day", Fn::Day, 1, 1},           {"hour", Fn::Hour, 1, 1},
    {"minute", Fn::Minute, 1, 1},     {"second", Fn::Second, 1, 1},
    {"describe", Fn::Describe, 1, 1}, {"isnumber", Fn::IsNumber, 1, 1},
    {"isdate", Fn::IsDate, 1, 1},     {"fill", Fn::Fill, 2, 2},
    {"space", Fn::Space, 1, 1},       {"int", Fn::Int, 1, 1},
    {"ceiling", Fn::Ceiling, 1, 1},   {"sign", Fn::Sign, 1, 1},
};

enum class Tok { End, Number, String, Name, Op, LParen, RParen, Comma };

// `number` is set only for Number tokens; for strings `text` holds the value with its quotes and
// escapes already resolved.
struct Token {
    Tok kind = Tok::End;
    QString text; // name (lower case), operator, or the string's value
    Value number;
};

// How deeply parentheses, function calls and computed fields may nest. Parsing
// and evaluation recurse once per level, so a bound on it bounds the stack they
// use; no expression a person writes comes near it.
constexpr int kMaxNesting = 100;

// Recursive descent with one token of lookahead in m_tok. Each parse method starts at its first
// token and returns with m_tok on the first token it did not use. It returns null on failure, with
// m_error holding the first message.
class Parser {
public:
    // `depth` counts computed fields being expanded inside one another. `nesting` carries the
    // caller's parenthesis and call level, so that kMaxNesting bounds outer and inner text
    // together.
    Parser(const QString& text, const ExpressionContext& ctx, int depth, int nesting = 0)
        : m_s(text), m_ctx(ctx), m_depth(depth), m_nesting(nesting) {}

    // An empty or all-blank text lexes straight to End, so parseOr fails with "unexpected end of
    // expression". Text left after a complete expression is an error: "a b" fails on "b".
    NodePtr parseAll() {
        if (!advance())
            return nullptr;
        NodePtr n = parseOr();
        if (n && m_tok.kind != Tok::End)
            return error(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return n;
    }
    QString errorText() const { return m_error; }
    /// Whether a call read so far looks beyond the rows' items.
    bool readsBeyondItems() const { return m_beyondItems; }

private:
    // Only the first message is kept, so the nulls passed back up while unwinding cannot replace
    // the real cause. It returns null so callers can write `return error(...)`.
    NodePtr error(const QString& text) {
        if (m_error.isEmpty())
            m_error = text;
        return nullptr;
    }

    // One level deeper for as long as it lives; false when that is too deep.
    class Nested {
    public:
        // The count goes up even when the level is already too deep. The destructor lowers it on
        // every return path, so a failed branch leaves the count as it found it.
        explicit Nested(Parser& p) : m_p(p) { ++m_p.m_nesting; }
        ~Nested() { --m_p.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        bool ok() {
            if (m_p.m_nesting <= kMaxNesting)
                return true;
            m_p.error(QStringLiteral("expression nested too deeply"));
            return false;
        }

    private:
        Parser& m_p;
    };

    bool isKeyword(const char* kw) const {
        return m_tok.kind == Tok::Name && m_tok.text == QLatin1String(kw);
    }

    // The lexer. It skips white space and reads one token into m_tok. At the end of the text it
    // gives an End token and true. On a lexical error it sets m_error directly and returns false.
    bool advance() {
        const qsizetype n = m_s.size();
        while (m_pos < n && m_s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= n)
            return true;
        const QChar ch = m_s[m_pos];
        // A number starts with a digit, or with a dot followed by a digit, so ".5" is a number. A
        // lone "." reaches the operator switch and is rejected.
        if (ch.isDigit() || (ch == u'.' && m_pos + 1 < n && m_s[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            bool dot = false;
            // At most one dot is taken. "1.2.3" lexes as "1.2" and then ".3", and the parser later
            // fails on the second number.
            while (m_pos < n && (m_s[m_pos].isDigit() || (m_s[m_pos] == u'.' && !dot))) {
                if (m_s[m_pos] == u'.')
                    dot = true;
                ++m_pos;
            }
            // The exponent is taken only when digits follow it, so in "2e" the "e" is left to lex
            // as a name. Setting `dot` makes any exponent a decimal: "1e3" becomes 1000.0, not the
            // whole number 1000.
            if (m_pos < n && (m_s[m_pos] == u'e' || m_s[m_pos] == u'E')) {
                qsizetype p = m_pos + 1;
                if (p < n && (m_s[p] == u'+' || m_s[p] == u'-'))
                    ++p;
                if (p < n && m_s[p].isDigit()) {
                    dot = true;
                    m_pos = p;
                    while (m_pos < n && m_s[m_pos].isDigit())
                        ++m_pos;
                }
            }
            const QString t = m_s.mid(start, m_pos - start);
            m_tok.kind = Tok::Number;
            m_tok.text = t;
            // A whole number beyond 64 bits is read as a decimal; one beyond a
            // double's range is no number at all.
            bool ok = false;
            // A whole number that does not fit fails toLongLong. For example,
            // "9223372036854775808" leaves ok false and so falls through to the double reading.
            if (!dot)
                m_tok.number = Value(static_cast<std::int64_t>(t.toLongLong(&ok)));
            if (!ok) {
                const double d = t.toDouble(); // infinite when too large, 0 when too small
                if (!std::isfinite(d)) {
                    m_error = QStringLiteral("number out of range: %1").arg(t);
                    return false;
                }
                m_tok.number = Value(d);
            }
            return true;
        }
        // Either quote opens a string, and the other quote inside it is plain text. After `~`, the
        // letters t, n and r stand for tab, newline and return; any other character is taken as it
        // is, so "~'" gives a quote and "~~" gives a tilde.
        if (ch == u'\'' || ch == u'"') {
            const QChar quote = ch;
            ++m_pos;
            QString out;
            while (true) {
                if (m_pos >= n) {
                    m_error = QStringLiteral("unterminated string");
                    return false;
                }
                const QChar c = m_s[m_pos++];
                if (c == quote)
                    break;
                // A `~` as the last character of the whole text is kept as it is, and the loop
                // then reports an unterminated string.
                if (c == u'~' && m_pos < n) {
                    const QChar e = m_s[m_pos++];
                    switch (e.unicode()) {
                    case 't':
                        out += u'\t';
                        break;
                    case 'n':
                        out += u'\n';
                        break;
                    case 'r':
                        out += u'\r';
                        break;
                    default:
                        out += e;
                    }
                    continue;
                }
                out += c;
            }
            m_tok.kind = Tok::String;
            m_tok.text = out;
            return true;
        }
        // Names may hold `#` and `$`, so "#3" is a single name token. Lower-casing here is what
        // makes keywords, functions and names match without regard to case.
        if (ch.isLetter() || ch == u'_' || ch == u'#' || ch == u'$') {
            const qsizetype start = m_pos;
            while (m_pos < n && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_' || m_s[m_pos] == u'#' ||
                                 m_s[m_pos] == u'$'))
                ++m_pos;
            m_tok.kind = Tok::Name;
            m_tok.text = m_s.mid(start, m_pos - start).toLower();
            return true;
        }
        ++m_pos;
        switch (ch.unicode()) {
        case '(':
            m_tok.kind = Tok::LParen;
            m_tok.text = QStringLiteral("(");
            return true;
        case ')':
            m_tok.kind = Tok::RParen;
            m_tok.text = QStringLiteral(")");
            return true;
        case ',':
            m_tok.kind = Tok::Comma;
            m_tok.text = QStringLiteral(",");
            return true;
        // These make `<=`, `>=`, `<>` and `!=` one token each. `=<` is two tokens, and a `!`
        // without `=` is refused.
        case '<':
        case '>':
        case '!':
            m_tok.kind = Tok::Op;
            m_tok.text = ch;
            if (m_pos < n && (m_s[m_pos] == u'=' || (ch == u'<' && m_s[m_pos] == u'>')))
                m_tok.text += m_s[m_pos++];
            if (m_tok.text == QLatin1String("!")) {
                m_error = QStringLiteral("unexpected \"!\"");
                return false;
            }
            return true;
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
            m_tok.kind = Tok::Op;
            m_tok.text = ch;
            return true;
        default:
            m_error = QStringLiteral("unexpected \"%1\"").arg(ch);
            return false;
        }
    }

    // After a lexical error the token is reset to End, so no caller acts on the stale token. The
    // message is already in m_error.
    bool next() {
        if (!advance()) {
            m_tok = Token{};
            return false;
        }
        return true;
    }

    // Precedence from loosest to tightest: or, and, not, one comparison, + and -, then * / ^ at a
    // single level, then signs, then primaries. Because ^ shares a level with *, "2*3^2" groups
    // from the left as (2*3)^2 = 36.
    NodePtr parseOr() {
        return parseChain(&Parser::parseAnd,
                          [this] { return isKeyword("or") ? std::optional(Op::Or) : std::nullopt; });
    }

    NodePtr parseAnd() {
        return parseChain(&Parser::parseNot,
                          [this] { return isKeyword("and") ? std::optional(Op::And) : std::nullopt; });
    }

    // The operator at the current token, for the operators `ops` lists.
    std::optional<Op> symbol(std::initializer_list<std::pair<char16_t, Op>> ops) const {
        if (m_tok.kind != Tok::Op || m_tok.text.size() != 1)
            return std::nullopt;
        for (const auto& [ch, op] : ops) {
            if (m_tok.text[0] == QChar(ch))
                return op;
        }
        return std::nullopt;
    }

    // Operands joined by the operators that `joiner` recognises, grouped from the
    // left: one Chain node, however many there are.
    template <typename Joiner> NodePtr parseChain(NodePtr (Parser::*operand)(), Joiner joiner) {
        // A lone operand comes back unwrapped, with no Chain around it. Otherwise ops ends up one
        // shorter than operands: "a + b - c" gives operands [a, b, c] and ops [Add, Sub].
        NodePtr first = (this->*operand)();
        if (!first)
            return nullptr;
        std::optional<Op> op = joiner();
        if (!op)
            return first;
        auto chain = std::make_unique<Chain>();
        chain->operands.push_back(std::move(first));
        // The joiner is asked again about the token that the last operand stopped at, which is how
        // the loop knows whether another operand follows.
        for (; op; op = joiner()) {
            if (!next())
                return nullptr;
            NodePtr r = (this->*operand)();
            if (!r)
                return nullptr;
            chain->ops.push_back(*op);
            chain->operands.push_back(std::move(r));
        }
        return chain;
    }

    // A run of `not` collapses by parity: three become one and two stay two. The Unary's `times`
    // carries the result.
    NodePtr parseNot() {
        int nots = 0;
        while (isKeyword("not")) {
            if (!next())
                return nullptr;
            ++nots;
        }
        NodePtr a = parseComparison();
        if (!a || nots == 0)
            return a;
        return std::make_unique<Unary>(true, std::move(a), nots % 2 ? 1 : 2);
    }

    // A comparison has at most one operator. In "a < b < c", the second `<` is still in m_tok when
    // control is back in parseAll, which reports it as unexpected.
    NodePtr parseComparison() {
        NodePtr l = parseAdditive();
        if (!l)
            return nullptr;
        bool negate = false;
        // `not` placed after the left side is valid only as "not like" or "not in".
        if (isKeyword("not")) {
            negate = true;
            if (!next())
                return nullptr;
            if (!isKeyword("like") && !isKeyword("in"))
                return error(QStringLiteral("\"like\" or \"in\" expected after \"not\""));
        }
        // The list items are additive expressions, so a comparison or `and` inside the list needs
        // parentheses. An empty list "in ()" fails in parsePrimary on ")".
        if (isKeyword("in")) {
            if (!next() || m_tok.kind != Tok::LParen)
                return error(QStringLiteral("\"(\" expected after \"in\""));
            auto list = std::make_unique<InList>();
            list->arg = std::move(l);
            list->negate = negate;
            do {
                if (!next())
                    return nullptr;
                NodePtr item = parseAdditive();
                if (!item)
                    return nullptr;
                list->items.push_back(std::move(item));
            } while (m_tok.kind == Tok::Comma);
            if (m_tok.kind != Tok::RParen)
                return error(QStringLiteral("\")\" expected"));
            if (!next())
                return nullptr;
            return list;
        }
        // Any other token, such as ")" or a keyword, ends the comparison, and the left side is
        // handed back for the caller to deal with.
        Op op;
        if (isKeyword("like")) {
            op = Op::Like;
        } else if (m_tok.kind == Tok::Op) {
            const QString& t = m_tok.text;
            if (t == QLatin1String("="))
                op = Op::Eq;
            else if (t == QLatin1String("<>") || t == QLatin1String("!="))
                op = Op::Ne;
            else if (t == QLatin1String("<"))
                op = Op::Lt;
            else if (t == QLatin1String(">"))
                op = Op::Gt;
            else if (t == QLatin1String("<="))
                op = Op::Le;
            else if (t == QLatin1String(">="))
                op = Op::Ge;
            else
                return l;
        } else {
            return l;
        }
        if (!next())
            return nullptr;
        NodePtr r = parseAdditive();
        if (!r)
            return nullptr;
        auto binary = std::make_unique<Binary>(op, std::move(l), std::move(r));
        binary->bindLiterals();
        NodePtr cmp = std::move(binary);
        // `like` is never rewritten, because CanonicalCompare orders by time and a `like` pattern
        // does not follow that order.
        if (op != Op::Like)
            cmp = canonicalComparison(op, std::move(cmp));
        // The negation is wrapped around the node after any rewrite, so "not like" evaluates the
        // `like` first and then negates it.
        if (negate)
            cmp = std::make_unique<Unary>(true, std::move(cmp));
        return cmp;
    }

    // Rewrites string(x, 'yyyy-mm-dd hh:mm:ss') <op> '<canonical literal>' into a
    // CanonicalCompare; other comparisons stay as they are.
    static NodePtr canonicalComparison(Op op, NodePtr node) {
        // `node` is always the Binary that parseComparison has just built. Only the form
        // string(...) op literal qualifies, so a literal on the left side keeps the general path.
        auto* bin = static_cast<Binary*>(node.get());
        auto* call = dynamic_cast<Call*>(bin->l.get());
        auto* lit = dynamic_cast<Literal*>(bin->r.get());
        if (!call || !lit || call->fn != Fn::String || !call->constantFormat ||
            call->stringFormat != QLatin1String("yyyy-mm-dd hh:mm:ss") ||
            lit->value.type() != Value::Type::Text)
            return node;
        const QString text = lit->value.toText();
        const QDateTime dt = rt::parseDateTime(text);
        // The literal has to be exactly the canonical text of the time it parses to. Only then
        // does comparing times give the same answer as comparing the two texts; any other literal
        // keeps the Binary.
        if (!dt.isValid() || rt::canonicalDateTime(dt) != text)
            return node;
        auto fast = std::make_unique<CanonicalCompare>();
        fast->op = op;
        // This pointer is into the tree now owned by `general`. Both live in the same node, so it
        // stays valid as long as the node does.
        fast->arg = call->args[0].get();
        fast->key = wallClock(dt);
        fast->general = std::move(node);
        return fast;
    }

    // The sides of "2 - -3" are split here: the chain takes the first `-`, and parseUnary reads
    // the second as a sign.
    NodePtr parseAdditive() {
        return parseChain(&Parser::parseMultiplicative, [this] {
            return symbol({{u'+', Op::Add}, {u'-', Op::Sub}});
        });
    }

    NodePtr parseMultiplicative() {
        return parseChain(&Parser::parseUnary, [this] {
            return symbol({{u'*', Op::Mul}, {u'/', Op::Div}, {u'^', Op::Pow}});
        });
    }

    // Signs bind tighter than ^, so "-2^2" is (-2)^2 = 4. A leading `+` alone adds no node. "--x"
    // and "-+-x" each count two minuses and become Unary with times 2.
    NodePtr parseUnary() {
        int minus = 0;
        bool signs = false;
        for (std::optional<Op> sign; (sign = symbol({{u'+', Op::Add}, {u'-', Op::Sub}}));) {
            if (!next())
                return nullptr;
            signs = true;
            minus += *sign == Op::Sub;
        }
        NodePtr a = parsePrimary();
        if (!a || !signs || minus == 0)
            return a;
        return std::make_unique<Unary>(false, std::move(a), minus % 2 ? 1 : 2);
    }

    NodePtr parsePrimary() {
        switch (m_tok.kind) {
        // The value is copied out before next() overwrites the token.
        case Tok::Number: {
            Value v = m_tok.number;
            if (!next())
                return nullptr;
            return std::make_unique<Literal>(v);
        }
        case Tok::String: {
            Value v(m_tok.text);
            if (!next())
                return nullptr;
            return std::make_unique<Literal>(v);
        }
        // Parentheses add no node of their own; the inner tree is returned as it is. They do count
        // one level toward kMaxNesting.
        case Tok::LParen: {
            Nested nested(*this);
            if (!nested.ok() || !next())
                return nullptr;
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (m_tok.kind != Tok::RParen)
                return error(QStringLiteral("\")\" expected"));
            if (!next())
                return nullptr;
            return inner;
        }
        case Tok::Name:
            return parseName();
        case Tok::End:
            return error(QStringLiteral("unexpected end of expression"));
        default:
            return error(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        }
    }

    // A name followed by "(" is a call. Otherwise true, false and null are checked before columns,
    // so these three words always read as literals. Then come "#n", named columns and computed
    // fields, in that order.
    NodePtr parseName() {
        const QString name = m_tok.text;
        if (!next())
            return nullptr;
        if (m_tok.kind == Tok::LParen)
            return parseCall(name);
        if (name == QLatin1String("true") || name == QLatin1String("false"))
            return std::make_unique<Literal>(boolValue(name == QLatin1String("true")));
        if (name == QLatin1String("null"))
            return std::make_unique<Literal>(Value());
        // "#n" counts from 1: "#3" becomes index 2, provided the context knows "#3". "#0", "#x"
        // and unknown numbers are errors.
        if (name.startsWith(u'#')) {
            bool ok = false;
            const int number = name.mid(1).toInt(&ok);
            if (!ok || number < 1 || m_ctx.columnIndex(QStringLiteral("#%1").arg(number)) < 0)
                return error(QStringLiteral("unknown column \"%1\"").arg(name));
            return std::make_unique<ColumnNode>(number - 1);
        }
        const int index = m_ctx.columnIndex(name);
        if (index >= 0)
            return std::make_unique<ColumnNode>(index);
        // A null text means no field of that name. An empty definition is not null, so it is
        // parsed and fails as an empty expression.
        const QString computed = m_ctx.computedExpression(name);
        if (!computed.isNull()) {
            // A field that refers to itself expands again and again, until the chain is deeper
            // than 16. Any legitimate chain that deep is reported the same way.
            if (m_depth > 16)
                return error(QStringLiteral("computed field \"%1\" refers to itself").arg(name));
            Nested nested(*this);
            if (!nested.ok())
                return nullptr;
            // The inner parser starts at the current nesting, which Nested has just raised by one,
            // so deep text spread across fields still hits the single limit. Its tree is spliced
            // in directly, with no node marking the field.
            Parser inner(computed, m_ctx, m_depth + 1, m_nesting);
            NodePtr n = inner.parseAll();
            if (!n)
                return error(inner.errorText());
            m_beyondItems = m_beyondItems || inner.readsBeyondItems();
            return n;
        }
        return error(QStringLiteral("unknown name \"%1\"").arg(name));
    }

    NodePtr parseCall(const QString& name) {
        const FnSpec* entry = nullptr;
        for (const FnSpec& f : kFunctions) {
            if (name == QLatin1String(f.name)) {
                entry = &f;
                break;
            }
        }
        if (!entry)
            return error(QStringLiteral("unknown function \"%1\"").arg(name));
        auto call = std::make_unique<Call>();
        call->fn = entry->fn;
        // These functions read more than the rows' items. The flag becomes the Expression's
        // m_readsOnlyItems.
        switch (call->fn) {
        case Fn::CurrentRow:
        case Fn::Today:
        case Fn::Now:
        case Fn::LookupDisplay:
        case Fn::Describe:
            m_beyondItems = true;
            break;
        default:
            break;
        }
        Nested nested(*this);
        if (!nested.ok() || !next())
            return nullptr;
        if (m_tok.kind != Tok::RParen) {
            while (true) {
                // The first argument of lookupdisplay has to be a column name and is resolved to
                // its index here. It is still parsed below as an ordinary expression, which reads
                // the same name as a column.
                if (call->fn == Fn::LookupDisplay && call->args.empty()) {
                    if (m_tok.kind != Tok::Name)
                        return error(QStringLiteral("lookupdisplay needs a column"));
                    call->lookupColumn = m_tok.text.startsWith(u'#') ? m_tok.text.mid(1).toInt() - 1
                                                                     : m_ctx.columnIndex(m_tok.text);
                    if (call->lookupColumn < 0)
                        return error(QStringLiteral("unknown column \"%1\"").arg(m_tok.text));
                }
                NodePtr a = parseOr();
                if (!a)
                    return nullptr;
                // Aggregates accept the runtime's range clause ("for all"); the rows
                // are always the primary buffer's.
                if (isKeyword("for")) {
                    while (m_tok.kind == Tok::Name)
                        if (!next())
                            return nullptr;
                }
                call->args.push_back(std::move(a));
                if (m_tok.kind == Tok::Comma) {
                    if (!next())
                        return nullptr;
                    continue;
                }
                break;
            }
        }
        if (m_tok.kind != Tok::RParen)
            return error(QStringLiteral("\")\" expected in %1()").arg(name));
        // Argument counts are checked only after the ")", so "mid(a)" is read fully and then fails
        // here.
        const int n = static_cast<int>(call->args.size());
        if (n < entry->minArgs || n > entry->maxArgs)
            return error(QStringLiteral("wrong number of arguments to %1()").arg(name));
        // A literal pattern is recorded at parse time. canonicalComparison requires it, so a
        // pattern given by any other expression never takes the fast path.
        if (call->fn == Fn::String && n == 2) {
            if (auto* lit = dynamic_cast<Literal*>(call->args[1].get())) {
                call->constantFormat = true;
                call->stringFormat = lit->value.toText();
            }
        }
        if (!next())
            return nullptr;
        return call;
    }

    QString m_s;
    // The context is referenced, not owned, and has to outlive the Parser.
    const ExpressionContext& m_ctx;
    int m_depth;
    int m_nesting;
    bool m_beyondItems = false;
    // The index of the next unread character; m_tok holds the token that ends just before it.
    qsizetype m_pos = 0;
    Token m_tok;
    QString m_error;
};

} // namespace

// ---------------------------------------------------------------------------

Expression::~Expression() = default;

std::shared_ptr<const Expression> Expression::parse(const QString& text, const ExpressionContext& context,
                                                    QString* error) {
    Parser parser(text, context, 0);
    NodePtr root = parser.parseAll();
    // On failure `error` is filled only when it is non-null, and "empty expression" stands in if
    // the parser left no message.
    if (!root) {
        if (error)
            *error = parser.errorText().isEmpty() ? QStringLiteral("empty expression") : parser.errorText();
        return nullptr;
    }
    std::shared_ptr<Expression> e(new Expression);
    e->m_text = text;
    e->m_root = std::move(root);
    e->m_readsOnlyItems = !parser.readsBeyondItems();
    return e;
}

Value Expression::evaluate(const ExpressionContext& context, long row) const {
    return m_root->eval(context, row);
}

// Only True counts. A null result, for example a comparison with a null side, gives false just as
// False does.
bool Expression::isTrue(const ExpressionContext& context, long row) const {
    return m_root->truth(context, row) == Truth::True;
}

} // namespace dw
