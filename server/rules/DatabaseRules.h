#pragma once

#include "server/rules/RuleExpression.h"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

/// A rules file that cannot be used; the message names the file, the rule's path and the reason.
class RulesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An `.indexOn` entry: the location of the indexed list (wildcards kept as "$name") and the child
/// key the list's entries are ordered by (".value" for the entries' own values).
struct IndexSpec {
    TreePath location;
    std::string child;
};

/// The database's security rules, read from the rules file in the hosted service's JSON format:
/// `{"rules": {...}}` with `.read`, `.write`, `.validate` (a boolean or an expression text) and
/// `.indexOn` at any location, and `$name` keys matching any key at their level.
///
/// Reads and writes are refused unless some `.read` or `.write` at the location or above it
/// grants them; a grant cannot be taken back deeper down. `.validate` rules must all hold for every
/// node a write leaves non-null: the written nodes, the nodes under them and their ancestors.
/// Every expression is parsed when the file is loaded: one that cannot be read makes the whole file
/// refused, never allowed.
class DatabaseRules {
public:
    /// Throws RulesError naming the file and the first rule that cannot be used.
    [[nodiscard]] static std::unique_ptr<DatabaseRules> Load(const std::filesystem::path& file);
    /// The same from text; `source` names it in messages.
    [[nodiscard]] static std::unique_ptr<DatabaseRules> Parse(const std::string& text,
                                                              const std::string& source);
    ~DatabaseRules();

    /// Who asks and when: the token's claims as the `auth` variable (null when signed out).
    struct Caller {
        const nlohmann::json* auth = nullptr;
        int64_t nowMs = 0;
    };

    [[nodiscard]] bool CanRead(const TreePath& path, const Caller& caller, RuleDataSource& data) const;
    [[nodiscard]] bool CanWrite(const TreePath& path, const Caller& caller, RuleDataSource& data) const;
    /// Checks `.validate` for writes of these values at these paths (values as the new data holds
    /// them; null deletes). True when every rule that applies holds.
    [[nodiscard]] bool Validate(const std::vector<std::pair<TreePath, const nlohmann::json*>>& writes,
                                const Caller& caller, RuleDataSource& data) const;

    /// The child keys indexed at a concrete location (wildcards matched), in file order.
    [[nodiscard]] std::vector<std::string> IndexedChildren(const TreePath& location) const;
    [[nodiscard]] const std::vector<IndexSpec>& Indexes() const { return _indexes; }

    struct Node;

private:
    DatabaseRules();
    std::unique_ptr<Node> _root;
    std::vector<IndexSpec> _indexes;
};

} // namespace server
