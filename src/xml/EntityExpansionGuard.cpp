/*
 * Stands between libxml2 and its entity lookups to limit how much text references produce. While a
 * guard lives, the context's two SAX lookup callbacks lead to admit(), which adds the entity's
 * expanded size to a running total and weighs it against the bytes read. Sizes are worked out from
 * the entities' text without expanding it, and remembered per entity. Guards on one thread are
 * chained through previous_, so they must go in the reverse order of their creation.
 */
#include "xml/EntityExpansionGuard.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <string_view>

namespace quintarel::xml::detail {
namespace {

// Nested parses of entity content get contexts of their own that share the handler: the guard of
// the parse under way is found through the thread.
thread_local EntityExpansionGuard* t_guard = nullptr;

// A quarter of the range, so that adding two capped values cannot wrap round.
constexpr std::uint64_t kAnyBound = UINT64_MAX / 4;
constexpr std::uint64_t kLeastRefused = XML_MAX_TEXT_LENGTH;
constexpr std::uint64_t kMostPerByteRead = 10;
// As deep as the library lets entity references nest without XML_PARSE_HUGE.
constexpr int kDeepest = 40;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return std::min(kAnyBound, a + std::min(kAnyBound, b));
}

} // namespace

EntityExpansionGuard::EntityExpansionGuard(xmlParserCtxtPtr context)
    : context_(context), getEntity_(context->sax->getEntity), getParameterEntity_(context->sax->getParameterEntity),
      previous_(std::exchange(t_guard, this)) {
    // The original callbacks were saved in the initialiser list; overwriting them earlier would
    // make the guard call itself.
    context->sax->getEntity = &EntityExpansionGuard::GetEntity;
    context->sax->getParameterEntity = &EntityExpansionGuard::GetParameterEntity;
}

EntityExpansionGuard::~EntityExpansionGuard() {
    context_->sax->getEntity = getEntity_;
    context_->sax->getParameterEntity = getParameterEntity_;
    t_guard = previous_;
}

xmlEntityPtr EntityExpansionGuard::GetEntity(void* context, const xmlChar* name) {
    return t_guard->admit(context, t_guard->getEntity_(context, name));
}

xmlEntityPtr EntityExpansionGuard::GetParameterEntity(void* context, const xmlChar* name) {
    return t_guard->admit(context, t_guard->getParameterEntity_(context, name));
}

xmlEntityPtr EntityExpansionGuard::admit(void* context, xmlEntityPtr entity) {
    // After a refusal no lookup yields an entity, so nothing more is expanded while the parser
    // winds down.
    if (failure_)
        return nullptr;
    if (entity == nullptr || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
        return entity;
    expanded_ = SaturatingAdd(expanded_, expandedSize(context_->myDoc, entity, 0));
    // Dividing avoids an overflow. With 20,000,000 bytes expanded, 3,000,000 read lets the entity
    // pass, but 1,500,000 stops the parse.
    if (expanded_ < kLeastRefused || expanded_ / kMostPerByteRead < bytesRead())
        return entity;
    failure_ = ParseFailure{ParseFailure::Kind::LimitExceeded,
                            "entities expand to more than ten times the document's size", 0, 0};
    if (context_->input != nullptr) {
        failure_->line = context_->input->line;
        failure_->column = context_->input->col;
    }
    auto* inner = static_cast<xmlParserCtxtPtr>(context);
    // A nested parse has its own context; both are stopped, so that neither carries on.
    if (inner != context_)
        xmlStopParser(inner);
    xmlStopParser(context_);
    return nullptr;
}

std::uint64_t EntityExpansionGuard::expandedSize(xmlDocPtr document, xmlEntityPtr entity, int depth) {
    if (entity->content == nullptr || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
        return 1;
    if (depth > kDeepest)
        return kAnyBound;
    const auto known = sizes_.find(entity);
    if (known != sizes_.end())
        return known->second;
    // A loop meets itself here: more than any bound.
    sizes_[entity] = kAnyBound;
    const std::string_view content(reinterpret_cast<const char*>(entity->content));
    std::uint64_t size = 0;
    std::size_t at = 0;
    // For "x&b;y", where b expands to 10 bytes, the total is 1 + 10 + 1 = 12.
    while (at < content.size()) {
        const std::size_t reference = content.find('&', at);
        const std::size_t end =
            reference == std::string_view::npos ? std::string_view::npos : content.find(';', reference);
        // Character references and an '&' without ';' count at their written length. The first
        // test also keeps the index from being used when no '&' was found.
        if (end == std::string_view::npos || content[reference + 1] == '#') {
            const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
            size = SaturatingAdd(size, next - at);
            at = next;
            continue;
        }
        size = SaturatingAdd(size, reference - at);
        const std::string name(content.substr(reference + 1, end - reference - 1));
        xmlEntityPtr inner = document != nullptr
                                 ? xmlGetDocEntity(document, reinterpret_cast<const xmlChar*>(name.c_str()))
                                 : xmlGetPredefinedEntity(reinterpret_cast<const xmlChar*>(name.c_str()));
        // An undeclared name counts as written: "&zz;" adds 4.
        size = SaturatingAdd(size, inner != nullptr ? expandedSize(document, inner, depth + 1) : end + 1 - reference);
        at = end + 1;
    }
    // Replaces the loop marker, so later references cost one lookup.
    sizes_[entity] = size;
    return size;
}

std::uint64_t EntityExpansionGuard::bytesRead() const {
    std::uint64_t read = context_->sizeentities;
    for (int i = 0; i < context_->inputNr; ++i) {
        // Adds up the whole input stack: for each input, the bytes already dropped from its buffer
        // plus those passed in it.
        const xmlParserInputPtr input = context_->inputTab[i];
        if (input != nullptr)
            read += input->consumed + static_cast<std::uint64_t>(input->cur - input->base);
    }
    return read;
}

} // namespace quintarel::xml::detail
