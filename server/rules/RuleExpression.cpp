/*
 * Turns the text of a rule into a tree of nodes once, then walks that tree for each check to get
 * true or false. The parser cuts the text into tokens and descends from the loosest-binding
 * operator to the tightest, marking the nodes whose value is a data snapshot so that misuse is
 * refused at load. The evaluator walks the nodes against a RuleContext, reads the database through
 * its data source and checks the types of values again. Parse errors travel as std::runtime_error
 * up to RuleExpression::Parse, evaluation errors as EvalError up to Evaluate.
 */
#include "server/rules/RuleExpression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace server {

namespace {

// Evaluator::Eval has a case for each operator except the arithmetic and ordering ones (Multiply
// to GreaterEqual), which fall to its default and on to Arithmetic. A new operator without its own
// case lands there too, where args[0] and args[1] are read unconditionally.
enum class Op {
    Literal,
    Auth,
    Now,
    Root,
    Data,
    NewData,
    Variable,
    Member,
    Call,
    List,
    Not,
    Negate,
    Multiply,
    Divide,
    Modulo,
    Add,
    Subtract,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Or,
    Conditional,
};

// Names the parser accepts after a dot on a snapshot. Each needs a branch in Evaluator::Call as
// well: a name added only here would load, then fail on every evaluation and make its rule false.
const std::set<std::string> SNAPSHOT_METHODS = {"val",         "exists",   "child",    "parent",   "hasChild",
                                                "hasChildren", "isNumber", "isString", "isBoolean"};
// The same for text values. `length` is absent because it is a field without parentheses, handled
// in Evaluator::Member; `'ab'.length()` is refused at load.
const std::set<std::string> TEXT_METHODS = {"contains", "beginsWith", "endsWith", "toLowerCase",
                                            "toUpperCase"};

/// Thrown while evaluating; the whole expression then counts as false.
struct EvalError {};

// For Text the string is the content with quotes and escapes removed; for Variable it keeps the
// leading `$`. The number is set for Number tokens alone.
struct Token {
    enum class Kind { Number, Text, Name, Variable, Symbol, End } kind;
    std::string text;
    double number = 0;
    // Zero-based offset into the rule's text; messages add 1.
    size_t column = 0;
};

} // namespace

struct RuleExpression::Node {
    Op op = Op::Literal;
    // Stays JSON null unless set, which is how the `null` literal is represented.
    nlohmann::json literal;
    std::string name; ///< variable or member name
    // Operands in source order. A Call keeps the object it is called on in args[0] and its
    // arguments from args[1]; a Conditional holds condition, true branch, false branch.
    std::vector<std::unique_ptr<Node>> args;
    bool snapshot = false; ///< the node's value is a data snapshot
};

namespace {

using Node = RuleExpression::Node;

// Recursive descent over a token list made up front. It keeps references to the text and the
// variable names, so both must outlive it; the nodes it returns own copies of what they need.
class Parser {
public:
    Parser(const std::string& text, const std::set<std::string>& variables)
        : _text(text), _variables(variables) {}

    std::unique_ptr<Node> ParseAll() {
        Tokenize();
        auto node = ParseConditional();
        // Without this check `true false` would load as `true` and the rest of the rule would be
        // silently dropped.
        if (Peek().kind != Token::Kind::End)
            Fail("unexpected '" + Peek().text + "'");
        return node;
    }

private:
    // Points at the next unread token, so an error raised after a token was consumed gives the
    // column of the one after it. It needs the token list filled, which is why Tokenize builds its
    // own messages.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at column " + std::to_string(Peek().column + 1));
    }

    void Tokenize() {
        size_t i = 0;
        while (i < _text.size()) {
            const char c = _text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token token{Token::Kind::Symbol, "", 0, i};
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i + 1 < _text.size() &&
                 std::isdigit(static_cast<unsigned char>(_text[i + 1])))) {
                // Takes every digit and point in one run, so `1.2.3` becomes a single token.
                // std::stod stops after `1.2`, having used 3 of 5 characters, and the length check
                // below turns that into an error instead of losing the tail.
                size_t end = i;
                while (end < _text.size() &&
                       (std::isdigit(static_cast<unsigned char>(_text[end])) || _text[end] == '.'))
                    ++end;
                token.kind = Token::Kind::Number;
                token.text = _text.substr(i, end - i);
                try {
                    size_t used = 0;
                    token.number = std::stod(token.text, &used);
                    if (used != token.text.size())
                        throw std::invalid_argument("number");
                } catch (const std::exception&) {
                    _column = i;
                    throw std::runtime_error("bad number '" + token.text + "' at column " +
                                             std::to_string(i + 1));
                }
                i = end;
            } else if (c == '\'' || c == '"') {
                size_t end = i + 1;
                std::string value;
                while (end < _text.size() && _text[end] != c) {
                    // A backslash is dropped and the character after it is kept as it stands, so
                    // `'it\'s'` gives it's and the escaped quote does not end the text.
                    if (_text[end] == '\\' && end + 1 < _text.size())
                        ++end;
                    value += _text[end++];
                }
                // Reached when the closing quote is missing; the column reported is that of the
                // opening quote.
                if (end >= _text.size())
                    throw std::runtime_error("unterminated text at column " + std::to_string(i + 1));
                token.kind = Token::Kind::Text;
                token.text = value;
                i = end + 1;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
                // `$` is accepted as the first character only; `$a$b` gives two variable tokens.
                size_t end = i + 1;
                while (end < _text.size() &&
                       (std::isalnum(static_cast<unsigned char>(_text[end])) || _text[end] == '_'))
                    ++end;
                token.kind = c == '$' ? Token::Kind::Variable : Token::Kind::Name;
                token.text = _text.substr(i, end - i);
                i = end;
            } else {
                // Longer symbols come before their own prefixes because the first match wins. With
                // `==` ahead of `===`, the text `a === b` would leave a lone `=`, which no entry
                // matches.
                static const char* SYMBOLS[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||",
                                                "<",   ">",   "!",  "+",  "-",  "*",  "/",  "%",
                                                "(",   ")",   "[",  "]",  ",",  ".",  "?",  ":"};
                bool found = false;
                for (const char* symbol : SYMBOLS) {
                    if (_text.compare(i, std::char_traits<char>::length(symbol), symbol) == 0) {
                        token.text = symbol;
                        i += token.text.size();
                        found = true;
                        break;
                    }
                }
                if (!found)
                    throw std::runtime_error(std::string("unexpected character '") + c + "' at column " +
                                             std::to_string(i + 1));
            }
            _tokens.push_back(std::move(token));
        }
        // The end marker keeps the list non-empty, which Peek relies on, and its text makes
        // messages read "unexpected 'end of rule'", as an empty rule does at column 1.
        _tokens.push_back({Token::Kind::End, "end of rule", 0, _text.size()});
    }

    // Clamped to the last token, so reading on past the end keeps returning the end marker.
    const Token& Peek() const { return _tokens[std::min(_position, _tokens.size() - 1)]; }
    bool IsSymbol(const char* symbol) const {
        return Peek().kind == Token::Kind::Symbol && Peek().text == symbol;
    }
    bool Accept(const char* symbol) {
        if (!IsSymbol(symbol))
            return false;
        ++_position;
        return true;
    }
    void Expect(const char* symbol) {
        if (!Accept(symbol))
            Fail(std::string("expected '") + symbol + "' but found '" + Peek().text + "'");
    }

    // Null operands are left out of args, so the same helper serves leaves, unary and binary
    // nodes.
    static std::unique_ptr<Node> Make(Op op, std::unique_ptr<Node> a = nullptr,
                                      std::unique_ptr<Node> b = nullptr) {
        auto node = std::make_unique<Node>();
        node->op = op;
        if (a)
            node->args.push_back(std::move(a));
        if (b)
            node->args.push_back(std::move(b));
        return node;
    }

    // Refuses at load what could only fail later: `data == 3` is reported with its column instead
    // of becoming a rule that is false on every check.
    void NoSnapshot(const Node& node, const char* what) const {
        if (node.snapshot)
            Fail(std::string("a data snapshot cannot be used ") + what + " (call val() first)");
    }

    // Both branches recurse into this method, so the operator groups to the right: `a ? b : c ? d
    // : e` is `a ? b : (c ? d : e)`. The node is not marked as a snapshot even when its branches
    // are, so `(c ? data : root).val()` is refused at load.
    std::unique_ptr<Node> ParseConditional() {
        auto condition = ParseBinary(0);
        if (!Accept("?"))
            return condition;
        auto whenTrue = ParseConditional();
        Expect(":");
        auto whenFalse = ParseConditional();
        auto node = Make(Op::Conditional, std::move(condition), std::move(whenTrue));
        node->args.push_back(std::move(whenFalse));
        return node;
    }

    // One table row per precedence level, loosest first; each level takes its operands from the
    // next. In `1 + 2 * 3` the `+` level reads 1, then asks the `*` level for its right side and
    // gets `2 * 3`, for 7.
    std::unique_ptr<Node> ParseBinary(int level) {
        struct Level {
            std::vector<std::pair<const char*, Op>> ops;
        };
        static const Level LEVELS[] = {
            {{{"||", Op::Or}}},
            {{{"&&", Op::And}}},
            {{{"===", Op::Equal}, {"==", Op::Equal}, {"!==", Op::NotEqual}, {"!=", Op::NotEqual}}},
            {{{"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<", Op::Less}, {">", Op::Greater}}},
            {{{"+", Op::Add}, {"-", Op::Subtract}}},
            {{{"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Modulo}}},
        };
        if (level == static_cast<int>(std::size(LEVELS)))
            return ParseUnary();
        auto left = ParseBinary(level + 1);
        // Folding each result into `left` makes operators of one level group to the left: `10 - 4
        // - 3` is (10 - 4) - 3 = 3, not 9.
        for (;;) {
            bool matched = false;
            for (const auto& [symbol, op] : LEVELS[level].ops) {
                if (Accept(symbol)) {
                    auto right = ParseBinary(level + 1);
                    NoSnapshot(*left, "in an operator");
                    NoSnapshot(*right, "in an operator");
                    left = Make(op, std::move(left), std::move(right));
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return left;
        }
    }

    // Prefix operators recurse into themselves, so `!!x` works, and they apply after the dots that
    // follow the operand: `!data.exists()` negates the result of the call. They bind tighter than
    // binary ones, so `-7 % 3` is (-7) % 3.
    std::unique_ptr<Node> ParseUnary() {
        if (Accept("!")) {
            auto operand = ParseUnary();
            NoSnapshot(*operand, "with '!'");
            return Make(Op::Not, std::move(operand));
        }
        if (Accept("-")) {
            auto operand = ParseUnary();
            NoSnapshot(*operand, "with '-'");
            return Make(Op::Negate, std::move(operand));
        }
        return ParsePostfix(ParsePrimary());
    }

    std::unique_ptr<Node> ParsePrimary() {
        const Token token = Peek();
        if (token.kind == Token::Kind::Number || token.kind == Token::Kind::Text) {
            ++_position;
            auto node = Make(Op::Literal);
            if (token.kind == Token::Kind::Number)
                node->literal = token.number;
            else
                node->literal = token.text;
            return node;
        }
        if (token.kind == Token::Kind::Variable) {
            ++_position;
            // A wildcard the rule's path does not bind would have no value at evaluation, so it is
            // refused at load. The names in the set carry their `$`, as the token does, and the
            // context's map is searched with the same spelling.
            if (!_variables.contains(token.text))
                Fail("'" + token.text + "' is not a wildcard of this rule's path");
            auto node = Make(Op::Variable);
            node->name = token.text;
            return node;
        }
        if (token.kind == Token::Kind::Name) {
            ++_position;
            if (token.text == "true" || token.text == "false") {
                auto node = Make(Op::Literal);
                node->literal = token.text == "true";
                return node;
            }
            if (token.text == "null")
                return Make(Op::Literal);
            static const std::pair<const char*, Op> NAMES[] = {{"auth", Op::Auth},
                                                               {"now", Op::Now},
                                                               {"root", Op::Root},
                                                               {"data", Op::Data},
                                                               {"newData", Op::NewData}};
            for (const auto& [name, op] : NAMES) {
                if (token.text == name) {
                    auto node = Make(op);
                    // These three are where snapshots begin; ParsePostfix carries the mark along a
                    // chain of calls.
                    node->snapshot = op == Op::Root || op == Op::Data || op == Op::NewData;
                    return node;
                }
            }
            Fail("unknown name '" + token.text + "'");
        }
        if (Accept("(")) {
            auto inner = ParseConditional();
            Expect(")");
            return inner;
        }
        if (Accept("[")) {
            auto node = Make(Op::List);
            if (!IsSymbol("]")) {
                do {
                    node->args.push_back(ParseConditional());
                } while (Accept(","));
            }
            Expect("]");
            return node;
        }
        Fail("unexpected '" + token.text + "'");
    }

    // The mark on the object so far decides which method set applies to the next dot. In
    // `data.child('a').val().contains('x')`, `data` and `child` are snapshots, so `child` and
    // `val` are looked up among the snapshot methods; `val` yields a plain value, so `contains` is
    // looked up among the text ones. The number of arguments is not checked here but when the call
    // is evaluated.
    std::unique_ptr<Node> ParsePostfix(std::unique_ptr<Node> object) {
        while (Accept(".")) {
            if (Peek().kind != Token::Kind::Name)
                Fail("expected a name after '.'");
            const std::string name = Peek().text;
            ++_position;
            if (Accept("(")) {
                const bool known =
                    object->snapshot ? SNAPSHOT_METHODS.contains(name) : TEXT_METHODS.contains(name);
                if (!known)
                    Fail("unknown " + std::string(object->snapshot ? "snapshot" : "text") + " method '" +
                         name + "'");
                auto call = Make(Op::Call, std::move(object));
                call->name = name;
                if (!IsSymbol(")")) {
                    do {
                        call->args.push_back(ParseConditional());
                    } while (Accept(","));
                }
                Expect(")");
                // Both names exist in the snapshot set alone, so a text call is never marked.
                call->snapshot = name == "child" || name == "parent";
                object = std::move(call);
            } else {
                if (object->snapshot)
                    Fail("a snapshot has no field '" + name + "' (did you mean " + name + "()?)");
                auto member = Make(Op::Member, std::move(object));
                member->name = name;
                object = std::move(member);
            }
        }
        return object;
    }

    const std::string& _text;
    const std::set<std::string>& _variables;
    std::vector<Token> _tokens;
    size_t _position = 0;
    size_t _column = 0;
};

/// A value while evaluating: plain JSON, or a snapshot (which view and where).
struct Value {
    Value() = default;
    Value(nlohmann::json value) : json(std::move(value)) {} // NOLINT: plain values convert
    // Left null for a snapshot, which is just an address until Evaluator::Read fetches its data.
    nlohmann::json json;
    bool isSnapshot = false;
    // Chooses between the tree as it is and the tree after the write; child() and parent() pass it
    // on, so a chain started from `newData` stays in the new tree.
    bool afterWrite = false;
    TreePath path;
};

// Serves one evaluation and holds the context by reference. Any type mismatch throws EvalError,
// which no method here catches, so a failure in a subexpression ends the whole evaluation.
class Evaluator {
public:
    explicit Evaluator(const RuleContext& context) : _context(context) {}

    Value Eval(const Node& node) {
        switch (node.op) {
        case Op::Literal:
            return {node.literal};
        case Op::Auth:
            return {_context.auth ? *_context.auth : nlohmann::json()};
        case Op::Now:
            return {_context.nowMs};
        case Op::Root:
            return Snapshot(false, {});
        case Op::Data:
            return Snapshot(false, _context.location);
        case Op::NewData:
            return Snapshot(true, _context.location);
        case Op::Variable: {
            const auto it = _context.variables ? _context.variables->find(node.name)
                                               : decltype(_context.variables->end()){};
            // The pointer is tested first: without a map, `it` is an empty iterator that must not
            // be compared.
            if (!_context.variables || it == _context.variables->end())
                throw EvalError{};
            return {it->second};
        }
        case Op::Member:
            return Member(Eval(*node.args[0]).json, node.name);
        case Op::Call:
            return Call(node);
        case Op::List: {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& arg : node.args)
                list.push_back(Plain(*arg));
            return {list};
        }
        case Op::Not:
            return {!Bool(*node.args[0])};
        case Op::Negate:
            return {-Number(*node.args[0])};
        case Op::And:
            // The right side runs only if the left is true, so a guard such as `data.exists() &&
            // data.val() > 3` does not fail on an absent node.
            return {Bool(*node.args[0]) && Bool(*node.args[1])};
        case Op::Or:
            // The right side is skipped once the left is true. A left side that fails is not
            // treated as false: with no data, `data.val() > 3 || true` ends the evaluation and the
            // rule is false.
            return {Bool(*node.args[0]) || Bool(*node.args[1])};
        case Op::Conditional:
            // Just the chosen branch runs, so `data.exists() ? data.val() > 3 : true` gives true
            // for a new node instead of failing on null.
            return Bool(*node.args[0]) ? Eval(*node.args[1]) : Eval(*node.args[2]);
        case Op::Equal:
            return {Equal(Plain(*node.args[0]), Plain(*node.args[1]))};
        case Op::NotEqual:
            return {!Equal(Plain(*node.args[0]), Plain(*node.args[1]))};
        default:
            return Arithmetic(node);
        }
    }

    // There is no truthiness: 1, 'true' and null are failures here, not true or false.
    bool Bool(const Node& node) {
        const auto value = Plain(node);
        if (!value.is_boolean())
            throw EvalError{};
        return value.get<bool>();
    }

private:
    Value Snapshot(bool afterWrite, TreePath path) {
        Value value;
        value.isSnapshot = true;
        value.afterWrite = afterWrite;
        value.path = std::move(path);
        return value;
    }

    // The last gate against snapshots used as values. The parser lets them through as list items,
    // call arguments and branches of `?:`, and they fail here.
    nlohmann::json Plain(const Node& node) {
        auto value = Eval(node);
        if (value.isSnapshot)
            throw EvalError{};
        return std::move(value.json);
    }

    double Number(const Node& node) {
        const auto value = Plain(node);
        if (!value.is_number())
            throw EvalError{};
        return value.get<double>();
    }

    // Numbers are compared as doubles, since literals are doubles while `now` is an integer.
    // Values of different types are unequal rather than an error, so `'1' == 1` is false and `!=`
    // gives true.
    static bool Equal(const nlohmann::json& a, const nlohmann::json& b) {
        if (a.is_number() && b.is_number())
            return a.get<double>() == b.get<double>();
        return a == b;
    }

    // A field an object lacks is null, so `auth.token.x == null` can hold. A field of null itself
    // is an error: `auth.uid` fails when signed out, and with it the whole rule.
    static Value Member(const nlohmann::json& object, const std::string& name) {
        if (object.is_string() && name == "length")
            return {static_cast<double>(object.get_ref<const std::string&>().size())};
        if (object.is_object()) {
            const auto it = object.find(name);
            return {it == object.end() ? nlohmann::json() : *it};
        }
        throw EvalError{};
    }

    // The one place that touches the data source, so context.data must be set for a rule that
    // looks at data.
    nlohmann::json Read(const Value& snapshot) {
        return _context.data->Read(snapshot.path, snapshot.afterWrite);
    }

    // Appends the keys of a slash-separated text to the path and skips empty parts: 'a//b/' adds a
    // and b, and '' adds nothing. Text that is not a string, such as a number, is an error.
    static TreePath ChildPath(TreePath path, const nlohmann::json& relative) {
        if (!relative.is_string())
            throw EvalError{};
        const auto& text = relative.get_ref<const std::string&>();
        size_t start = 0;
        while (start <= text.size()) {
            const size_t slash = std::min(text.find('/', start), text.size());
            if (slash > start)
                path.push_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        return path;
    }

    Value Call(const Node& node) {
        Value object = Eval(*node.args[0]);
        // Argument i sits at args[i + 1], after the object. A missing argument fails the
        // evaluation; a present one is evaluated when asked for.
        const auto arg = [&](size_t i) -> nlohmann::json {
            if (node.args.size() <= i + 1)
                throw EvalError{};
            return Plain(*node.args[i + 1]);
        };
        const std::string& name = node.name;
        if (object.isSnapshot) {
            if (name == "child")
                return Snapshot(object.afterWrite, ChildPath(object.path, arg(0)));
            if (name == "parent") {
                // The root has no parent, so going above it is an error and not the root again.
                if (object.path.empty())
                    throw EvalError{};
                object.path.pop_back();
                return object;
            }
            // child() and parent() have returned by now: moving around the tree costs no read and
            // may pass through places that hold nothing.
            const auto value = Read(object);
            if (name == "val")
                return {value};
            if (name == "exists")
                return {!value.is_null()};
            if (name == "isNumber")
                return {value.is_number()};
            if (name == "isString")
                return {value.is_string()};
            if (name == "isBoolean")
                return {value.is_boolean()};
            if (name == "hasChild") {
                auto path = ChildPath({}, arg(0));
                const nlohmann::json* at = &value;
                // Walks down inside the value already read. With {"a": {"b": 1}}, 'a/b' is found,
                // 'a/c' is not, and 'a/b/c' stops at 1, which is no object. The contains test must
                // come first because a const lookup of an absent key is not allowed.
                for (const auto& key : path) {
                    if (!at->is_object() || !at->contains(key))
                        return {false};
                    at = &(*at)[key];
                }
                // A path with no keys, from '' or '/', names no child and gives false.
                return {!path.empty()};
            }
            if (name == "hasChildren") {
                // A size of 1 means the object alone, so no list was given and any child will do.
                if (node.args.size() == 1)
                    return {value.is_object() && !value.empty()};
                const auto keys = arg(0);
                if (!keys.is_array())
                    throw EvalError{};
                // All listed keys must be present. They are matched whole, without splitting at
                // slashes as hasChild does.
                for (const auto& key : keys) {
                    if (!key.is_string() || !value.is_object() || !value.contains(key.get<std::string>()))
                        return {false};
                }
                return {true};
            }
            throw EvalError{};
        }
        if (!object.json.is_string())
            throw EvalError{};
        std::string text = object.json.get<std::string>();
        if (name == "toLowerCase" || name == "toUpperCase") {
            // The cast to unsigned char is required: the C functions are undefined for negative
            // values, which bytes above 127 can be as plain char.
            for (auto& c : text)
                c = static_cast<char>(name == "toLowerCase" ? std::tolower(static_cast<unsigned char>(c))
                                                            : std::toupper(static_cast<unsigned char>(c)));
            return {text};
        }
        const auto other = arg(0);
        if (!other.is_string())
            throw EvalError{};
        const auto& part = other.get_ref<const std::string&>();
        if (name == "contains")
            return {text.find(part) != std::string::npos};
        if (name == "beginsWith")
            return {text.starts_with(part)};
        if (name == "endsWith")
            return {text.ends_with(part)};
        throw EvalError{};
    }

    // Throws for an operator that is not an ordering, which is how `'a' * 'b'` fails after
    // Arithmetic has passed two strings here.
    template <class T> static bool Compare(Op op, const T& x, const T& y) {
        switch (op) {
        case Op::Less:
            return x < y;
        case Op::LessEqual:
            return x <= y;
        case Op::Greater:
            return x > y;
        case Op::GreaterEqual:
            return x >= y;
        default:
            throw EvalError{};
        }
    }

    // `+` joins two strings but does not convert, so `'a' + 1` is an error. Two strings are
    // ordered byte by byte, which puts '10' before '9'; a string against a number is an error.
    Value Arithmetic(const Node& node) {
        const auto a = Plain(*node.args[0]);
        const auto b = Plain(*node.args[1]);
        if (node.op == Op::Add && (a.is_string() || b.is_string())) {
            if (!a.is_string() || !b.is_string())
                throw EvalError{};
            return {a.get<std::string>() + b.get<std::string>()};
        }
        if (a.is_string() && b.is_string()) {
            return {Compare(node.op, a.get_ref<const std::string&>(), b.get_ref<const std::string&>())};
        }
        if (!a.is_number() || !b.is_number())
            throw EvalError{};
        const double x = a.get<double>();
        const double y = b.get<double>();
        switch (node.op) {
        case Op::Multiply:
            return {x * y};
        case Op::Divide:
            // Doubles would give infinity here, which could then pass a comparison such as `> 3`;
            // failing makes the rule false instead.
            if (y == 0)
                throw EvalError{};
            return {x / y};
        case Op::Modulo:
            if (y == 0)
                throw EvalError{};
            // Works on fractions and takes the sign of the left operand: 7.5 % 2 is 1.5 and -7 % 3
            // is -1.
            return {std::fmod(x, y)};
        case Op::Add:
            return {x + y};
        case Op::Subtract:
            return {x - y};
        default:
            return {Compare(node.op, x, y)};
        }
    }

    const RuleContext& _context;
};

} // namespace

// Defined here, where Node is complete: the header only declares it, and std::unique_ptr needs the
// full type to destroy the tree.
RuleExpression::RuleExpression() = default;
RuleExpression::~RuleExpression() = default;
// The moved-from expression is left without a root, which Evaluate dereferences, so it may only be
// assigned to or destroyed.
RuleExpression::RuleExpression(RuleExpression&&) noexcept = default;
RuleExpression& RuleExpression::operator=(RuleExpression&&) noexcept = default;

std::optional<RuleExpression>
RuleExpression::Parse(const std::string& text, const std::set<std::string>& variables, std::string& error) {
    try {
        RuleExpression expression;
        expression._root = Parser(text, variables).ParseAll();
        // Catches a rule such as `data.child('a')` at load. Other results that are not boolean,
        // such as `now`, do load and are false when evaluated.
        if (expression._root->snapshot) {
            error = "the rule is a data snapshot, not true or false";
            return std::nullopt;
        }
        return expression;
    } catch (const std::runtime_error& e) {
        error = e.what();
        return std::nullopt;
    }
}

// The node's operator is Literal by default, so this gives the same tree as parsing the text
// `true` or `false`.
RuleExpression RuleExpression::Constant(bool value) {
    RuleExpression expression;
    expression._root = std::make_unique<Node>();
    expression._root->literal = value;
    return expression;
}

// A failure is false for the whole rule, whatever surrounds it: with no data, `!(data.val() > 3)`
// is false too, not true.
bool RuleExpression::Evaluate(const RuleContext& context) const {
    try {
        return Evaluator(context).Bool(*_root);
    } catch (const EvalError&) {
        return false;
    }
}

} // namespace server
