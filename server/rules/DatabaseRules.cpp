/*
 * Compiles a JSON rules file into a tree of nodes and answers access, validation and index
 * questions by walking that tree along a data path. Load reads the file, Parse checks the outer
 * object, and ReadNode builds the nodes recursively while collecting the index list. Reads and
 * writes need one grant somewhere on the path, whereas validation needs every rule it meets to
 * hold. Literal keys and wildcards are matched by Node::Match in all of these walks, which also
 * binds the wildcard variables that expressions use.
 */
#include "server/rules/DatabaseRules.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace server {

// One location in the rules. A missing read or write rule grants nothing by itself, and a missing
// validate rule lets the data pass. wildcardName keeps its "$", as in "$uid".
struct DatabaseRules::Node {
    std::optional<RuleExpression> read, write, validate;
    std::vector<std::string> indexOn;
    std::map<std::string, std::unique_ptr<Node>> children;
    std::string wildcardName;
    std::unique_ptr<Node> wildcard;

    /// The rule node for a data key at the next level, binding the wildcard's variable.
    const Node* Match(const std::string& key, std::map<std::string, std::string>& variables) const {
        // A literal child wins over the wildcard, and the choice is final. With children "admin"
        // and "$uid", the key "admin" takes the literal node and leaves $uid unbound.
        if (const auto it = children.find(key); it != children.end())
            return it->second.get();
        if (wildcard) {
            variables[wildcardName] = key;
            return wildcard.get();
        }
        return nullptr;
    }
};

namespace {

using Node = DatabaseRules::Node;
using Variables = std::map<std::string, std::string>;

// The location as error messages show it, for example "rules/users/$uid".
std::string PathText(const TreePath& path) {
    std::string text = "rules";
    for (const auto& key : path)
        text += "/" + key;
    return text;
}

// `path` and `variables` are shared by the whole recursion: each child is added before its subtree
// is read and removed afterwards. An error throws without undoing this, which ends the parse.
std::unique_ptr<Node> ReadNode(const nlohmann::json& json, TreePath& path, std::set<std::string>& variables,
                               std::vector<IndexSpec>& indexes, const std::string& source) {
    const auto fail = [&](const std::string& key, const std::string& reason) {
        throw RulesError(source + ": " + PathText(path) + (key.empty() ? "" : "/" + key) + ": " + reason);
    };
    if (!json.is_object())
        fail("", "expected an object of rules and child locations");
    auto node = std::make_unique<Node>();
    for (const auto& [key, value] : json.items()) {
        if (key == ".read" || key == ".write" || key == ".validate") {
            std::optional<RuleExpression> expression;
            if (value.is_boolean()) {
                expression = RuleExpression::Constant(value.get<bool>());
            } else if (value.is_string()) {
                std::string error;
                // `variables` holds the wildcards bound on the way down to this node, not the
                // node's own wildcard child.
                expression = RuleExpression::Parse(value.get<std::string>(), variables, error);
                if (!expression)
                    fail(key, "cannot parse \"" + value.get<std::string>() + "\": " + error);
            } else {
                fail(key, "expected true, false or an expression text");
            }
            (key == ".read"    ? node->read
             : key == ".write" ? node->write
                               : node->validate) = std::move(expression);
        } else if (key == ".indexOn") {
            std::vector<std::string> children;
            if (value.is_string()) {
                children.push_back(value.get<std::string>());
            } else if (value.is_array()) {
                for (const auto& child : value) {
                    if (!child.is_string())
                        fail(key, "expected a child key or a list of child keys");
                    children.push_back(child.get<std::string>());
                }
            } else {
                fail(key, "expected a child key or a list of child keys");
            }
            for (const auto& child : children) {
                // ".value" is the one name with a leading dot that may be indexed.
                if (child.empty() || (child.front() == '.' && child != ".value") || child.front() == '$')
                    fail(key, "\"" + child + "\" is not a child key to index");
                node->indexOn.push_back(child);
                // Stored both on the node, for IndexedChildren, and in the flat list. The listed
                // path keeps wildcard names, as in {"rooms", "$room"}.
                indexes.push_back({path, child});
            }
        } else if (key.starts_with(".")) {
            fail(key, "unknown rule (expected .read, .write, .validate or .indexOn)");
        } else if (key.starts_with("$")) {
            // Match has a single wildcard to fall back on, so a second one could never be chosen.
            if (node->wildcard)
                fail(key,
                     "a location may have only one wildcard; " + node->wildcardName + " is already here");
            // Variables are kept by name, so a nested wildcard with the same name would overwrite
            // the parent's value.
            if (variables.contains(key))
                fail(key, "the wildcard " + key + " is already bound by a parent location");
            path.push_back(key);
            variables.insert(key);
            node->wildcard = ReadNode(value, path, variables, indexes, source);
            // JSON keys are visited in sorted order and "$" sorts before ".", so this node's own
            // .read, .write and .validate are parsed after its wildcard. Without the erase they
            // would see a variable that has no value at this level.
            variables.erase(key);
            path.pop_back();
            node->wildcardName = key;
        } else {
            // Keys starting with "." or "$" were handled above, so this finds the forbidden
            // characters in the rest of an ordinary key.
            if (key.find_first_of(".#[]/") != std::string::npos)
                fail(key, "a key may not contain . # [ ] or /");
            path.push_back(key);
            node->children[key] = ReadNode(value, path, variables, indexes, source);
            path.pop_back();
        }
    }
    return node;
}

/// Walks the rule nodes along a data path, root first; stops when `visit` returns true (granted)
/// or the rules have no node for the next key.
bool WalkGrants(const Node* node, const TreePath& path,
                const std::function<bool(const Node&, const TreePath&, const Variables&)>& visit) {
    Variables variables;
    TreePath location;
    // A path of n keys gives up to n + 1 visits: {"users", "u1"} tries the root, then "users",
    // then "users/u1".
    for (size_t depth = 0;; ++depth) {
        if (visit(*node, location, variables))
            return true;
        if (depth == path.size())
            return false;
        node = node->Match(path[depth], variables);
        if (!node)
            return false;
        location.push_back(path[depth]);
    }
}

} // namespace

// Defined here because Node is complete only in this file, and destroying the unique_ptr to the
// root needs the complete type.
DatabaseRules::DatabaseRules() = default;
DatabaseRules::~DatabaseRules() = default;

std::unique_ptr<DatabaseRules> DatabaseRules::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw RulesError(file.string() + ": cannot read the rules file");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

std::unique_ptr<DatabaseRules> DatabaseRules::Parse(const std::string& text, const std::string& source) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        throw RulesError(source + ": not JSON: " + e.what());
    }
    // Any other top-level name is refused, so a misspelt or misplaced section is reported instead
    // of being ignored.
    if (!json.is_object() || !json.contains("rules") || json.size() != 1)
        throw RulesError(source + ": expected one object {\"rules\": {...}}");
    std::unique_ptr<DatabaseRules> rules(new DatabaseRules());
    TreePath path;
    std::set<std::string> variables;
    rules->_root = ReadNode(json["rules"], path, variables, rules->_indexes, source);
    return rules;
}

// A node without a .read rule, or whose rule is false, does not end the walk; a deeper node may
// still grant. A deeper rule cannot take back a grant from above. CanWrite works the same way.
bool DatabaseRules::CanRead(const TreePath& path, const Caller& caller, RuleDataSource& data) const {
    return WalkGrants(
        _root.get(), path, [&](const Node& node, const TreePath& location, const Variables& vars) {
            // `location` is where the rule stands, not the full path asked for, so the expression
            // is evaluated relative to its own node.
            return node.read && node.read->Evaluate({caller.auth, caller.nowMs, &vars, location, &data});
        });
}

bool DatabaseRules::CanWrite(const TreePath& path, const Caller& caller, RuleDataSource& data) const {
    return WalkGrants(
        _root.get(), path, [&](const Node& node, const TreePath& location, const Variables& vars) {
            return node.write && node.write->Evaluate({caller.auth, caller.nowMs, &vars, location, &data});
        });
}

// Checks each write in two parts: the rules of the locations above it, then those at the written
// location and inside the new value. The first rule that fails rejects the whole batch.
bool DatabaseRules::Validate(const std::vector<std::pair<TreePath, const nlohmann::json*>>& writes,
                             const Caller& caller, RuleDataSource& data) const {
    // Writes in one batch often share ancestors: for "a/b" and "a/c", the root and "a" are checked
    // once.
    std::set<TreePath> checkedAncestors;
    const auto holds = [&](const Node& node, const TreePath& location, const Variables& vars) {
        if (!node.validate)
            return true;
        if (data.Read(location, true).is_null()) // deleted nodes are not validated
            return true;
        return node.validate->Evaluate({caller.auth, caller.nowMs, &vars, location, &data});
    };
    // A std::function because the lambda calls itself. It follows the written value, so only rules
    // for keys present in it are evaluated.
    std::function<bool(const Node&, TreePath&, Variables&, const nlohmann::json&)> below =
        [&](const Node& node, TreePath& location, Variables& vars, const nlohmann::json& value) {
            if (value.is_null())
                return true;
            if (node.validate &&
                !node.validate->Evaluate({caller.auth, caller.nowMs, &vars, location, &data}))
                return false;
            if (!value.is_object())
                return true;
            for (const auto& [key, child] : value.items()) {
                // Each child gets its own copy, so a wildcard bound for one key does not carry
                // over to its siblings.
                Variables childVars = vars;
                const Node* rule = node.Match(key, childVars);
                if (!rule)
                    continue;
                location.push_back(key);
                const bool ok = below(*rule, location, childVars, child);
                location.pop_back();
                if (!ok)
                    return false;
            }
            return true;
        };
    for (const auto& [path, value] : writes) {
        // The ancestors' contents change too.
        const Node* node = _root.get();
        Variables vars;
        TreePath location;
        for (size_t depth = 0; node && depth < path.size(); ++depth) {
            // `location` does not yet include path[depth], so this covers the places strictly
            // above the write; the written location itself is left to `below`.
            if (checkedAncestors.insert(location).second && !holds(*node, location, vars))
                return false;
            node = node->Match(path[depth], vars);
            location.push_back(path[depth]);
        }
        // The node is null when the rules do not reach this deep; then there is nothing more to
        // check and the write passes.
        if (node && !below(*node, location, vars, *value))
            return false;
    }
    return true;
}

// Follows a data path with real keys, so {"rooms", "r1"} finds the .indexOn under "rooms/$room".
// The result is empty when no rule node matches.
std::vector<std::string> DatabaseRules::IndexedChildren(const TreePath& location) const {
    const Node* node = _root.get();
    // Match needs a map to bind wildcards into, but the values play no part here.
    Variables unused;
    for (const auto& key : location) {
        node = node->Match(key, unused);
        if (!node)
            return {};
    }
    return node->indexOn;
}

} // namespace server
