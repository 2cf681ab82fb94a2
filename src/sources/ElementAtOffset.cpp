#include "sources/ElementAtOffset.h"

#include "common/Text.h"

#include <algorithm>
#include <unordered_map>

namespace quintarel {
namespace {

struct AttributeSpan {
    std::string_view name;
    std::size_t begin = 0; // the name's first byte
    std::size_t end = 0;   // after the value's closing quote
};

struct Tag {
    std::string_view name;
    std::size_t begin = 0; // the '<'
    std::size_t end = 0;   // after the '>'
    bool closing = false;  // an end tag
    bool empty = false;    // a start tag that ends with "/>"
    std::vector<AttributeSpan> attributes;
};

// Walks the start and end tags of `text` in order, stepping over comments, CDATA, processing
// instructions and the document type declaration (with its internal subset), and quoted values in
// tags, so that a '<' or '>' inside any of them is never taken for markup. Stops when `visit`
// returns false or the text ends inside a construct.
template <typename Visit> void ScanTags(std::string_view text, Visit visit) {
    const std::size_t size = text.size();
    auto skipPast = [&](std::size_t from, std::string_view end) {
        const std::size_t at = text.find(end, from);
        return at == std::string_view::npos ? std::string_view::npos : at + end.size();
    };
    auto nameEnd = [&](std::size_t from) {
        while (from < size && (IsNameByte(static_cast<unsigned char>(text[from])) || text[from] == ':'))
            ++from;
        return from;
    };
    auto skipBlanks = [&](std::size_t from) {
        while (from < size && IsXmlBlank(text[from]))
            ++from;
        return from;
    };
    std::size_t at = 0;
    while (at < size) {
        const std::size_t open = text.find('<', at);
        if (open == std::string_view::npos)
            return;
        const std::string_view rest = text.substr(open);
        if (rest.starts_with("<!--")) {
            at = skipPast(open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipPast(open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = skipPast(open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // A declaration ends at the first '>' outside quotes; what an internal subset holds is
            // declarations, comments and processing instructions, scanned as they come.
            std::size_t i = open + 2;
            while (i < size && text[i] != '>') {
                const std::size_t quoteEnd = text[i] == '"' || text[i] == '\'' ? text.find(text[i], i + 1) : i;
                i = quoteEnd == std::string_view::npos ? size : quoteEnd + 1;
            }
            at = i < size ? i + 1 : std::string_view::npos;
        } else {
            Tag tag;
            tag.begin = open;
            tag.closing = rest.starts_with("</");
            const std::size_t nameStart = open + (tag.closing ? 2 : 1);
            std::size_t i = nameEnd(nameStart);
            if (i == nameStart)
                return; // not markup as a document has it
            tag.name = text.substr(nameStart, i - nameStart);
            while (true) {
                i = skipBlanks(i);
                if (i >= size)
                    return;
                if (text[i] == '>') {
                    tag.end = i + 1;
                    break;
                }
                if (text.substr(i).starts_with("/>")) {
                    tag.empty = true;
                    tag.end = i + 2;
                    break;
                }
                const std::size_t attributeStart = i;
                i = nameEnd(i);
                if (i == attributeStart)
                    return;
                const std::string_view name = text.substr(attributeStart, i - attributeStart);
                i = skipBlanks(i);
                if (i >= size || text[i] != '=')
                    return;
                i = skipBlanks(i + 1);
                if (i >= size || (text[i] != '"' && text[i] != '\''))
                    return;
                const std::size_t close = text.find(text[i], i + 1);
                if (close == std::string_view::npos)
                    return;
                i = close + 1;
                tag.attributes.push_back({name, attributeStart, i});
            }
            at = tag.end;
            if (!visit(tag))
                return;
        }
    }
}

// The open elements while tags are scanned, each with the count of its children by name.
class OpenElements {
public:
    // Enters a start tag's element; returns its step.
    const ElementStep& open(std::string_view name) {
        std::size_t& count = counts_.back()[std::string(name)];
        ++count;
        steps_.push_back({std::string(name), count, false});
        counts_.emplace_back();
        return steps_.back();
    }
    void close() {
        if (steps_.empty())
            return;
        steps_.pop_back();
        counts_.pop_back();
    }
    const std::vector<ElementStep>& steps() const { return steps_; }

private:
    std::vector<ElementStep> steps_;
    std::vector<std::unordered_map<std::string, std::size_t>> counts_{1};
};

bool IsNamespaceDeclaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

} // namespace

std::optional<ElementLocation> LocateElement(std::string_view text, std::size_t offset) {
    OpenElements open;
    std::optional<ElementLocation> found;
    // After the element is found, `keep` is the fewest elements open since: the parent of step i is
    // still the same while i <= keep, so a namesake opened there is a later sibling; a step whose
    // parent closed is settled.
    std::size_t keep = 0;
    std::vector<bool> laterNamesake;
    std::vector<bool> settled;
    auto take = [&](ElementLocation location) {
        found = std::move(location);
        keep = found->steps.size();
        laterNamesake.assign(keep, false);
        settled.assign(keep, false);
        if (keep > 0)
            settled[0] = true; // a document has one root element
    };
    ScanTags(text, [&](const Tag& tag) {
        if (!found && tag.begin > offset) {
            if (open.steps().empty())
                return false;
            take({open.steps(), {}});
        }
        if (tag.closing) {
            if (!found && offset < tag.end)
                take({open.steps(), {}});
            open.close();
            const std::size_t depth = open.steps().size();
            if (found && depth < keep) {
                keep = depth;
                for (std::size_t i = depth + 1; i < settled.size(); ++i)
                    settled[i] = true;
            }
            return !found || keep > 0;
        }
        const std::size_t depth = open.steps().size();
        if (found && depth <= keep && depth < laterNamesake.size() && tag.name == found->steps[depth].name)
            laterNamesake[depth] = true;
        open.open(tag.name);
        if (!found && offset < tag.end) {
            ElementLocation location{open.steps(), {}};
            for (const AttributeSpan& attribute : tag.attributes)
                if (offset >= attribute.begin && offset < attribute.end && !IsNamespaceDeclaration(attribute.name))
                    location.attribute = attribute.name;
            take(std::move(location));
        }
        if (tag.empty) {
            open.close();
            if (found && open.steps().size() < keep) {
                keep = open.steps().size();
                for (std::size_t i = keep + 1; i < settled.size(); ++i)
                    settled[i] = true;
            }
        }
        return true;
    });
    if (!found) {
        if (open.steps().empty() || offset > text.size())
            return std::nullopt;
        take({open.steps(), {}});
    }
    for (std::size_t i = 0; i < found->steps.size(); ++i)
        found->steps[i].alone = settled[i] && !laterNamesake[i] && found->steps[i].position == 1;
    return found;
}

std::string StepText(const ElementStep& step) {
    return step.alone ? step.name : step.name + "[" + std::to_string(step.position) + "]";
}

std::string PositionalPath(const ElementLocation& location) {
    std::string path;
    for (const ElementStep& step : location.steps)
        path += "/" + StepText(step);
    if (!location.attribute.empty())
        path += "/@" + location.attribute;
    return path;
}

std::unordered_set<std::string> ElementNamePaths(std::string_view text) {
    std::unordered_set<std::string> paths;
    std::vector<std::size_t> lengths;
    std::string path;
    ScanTags(text, [&](const Tag& tag) {
        if (tag.closing) {
            if (!lengths.empty()) {
                path.resize(lengths.back());
                lengths.pop_back();
            }
            return true;
        }
        lengths.push_back(path.size());
        path += "/";
        path += tag.name;
        paths.insert(path);
        if (tag.empty) {
            path.resize(lengths.back());
            lengths.pop_back();
        }
        return true;
    });
    return paths;
}

std::optional<std::vector<ElementStep>>
NearestElement(std::string_view text, std::size_t offset,
               const std::function<bool(const std::vector<std::string>&)>& matches) {
    OpenElements open;
    std::vector<std::string> names;
    std::optional<std::vector<ElementStep>> last;
    ScanTags(text, [&](const Tag& tag) {
        if (tag.begin > offset && last)
            return false;
        if (tag.closing) {
            open.close();
            if (!names.empty())
                names.pop_back();
            return true;
        }
        open.open(tag.name);
        names.emplace_back(tag.name);
        if (matches(names)) {
            last = open.steps();
            if (tag.begin > offset)
                return false;
        }
        if (tag.empty) {
            open.close();
            names.pop_back();
        }
        return true;
    });
    return last;
}

} // namespace quintarel
