#include "xpath/TreeReads.h"

#include "xpath/XPathTokens.h"

#include <array>
#include <optional>
#include <vector>

namespace quintarel {
namespace {

using Kind = XPathTokenKind;

// Functions that, called without arguments, read the context node's string value.
constexpr std::array<std::string_view, 4> kContextValueReaders{"string", "normalize-space", "string-length", "number"};
// Functions that reach nodes by what the document holds rather than by what the expression names:
// id() by ID values, dyn:evaluate and dyn:map by expressions made while the query runs.
constexpr std::array<std::string_view, 3> kReachByContent{"id", "evaluate", "map"};

enum class Role { Rows, Column };

bool StartsStep(Kind kind) {
    return kind == Kind::NameTest || kind == Kind::NodeType || kind == Kind::At || kind == Kind::AxisName ||
           kind == Kind::Dot || kind == Kind::DotDot;
}

class ReadsJudge {
public:
    void judge(std::string_view expression, Role role) {
        tokens_ = TokenizeXPath(expression);
        role_ = role;
        groups_.clear();
        for (at_ = 0; at_ < tokens_.size(); ++at_)
            step();
    }

    void readRow() { rowValued_ = true; }

    TreeReads result() && {
        if (rowValued_) {
            if (rowEndUnknown_)
                anyElement_ = true;
            elements_.valued.merge(rowEnds_);
        }
        TreeReads reads;
        if (!anyAttribute_)
            reads.attributes = std::move(attributes_);
        if (!anyElement_)
            reads.elements = std::move(elements_);
        return reads;
    }

private:
    struct Group {
        std::size_t open = 0;
        enum class Type { Call, Parentheses, Predicate } type = Type::Parentheses;
    };

    void step() {
        const XPathToken& token = tokens_[at_];
        switch (token.kind) {
        case Kind::Unknown:
        case Kind::Variable:
            anyAttribute_ = anyElement_ = true;
            break;
        case Kind::FunctionName:
            call(token);
            break;
        case Kind::NodeType:
            if (axisOf(at_) == "attribute")
                anyAttribute_ = true;
            anyElement_ = true;
            break;
        case Kind::NameTest:
            nameTest(token);
            break;
        case Kind::Dot:
        case Kind::DotDot:
            if (!pathEndIsRead(at_))
                break;
            if (atRowsTop())
                rowEndUnknown_ = true;
            else if (token.kind == Kind::Dot)
                contextRead(isPathStep(at_));
            else
                anyElement_ = true; // an ancestor's value: its name is not known here
            break;
        case Kind::Slash:
            // The document node alone.
            if (at_ + 1 == tokens_.size() || !StartsStep(tokens_[at_ + 1].kind))
                anyElement_ = true;
            break;
        case Kind::OpenParen:
            groups_.push_back({at_, at_ > 0 && (tokens_[at_ - 1].kind == Kind::FunctionName ||
                                                tokens_[at_ - 1].kind == Kind::NodeType)
                                        ? Group::Type::Call
                                        : Group::Type::Parentheses});
            break;
        case Kind::OpenBracket:
            groups_.push_back({at_, Group::Type::Predicate});
            break;
        case Kind::CloseParen:
        case Kind::CloseBracket:
            if (!groups_.empty())
                groups_.pop_back();
            break;
        default:
            break;
        }
    }

    void call(const XPathToken& token) {
        if (IsAnyOf(token.local(), kReachByContent)) {
            anyAttribute_ = anyElement_ = true;
            return;
        }
        const bool bare = at_ + 2 < tokens_.size() && tokens_[at_ + 1].kind == Kind::OpenParen &&
                          tokens_[at_ + 2].kind == Kind::CloseParen;
        if (bare && token.prefix().empty() && IsAnyOf(token.local(), kContextValueReaders))
            contextRead(false);
    }

    void nameTest(const XPathToken& token) {
        const std::string_view axis = axisOf(at_);
        if (axis == "attribute") {
            if (token.local() == "*")
                anyAttribute_ = true;
            else
                attributes_.emplace(token.local());
            return;
        }
        // Every element in a namespace's scope has a node for it.
        if (token.local() == "*" || axis == "namespace") {
            anyElement_ = true;
            return;
        }
        elements_.named.emplace(token.local());
        if (pathEndIsRead(at_))
            (atRowsTop() ? rowEnds_ : elements_.valued).emplace(token.local());
    }

    std::string_view axisOf(std::size_t test) const {
        if (test >= 1 && tokens_[test - 1].kind == Kind::At)
            return "attribute";
        if (test >= 2 && tokens_[test - 1].kind == Kind::DoubleColon && tokens_[test - 2].kind == Kind::AxisName)
            return tokens_[test - 2].text;
        return "child";
    }

    bool isPathStep(std::size_t test) const {
        return test >= 1 && (tokens_[test - 1].kind == Kind::Slash || tokens_[test - 1].kind == Kind::DoubleSlash);
    }

    // The row expression's own level, where a path ends in the row nodes rather than in a value.
    bool atRowsTop() const {
        if (role_ != Role::Rows)
            return false;
        for (const Group& group : groups_)
            if (group.type != Group::Type::Parentheses)
                return false;
        return true;
    }

    // Whether the node test at `test` ends a path whose nodes' string value may be read: not when the
    // path goes on past its predicates, nor when it is all a tag reader is given.
    bool pathEndIsRead(std::size_t test) const {
        std::size_t next = test + 1;
        while (next < tokens_.size() && tokens_[next].kind == Kind::OpenBracket)
            next = ClosingToken(tokens_, next) + 1;
        if (next < tokens_.size() && (tokens_[next].kind == Kind::Slash || tokens_[next].kind == Kind::DoubleSlash))
            return false;
        return !handedToTagReader();
    }

    // Whether the current token is directly in the argument of a tag reader, a path or a union of
    // paths: anything else would hand on a value.
    bool handedToTagReader() const {
        if (groups_.empty() || groups_.back().type != Group::Type::Call)
            return false;
        const XPathToken& function = tokens_[groups_.back().open - 1];
        if (!function.prefix().empty() || !IsAnyOf(function.local(), kTagReaders))
            return false;
        const std::size_t close = ClosingToken(tokens_, groups_.back().open);
        int depth = 0;
        for (std::size_t at = groups_.back().open + 1; at < close; ++at) {
            const Kind kind = tokens_[at].kind;
            if (kind == Kind::OpenParen || kind == Kind::OpenBracket)
                ++depth;
            else if (kind == Kind::CloseParen || kind == Kind::CloseBracket)
                --depth;
            else if (depth == 0 && (kind == Kind::Comma || (kind == Kind::Operator && tokens_[at].text != "|")))
                return false;
        }
        return true;
    }

    // The context node's string value is read: `Tags/.` reads the step before it, a bare `.` or
    // string() the node a predicate judges, or at a column's top the row.
    void contextRead(bool pathStep) {
        std::optional<std::size_t> before;
        if (pathStep) {
            before = at_ - 1;
        } else {
            for (auto group = groups_.rbegin(); group != groups_.rend() && !before; ++group)
                if (group->type == Group::Type::Predicate)
                    before = group->open;
        }
        if (!before) {
            if (role_ == Role::Column)
                rowValued_ = true;
            else
                anyElement_ = true;
            return;
        }
        const std::optional<std::size_t> test = nodeTestBefore(*before);
        if (!test || tokens_[*test].kind != Kind::NameTest) {
            anyElement_ = true;
            return;
        }
        const std::string_view axis = axisOf(*test);
        if (axis != "attribute")
            elements_.valued.emplace(tokens_[*test].local());
    }

    // The node test of the step that ends just before `at`, past its predicates.
    std::optional<std::size_t> nodeTestBefore(std::size_t at) const {
        std::size_t end = at;
        while (end > 0 && tokens_[end - 1].kind == Kind::CloseBracket) {
            const std::optional<std::size_t> open = openingToken(end - 1);
            if (!open)
                return std::nullopt;
            end = *open;
        }
        if (end == 0)
            return std::nullopt;
        return end - 1;
    }

    std::optional<std::size_t> openingToken(std::size_t close) const {
        int depth = 0;
        for (std::size_t at = close + 1; at-- > 0;) {
            const Kind kind = tokens_[at].kind;
            if (kind == Kind::CloseParen || kind == Kind::CloseBracket)
                ++depth;
            else if ((kind == Kind::OpenParen || kind == Kind::OpenBracket) && --depth == 0)
                return at;
        }
        return std::nullopt;
    }

    std::vector<XPathToken> tokens_;
    std::size_t at_ = 0;
    Role role_ = Role::Rows;
    std::vector<Group> groups_;

    TreeReads::Names attributes_;
    bool anyAttribute_ = false;
    TreeReads::Elements elements_;
    bool anyElement_ = false;
    TreeReads::Names rowEnds_; // names a path of the row expression ends in at its own level
    bool rowEndUnknown_ = false;
    bool rowValued_ = false;
};

} // namespace

TreeReads ReadByQuery(std::string_view rows, std::span<const std::string> columns) {
    ReadsJudge judge;
    judge.judge(rows, Role::Rows);
    for (const std::string& column : columns) {
        if (column.empty())
            judge.readRow();
        else
            judge.judge(column, Role::Column);
    }
    return std::move(judge).result();
}

} // namespace quintarel
