/*
 * Reads a file of the program's own and, when parsing fails, tries to move it out of the way
 * before the caller can write a new one. ParseOwnFile has three results: a document, an empty
 * optional for an absent file, or an error whose kind KindOf derives from the failure.
 */
#include "persistence/OwnFile.h"

#include <chrono>
#include <ctime>
#include <string>

namespace quintarel {
namespace {

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A name beside `path` that nothing holds yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& path) {
    std::filesystem::path aside = path;
    aside += ".unreadable-" + Timestamp();
    std::filesystem::path free = aside;
    std::error_code error;
    // symlink_status does not follow links, so a link with a missing target still counts as taken.
    // A second file set aside within the same second gets "-2".
    for (int counter = 2; std::filesystem::exists(std::filesystem::symlink_status(free, error)); ++counter) {
        free = aside;
        free += "-" + std::to_string(counter);
    }
    return free;
}

Error::Kind KindOf(const xml::ParseFailure& failure) {
    switch (failure.kind) {
    // Missing can occur despite the check in ParseOwnFile, if the file goes away between that
    // check and the parse.
    case xml::ParseFailure::Kind::Missing:
    case xml::ParseFailure::Kind::Unreadable:
        return Error::Kind::Unreadable;
    case xml::ParseFailure::Kind::LimitExceeded:
        return Error::Kind::Limit;
    case xml::ParseFailure::Kind::OutOfMemory:
        return Error::Kind::Memory;
    case xml::ParseFailure::Kind::NotWellFormed:
        break;
    }
    return Error::Kind::Parse;
}

} // namespace

Expected<std::optional<xml::Document>> ParseOwnFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::optional<xml::Document>();
    xml::Document document;
    auto parsed = document.parseFile(path);
    if (parsed)
        return std::optional<xml::Document>(std::move(document));
    const xml::ParseFailure& failure = parsed.error();
    std::string message = "\"" + path.string() + "\" could not be read: " + failure.describe() + ".";
    const std::filesystem::path aside = FreeAsideName(path);
    // A failed rename changes only the message; the parse error is returned either way.
    std::filesystem::rename(path, aside, error);
    if (error)
        message += " It could not be set aside either (" + error.message() + ") and will be replaced.";
    else
        message += " It was kept as \"" + aside.filename().string() + "\".";
    return Error::of(KindOf(failure), message);
}

} // namespace quintarel
