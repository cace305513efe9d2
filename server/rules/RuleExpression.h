#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

/// A path in the database tree, one key per element; the root is empty.
using TreePath = std::vector<std::string>;

/// Where rule expressions read data from: the tree as it is (`data`, `root`) and as it would be
/// after the write being checked (`newData`). Values are the JSON of the subtree, null when absent.
class RuleDataSource {
public:
    virtual ~RuleDataSource() = default;
    [[nodiscard]] virtual nlohmann::json Read(const TreePath& path, bool afterWrite) = 0;
};

/// What one evaluation sees: the caller's token claims (null when signed out), the time, the `$`
/// variables bound by the rule's location, and the data snapshots at that location.
struct RuleContext {
    const nlohmann::json* auth = nullptr; ///< object with "uid" and "token", or null
    int64_t nowMs = 0;
    const std::map<std::string, std::string>* variables = nullptr;
    TreePath location;
    RuleDataSource* data = nullptr;
};

/// One `.read`, `.write` or `.validate` expression, parsed once when the rules are loaded.
/// Supported: literals (numbers, 'text', "text", true, false, null, [lists]), `auth` with its
/// fields, `now`, `$variables`, `root`, `data`, `newData`, the snapshot calls `val()`, `exists()`,
/// `child(path)`, `parent()`, `hasChild(path)`, `hasChildren([keys])`, `isNumber()`, `isString()`,
/// `isBoolean()`, the text members `length`, `contains`, `beginsWith`, `endsWith`, `toLowerCase`,
/// `toUpperCase`, arithmetic `+ - * / %`, comparisons (`==`/`===`, `!=`/`!==`, `< <= > >=`),
/// `&&`, `||`, `!` and `?:`. An expression that fails while it runs (a type error, a missing
/// field) counts as false, so it never grants by accident.
class RuleExpression {
public:
    struct Node;
    ~RuleExpression();
    RuleExpression(RuleExpression&&) noexcept;
    RuleExpression& operator=(RuleExpression&&) noexcept;

    /// Parses the text; `variables` are the `$` names bound at the rule's location. On failure
    /// returns nothing and sets `error` to the reason and the column.
    [[nodiscard]] static std::optional<RuleExpression>
    Parse(const std::string& text, const std::set<std::string>& variables, std::string& error);
    /// A constant `true` or `false` rule (the JSON booleans of the rules file).
    [[nodiscard]] static RuleExpression Constant(bool value);

    [[nodiscard]] bool Evaluate(const RuleContext& context) const;

private:
    RuleExpression();
    std::unique_ptr<Node> _root;
};

} // namespace server
