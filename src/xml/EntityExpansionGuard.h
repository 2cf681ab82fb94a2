#pragma once

// Internal to the XML service layer.

#include "xml/ReadControl.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace quintarel::xml::detail {

// Bounds what entity references expand to in a parse whose size limits are lifted: the library's
// own bound goes with its other limits (XML_PARSE_HUGE), and a billion laughs or one big entity
// referenced over and over would then fill memory. As the library does, it stops the parse once the
// text references stand for passes both 10,000,000 bytes and ten times what was read.
class EntityExpansionGuard {
public:
    // Watches every entity the context looks up, on this thread, until the guard goes.
    explicit EntityExpansionGuard(xmlParserCtxtPtr context);
    ~EntityExpansionGuard();
    EntityExpansionGuard(const EntityExpansionGuard&) = delete;
    EntityExpansionGuard& operator=(const EntityExpansionGuard&) = delete;

    // Why the parse was stopped, or nothing.
    const std::optional<ParseFailure>& failure() const { return failure_; }

private:
    static xmlEntityPtr GetEntity(void* context, const xmlChar* name);
    static xmlEntityPtr GetParameterEntity(void* context, const xmlChar* name);
    // The entity when its expansion keeps within the bound; else stops the parse and gives none.
    xmlEntityPtr admit(void* context, xmlEntityPtr entity);
    // The bytes of text the entity stands for, its references expanded; past `kDeepest` levels of
    // references (or in a loop) more than any bound.
    std::uint64_t expandedSize(xmlDocPtr document, xmlEntityPtr entity, int depth);
    std::uint64_t bytesRead() const;

    xmlParserCtxtPtr context_;
    getEntitySAXFunc getEntity_;
    getParameterEntitySAXFunc getParameterEntity_;
    EntityExpansionGuard* previous_;
    std::unordered_map<xmlEntityPtr, std::uint64_t> sizes_;
    std::uint64_t expanded_ = 0;
    std::optional<ParseFailure> failure_;
};

} // namespace quintarel::xml::detail
