#include "xpath/AncestorTags.h"

#include "xpath/XPathTokens.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quintarel {
namespace {

using Kind = XPathTokenKind;

// Where a path has got to, seen from the node it is evaluated from; later ones are further out.
enum class Reach {
    Inside,            // that node, its descendants or their attributes
    AncestorAttribute, // an attribute of one of its ancestors: a value, read whole
    Ancestor,          // one of its ancestors: only its tag, number or existence may be read
};

constexpr std::array<std::string_view, 3> kUpwardAxes{"parent", "ancestor", "ancestor-or-self"};
constexpr std::array<std::string_view, 3> kDownwardAxes{"child", "descendant", "descendant-or-self"};
// Functions that, called without arguments from an ancestor, read nothing of its content.
constexpr std::array<std::string_view, 7> kBareOnAncestor{"name", "local-name", "namespace-uri", "position",
                                                          "last", "true",       "false"};

// An open parenthesis or bracket, with the path it interrupts.
struct Group {
    enum class Type { Call, Parentheses, Predicate };
    Type type = Type::Parentheses;
    std::string_view function;    // a call's
    Reach base = Reach::Inside;   // where a relative path inside starts
    Reach widest = Reach::Inside; // the furthest a path directly inside ended: what parentheses yield
    std::size_t argumentStart = 0;
    bool empty = true;
    bool outerInPath = false;
    Reach outerReach = Reach::Inside;
    std::size_t outerStart = 0;
};

class TagReach {
public:
    explicit TagReach(std::string_view text) : tokens_(TokenizeXPath(text)) {}

    bool judge() {
        for (at_ = 0; at_ < tokens_.size() && ok_; ++at_)
            step();
        endPath();
        return ok_ && groups_.empty();
    }

private:
    void step() {
        const XPathToken& token = tokens_[at_];
        const Kind previous = at_ == 0 ? Kind::Operator : tokens_[at_ - 1].kind;
        if (!groups_.empty() && token.kind != Kind::CloseParen && token.kind != Kind::CloseBracket)
            groups_.back().empty = false;
        switch (token.kind) {
        case Kind::Dot:
        case Kind::DotDot:
        case Kind::At:
        case Kind::AxisName:
        case Kind::NameTest:
        case Kind::NodeType:
            locationStep(token, previous);
            break;
        case Kind::Slash:
        case Kind::DoubleSlash:
            // Not in a path: an absolute one starts here, or one goes on from a call's value.
            if (!inPath_ || (token.kind == Kind::DoubleSlash && reach_ != Reach::Inside))
                fail();
            break;
        case Kind::FunctionName:
            if (token.text == "id")
                fail();
            break;
        case Kind::OpenParen:
            open(previous == Kind::FunctionName ? Group::Type::Call : Group::Type::Parentheses);
            break;
        case Kind::OpenBracket:
            if (!inPath_) // a filter on a call's value
                fail();
            open(Group::Type::Predicate);
            break;
        case Kind::CloseParen:
        case Kind::CloseBracket:
            close(token.kind == Kind::CloseBracket ? Group::Type::Predicate : Group::Type::Call);
            break;
        case Kind::Comma:
            endPath();
            if (!groups_.empty())
                groups_.back().argumentStart = at_ + 1;
            break;
        case Kind::Literal:
        case Kind::Number:
        case Kind::Operator:
            endPath();
            break;
        case Kind::DoubleColon:
            break;
        case Kind::Variable:
        case Kind::Unknown:
            fail();
            break;
        }
    }

    void locationStep(const XPathToken& token, Kind previous) {
        const bool goesOn = previous == Kind::Slash || previous == Kind::DoubleSlash || previous == Kind::At ||
                            previous == Kind::DoubleColon;
        if (!goesOn) {
            inPath_ = true;
            pathStart_ = at_;
            reach_ = groups_.empty() ? Reach::Inside : groups_.back().base;
        }
        switch (token.kind) {
        case Kind::DotDot:
            reach_ = Reach::Ancestor;
            break;
        case Kind::At:
            axis_ = "attribute";
            break;
        case Kind::AxisName:
            axis_ = token.text;
            break;
        case Kind::NameTest:
            takeAxis();
            break;
        case Kind::NodeType:
            takeAxis();
            at_ = ClosingToken(tokens_, at_ + 1); // its parentheses hold at most a literal
            break;
        default:
            break;
        }
    }

    // A node test ends a step: where its axis leads from where the path is.
    void takeAxis() {
        if (IsAnyOf(axis_, kUpwardAxes))
            reach_ = Reach::Ancestor;
        else if (axis_ == "attribute" && reach_ != Reach::AncestorAttribute)
            reach_ = reach_ == Reach::Ancestor ? Reach::AncestorAttribute : Reach::Inside;
        else if (!(axis_ == "self" || (IsAnyOf(axis_, kDownwardAxes) && reach_ == Reach::Inside)))
            fail();
        axis_ = "child";
    }

    void open(Group::Type type) {
        Group group;
        group.type = type;
        if (type == Group::Type::Call)
            group.function = tokens_[at_ - 1].text;
        group.base = type == Group::Type::Predicate ? reach_ : groups_.empty() ? Reach::Inside : groups_.back().base;
        group.argumentStart = at_ + 1;
        group.outerInPath = inPath_;
        group.outerReach = reach_;
        group.outerStart = pathStart_;
        groups_.push_back(group);
        inPath_ = false;
    }

    void close(Group::Type closing) {
        endPath();
        if (groups_.empty() || (closing == Group::Type::Predicate) != (groups_.back().type == Group::Type::Predicate)) {
            fail();
            return;
        }
        const Group group = groups_.back();
        groups_.pop_back();
        switch (group.type) {
        case Group::Type::Call:
            if (group.empty && group.base != Reach::Inside && !IsAnyOf(group.function, kBareOnAncestor))
                fail();
            inPath_ = false;
            break;
        case Group::Type::Parentheses:
            inPath_ = true;
            reach_ = group.widest;
            pathStart_ = group.argumentStart - 1;
            break;
        case Group::Type::Predicate:
            inPath_ = group.outerInPath;
            reach_ = group.outerReach;
            pathStart_ = group.outerStart;
            break;
        }
    }

    // The path ends at the current token: an ancestor itself may only be handed whole to a tag reader.
    void endPath() {
        if (!inPath_)
            return;
        inPath_ = false;
        if (reach_ == Reach::Ancestor && !handedToTagReader())
            fail();
        if (!groups_.empty())
            groups_.back().widest = std::max(groups_.back().widest, reach_);
    }

    bool handedToTagReader() const {
        if (groups_.empty() || at_ >= tokens_.size() || tokens_[at_].kind != Kind::CloseParen)
            return false;
        const Group& group = groups_.back();
        return group.type == Group::Type::Call && IsAnyOf(group.function, kTagReaders) &&
               group.argumentStart == pathStart_;
    }

    void fail() { ok_ = false; }

    std::vector<XPathToken> tokens_;
    std::size_t at_ = 0;
    bool ok_ = true;
    std::vector<Group> groups_;
    bool inPath_ = false;
    Reach reach_ = Reach::Inside;
    std::size_t pathStart_ = 0;
    std::string_view axis_ = "child";
};

} // namespace

bool ReadsOnlyAncestorTags(std::string_view expression) {
    return TagReach(expression).judge();
}

} // namespace quintarel
