#include "xml/ExternalDtd.h"

#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace quintarel::xml::detail {
namespace {

thread_local ExternalDtdScope* t_scope = nullptr;

bool HasScheme(std::string_view url) {
    const auto colon = url.find(':');
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (colon == std::string_view::npos || colon == 0 || kLetters.find(url[0]) == std::string_view::npos)
        return false;
    return url.substr(0, colon).find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == std::string_view::npos;
}

std::string PercentDecoded(std::string_view text) {
    char* decoded = xmlURIUnescapeString(std::string(text).c_str(), 0, nullptr);
    if (decoded == nullptr)
        return std::string(text);
    std::string result(decoded);
    xmlFree(decoded);
    return result;
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The local file a DTD's address names: a path (relative ones against the folder of what names
// it) or a file: URI; nothing for any other scheme, or when no regular file is there.
std::optional<std::filesystem::path> LocalDtdPath(std::string_view url, const char* base) {
    std::vector<std::string> candidates;
    if (url.starts_with("file:")) {
        url.remove_prefix(5);
        if (url.starts_with("//localhost/"))
            url.remove_prefix(11);
        else if (url.starts_with("//") && !url.starts_with("///"))
            return std::nullopt; // another host
        while (url.starts_with("//"))
            url.remove_prefix(1);
        if (!url.starts_with('/'))
            return std::nullopt;
        candidates.push_back(PercentDecoded(url));
    } else if (HasScheme(url)) {
        return std::nullopt;
    } else {
        // The library may have escaped the path while joining it to its base.
        candidates = {std::string(url), PercentDecoded(url)};
    }
    for (const std::string& candidate : candidates) {
        std::filesystem::path path(candidate);
        if (path.is_relative() && base != nullptr)
            path = std::filesystem::path(base).parent_path() / path;
        if (IsRegularFile(path))
            return path;
    }
    return std::nullopt;
}

// Opens the DTD file under a name escaped as a URI, so that the library can resolve what the DTD
// names against it whatever characters its path holds.
xmlParserInputPtr OpenDtd(xmlParserCtxtPtr context, const std::filesystem::path& path) {
    xmlParserInputPtr input = xmlNewInputFromFile(context, path.c_str());
    if (input == nullptr)
        return nullptr;
    xmlChar* escaped =
        xmlURIEscapeStr(reinterpret_cast<const xmlChar*>(path.c_str()), reinterpret_cast<const xmlChar*>("/"));
    if (escaped != nullptr) {
        xmlFree(const_cast<char*>(input->filename));
        input->filename = reinterpret_cast<char*>(escaped);
    }
    return input;
}

} // namespace

// Sources are read-only data from anywhere. Of what they name outside themselves only a DTD
// subset on the local disk is read, for its declarations: the one a DOCTYPE names and the
// parameter entities that DTD names in turn (the library is in the external subset then). Never
// anything on the network, an external general entity (that one is noted, as its reference would
// otherwise vanish), or a parameter entity of the internal subset.
xmlParserInputPtr LoadLocalDtd(const char* url, const char*, xmlParserCtxtPtr context) {
    ExternalDtdScope* scope = t_scope;
    if (scope == nullptr || context == nullptr)
        return nullptr;
    if (context->inSubset == 0) {
        scope->refuse(url);
        return nullptr;
    }
    if (!scope->allowed() || context->inSubset != 2)
        return nullptr;
    std::optional<std::filesystem::path> path;
    if (scope->openSubset()) {
        // The library cannot join every path to the document's; it is joined here from the DOCTYPE's words.
        const char* document = context->input != nullptr ? context->input->filename : nullptr;
        if (context->extSubURI != nullptr)
            path = LocalDtdPath(reinterpret_cast<const char*>(context->extSubURI), document);
    } else if (url != nullptr) {
        // Already joined to the DTD's own name.
        path = LocalDtdPath(url, nullptr);
    }
    return path ? OpenDtd(context, *path) : nullptr;
}

ExternalDtdScope::ExternalDtdScope(bool allowed) : allowed_(allowed), previous_(std::exchange(t_scope, this)) {}

ExternalDtdScope::~ExternalDtdScope() {
    t_scope = previous_;
}

bool ExternalDtdScope::openSubset() {
    return !std::exchange(subsetOpened_, true);
}

void ExternalDtdScope::refuse(const char* url) {
    if (refused_)
        return;
    const std::string name = url != nullptr ? std::filesystem::path(url).filename().string() : "another file";
    refused_ =
        ParseFailure{ParseFailure::Kind::NotWellFormed,
                     "an external entity (" + name + ") is never read, so its reference cannot be expanded", 0, 0};
}

std::optional<ParseFailure> UnresolvedReference(const ErrorCapture& capture, const ExternalDtdScope& scope) {
    return scope.refused() ? scope.refused() : capture.undeclaredEntity();
}

} // namespace quintarel::xml::detail
