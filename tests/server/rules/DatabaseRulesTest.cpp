/*
 * Tests the security rules engine without a server, first single expressions, then whole rules
 * documents. Expressions read their data through a small in-memory source holding one tree before
 * the write and one after it, so a test sets both sides by hand. The document tests cover refused
 * texts and their messages, how grants and validation spread along a path, and the indexes a rules
 * file declares. The last one loads the project's own rules file.
 */
#include "server/rules/DatabaseRules.h"

#include <gtest/gtest.h>

namespace {

using server::DatabaseRules;
using server::RuleExpression;
using server::RulesError;
using server::TreePath;

/// The data the expressions read: a fixed tree before the write and another after it.
class TreeSource : public server::RuleDataSource {
public:
    // The tests set these directly. Both start as null, which reads as an empty database.
    nlohmann::json before, after;
    // Walks down one key at a time and answers null as soon as a key is missing or the value on
    // the way is not an object, so an absent path reads like an empty one.
    nlohmann::json Read(const TreePath& path, bool afterWrite) override {
        const nlohmann::json* at = afterWrite ? &after : &before;
        for (const auto& key : path) {
            // This check must come before the lookup: on a const object, operator[] requires the
            // key to exist.
            if (!at->is_object() || !at->contains(key))
                return nullptr;
            at = &(*at)[key];
        }
        return *at;
    }
};

TEST(RuleExpression, EvaluatesTheSupportedSubset) {
    TreeSource source;
    source.before = {{"scores", {{"u1", {{"HighScore", 10}, {"UserName", "Ann"}}}}}};
    source.after = {{"scores", {{"u1", {{"HighScore", 12}, {"UserName", "Annie"}}}}}};
    const nlohmann::json auth = {{"uid", "u1"}, {"token", {{"email", "u1@pawbolt.example"}}}};
    const std::map<std::string, std::string> variables = {{"$uid", "u1"}};
    struct Case {
        const char* expression;
        bool expected;
    };
    // The rule sits at scores/u1, so data is the old entry and newData the new one: 12 > 10 holds,
    // and "Annie" has exactly the 5 characters allowed. In the arithmetic case 12 % 1 is 0 and (2
    // + 3) * 2 is 10. Comparing text with a number, or using the result of a division by zero,
    // makes the rule false instead of throwing.
    const Case cases[] = {
        {"auth != null && auth.uid === $uid", true},
        {"auth.uid == 'u2'", false},
        {"newData.child('HighScore').val() > data.child('HighScore').val()", true},
        {"newData.child('UserName').val().length <= 5", true},
        {"newData.child('UserName').isString() && !newData.child('UserName').isNumber()", true},
        {"newData.hasChildren(['HighScore', 'UserName'])", true},
        {"newData.hasChildren(['HighScore', 'Missing'])", false},
        {"data.exists() && !data.child('Missing').exists()", true},
        {"root.child('scores/u1/HighScore').val() == 10", true},
        {"newData.parent().child('u1').hasChild('HighScore')", true},
        {"newData.child('HighScore').val() % 1 === 0 && (2 + 3) * 2 == 10", true},
        {"now > 0 ? true : false", true},
        {"auth.token.email.endsWith('@pawbolt.example') && 'ab' + 'c' == 'abc'", true},
        {"newData.child('UserName').val() > 5", false}, // a type error counts as false
        {"newData.child('HighScore').val() / 0 == 1", false},
        {"newData.child('UserName').val().toLowerCase().beginsWith('ann')", true},
    };
    for (const auto& c : cases) {
        std::string error;
        // The second argument lists the wildcards the expression may name; their values arrive
        // later, at evaluation, through variables.
        const auto expression = RuleExpression::Parse(c.expression, {"$uid"}, error);
        ASSERT_TRUE(expression) << c.expression << ": " << error;
        // The context holds, in order, the caller's auth, the time that now reads, the wildcard
        // values, the rule's path and the data source.
        EXPECT_EQ(expression->Evaluate({&auth, 1000, &variables, {"scores", "u1"}, &source}), c.expected)
            << c.expression;
    }
    // Signed out: auth is null, so auth.uid is an error and the rule does not grant.
    std::string error;
    // Parsing succeeds because it does not depend on who calls; the missing auth shows only in the
    // evaluation.
    const auto signedOut = RuleExpression::Parse("auth.uid == $uid", {"$uid"}, error);
    ASSERT_TRUE(signedOut);
    EXPECT_FALSE(signedOut->Evaluate({nullptr, 1000, &variables, {"scores", "u1"}, &source}));
}

TEST(DatabaseRules, RulesItCannotReadAreRefusedNamingTheirPath) {
    struct Case {
        const char* text;
        const char* messagePart;
    };
    // The J delimiter is needed because some expressions contain a closing bracket followed by a
    // quote, as in isNumbr()", which would end a plain raw string early.
    const Case cases[] = {
        {R"J({"rules": {"a": {".read": "auth.uid == "}}})J", "rules/a/.read: cannot parse"},
        {R"J({"rules": {"a": {".read": "$uid == 'x'"}}})J", "'$uid' is not a wildcard of this rule's path"},
        {R"J({"rules": {"a": {"$id": {".write": "newData.isNumbr()"}}}})J",
         "unknown snapshot method 'isNumbr'"},
        {R"J({"rules": {"a": {".validate": "data.val"}}})J", "a snapshot has no field 'val'"},
        {R"J({"rules": {"a": {".read": "data"}}})J", "not true or false"},
        {R"J({"rules": {"a": {".read": "frobnicate(1)"}}})J", "unknown name 'frobnicate'"},
        {R"J({"rules": {"a": {".read": 1}}})J", "rules/a/.read: expected true, false or an expression text"},
        {R"J({"rules": {"a": {".reed": true}}})J", "rules/a/.reed: unknown rule"},
        {R"J({"rules": {"a": {"$x": {}, "$y": {}}}})J", "only one wildcard"},
        {R"J({"rules": {"a": {".indexOn": [3]}}})J", "rules/a/.indexOn"},
        {R"J({"rules": {"a": {".read": "data.val() == 'open"}}})J", "unterminated text"},
        {R"J({"rules": {"a": {".read": "data.val() # 1"}}})J", "unexpected character '#'"},
        {R"J({"rulez": {}})J", "expected one object {\"rules\": {...}}"},
        {R"J({"rules": )J", "not JSON"},
    };
    for (const auto& c : cases) {
        try {
            (void)DatabaseRules::Parse(c.text, "test.rules.json");
            // Reached only when Parse returned normally, that is, when it took a text it should
            // refuse.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RulesError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.text << " gave: " << message;
            // The name passed to Parse leads the message, so a reader can tell which file is at
            // fault.
            EXPECT_TRUE(message.starts_with("test.rules.json: ")) << message;
        }
    }
}

TEST(DatabaseRules, GrantsCascadeDownAndValidationCoversAncestorsAndChildren) {
    // The write grant at the root reaches the whole tree, while reading is granted under open
    // alone. The item rule asks for a score to be present and the rule below it asks for a number,
    // so the two can fail separately.
    const auto rules = DatabaseRules::Parse(R"J({"rules": {
        "open": {".read": true, "closed": {".read": false}},
        "lists": {"$list": {".indexOn": "score", "$item": {
            ".validate": "newData.hasChildren(['score'])",
            "score": {".validate": "newData.isNumber()"}}}},
        // comments are allowed, as in the hosted console
        ".write": "auth != null"}})J",
                                            "cascade.rules.json");
    TreeSource source;
    const DatabaseRules::Caller nobody{nullptr, 0};
    EXPECT_TRUE(
        rules->CanRead({"open", "closed", "deeper"}, nobody, source)); // a grant above cannot be taken back
    // No read rule stands at lists or above it, and without a grant the answer is no.
    EXPECT_FALSE(rules->CanRead({"lists"}, nobody, source));
    EXPECT_FALSE(rules->CanWrite({"lists"}, nobody, source));
    const nlohmann::json auth = {{"uid", "u"}};
    EXPECT_TRUE(rules->CanWrite({"lists", "l1"}, {&auth, 0}, source));

    // The source must show the tree as it would be after the write. The item has a score, so its
    // own rule passes, but the child's rule refuses the text "high": validation goes down into the
    // written value.
    source.after = {{"lists", {{"l1", {{"i1", {{"score", "high"}}}}}}}};
    const nlohmann::json badItem = {{"score", "high"}};
    EXPECT_FALSE(rules->Validate({{{"lists", "l1", "i1"}, &badItem}}, {&auth, 0}, source));
    // Now the write is one level deeper, at other, where no rule stands. The item above it would
    // lack a score, so validation must also look at the ancestors of the written path.
    source.after = {{"lists", {{"l1", {{"i1", {{"other", 1}}}}}}}};
    const nlohmann::json partial = 1;
    EXPECT_FALSE(rules->Validate({{{"lists", "l1", "i1", "other"}, &partial}}, {&auth, 0}, source));
    source.after = {{"lists", {{"l1", {{"i1", {{"score", 4}}}}}}}};
    const nlohmann::json good = {{"score", 4}};
    EXPECT_TRUE(rules->Validate({{{"lists", "l1", "i1"}, &good}}, {&auth, 0}, source));

    // $list matches any key, so a list that does not exist still has its index. The single text
    // given to .indexOn comes back as a list of one, and lists itself, above the wildcard, has
    // none.
    EXPECT_EQ(rules->IndexedChildren({"lists", "anything"}), std::vector<std::string>{"score"});
    EXPECT_TRUE(rules->IndexedChildren({"lists"}).empty());
}

TEST(DatabaseRules, TheProjectRulesFileLoads) {
    const auto rules =
        DatabaseRules::Load(std::string(PAWBOLT_SOURCE_DIR) + "/assets/cloud/database.rules.json");
    // The leaderboard queries order by HighScore, so they depend on this index being declared.
    ASSERT_EQ(rules->Indexes().size(), 1u);
    EXPECT_EQ(rules->Indexes()[0].location, TreePath{"leaderboard"});
    EXPECT_EQ(rules->Indexes()[0].child, "HighScore");
}

} // namespace
