#include "query/XmlLibrary.h"

#include "query/XmlDocument.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quintarel::xml::detail {
namespace {

// Sources are read-only data from anywhere: nothing they name outside themselves (external
// entities, DTDs, network resources) is ever read.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

} // namespace

void EnsureLibraryReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

ErrorCapture::ErrorCapture()
    : previousStructured_(xmlStructuredError), previousStructuredContext_(xmlStructuredErrorContext),
      previousGeneric_(xmlGenericError), previousGenericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorCapture::Record);
    xmlSetGenericErrorFunc(nullptr, &ErrorCapture::Ignore);
}

ErrorCapture::~ErrorCapture() {
    xmlSetStructuredErrorFunc(previousStructuredContext_, previousStructured_);
    xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
}

void ErrorCapture::Record(void* capture, xmlErrorPtr error) {
    auto* self = static_cast<ErrorCapture*>(capture);
    if (self->first_ || error == nullptr || error->level == XML_ERR_WARNING)
        return;
    self->first_ = *error;
    self->firstMessage_ = TrimMessage(error->message);
    // The copied pointers belong to the library and may not outlive this call.
    self->first_->message = nullptr;
    self->first_->file = nullptr;
    self->first_->str1 = self->first_->str2 = self->first_->str3 = nullptr;
    self->first_->ctxt = self->first_->node = nullptr;
}

std::string ErrorCapture::message() const {
    return firstMessage_;
}

std::string TrimMessage(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

namespace {

bool IsLimitError(int code) {
    return code == XML_ERR_ENTITY_LOOP || code == XML_ERR_NAME_TOO_LONG || code == XML_ERR_NO_MEMORY;
}

} // namespace

ParseFailure FailureFrom(const ErrorCapture& capture, const xmlError* fallback) {
    ParseFailure failure;
    const xmlError* error = capture.first();
    if (error == nullptr && fallback != nullptr && fallback->code != XML_ERR_OK)
        error = fallback;
    if (error == nullptr) {
        failure.message = "the document is empty or not XML";
        return failure;
    }
    failure.message = error == capture.first() ? capture.message() : TrimMessage(error->message);
    failure.line = error->line;
    failure.column = error->int2;
    std::string lowered = failure.message;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool limit = IsLimitError(error->code) || lowered.find("huge") != std::string::npos ||
                 lowered.find("limit") != std::string::npos || lowered.find("amplification") != std::string::npos;
    failure.kind = limit ? ParseFailure::Kind::LimitExceeded : ParseFailure::Kind::NotWellFormed;
    return failure;
}

SourceFile OpenSource(const std::filesystem::path& path, int& failureKind, std::string& message) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        failureKind = static_cast<int>(ParseFailure::Kind::Missing);
        message = "file not found";
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        failureKind = static_cast<int>(ParseFailure::Kind::Unreadable);
        message = std::strerror(EISDIR);
        return nullptr;
    }
    SourceFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        failureKind = static_cast<int>(ParseFailure::Kind::Unreadable);
        message = std::strerror(errno);
    }
    return file;
}

std::unique_ptr<SourceReader> OpenReader(const std::filesystem::path& path, Decoding decoding,
                                         const ReadControl& control, ParseFailure& failure) {
    int kind = 0;
    auto source = std::make_unique<SourceReader>();
    source->file = OpenSource(path, kind, failure.message);
    if (!source->file) {
        failure.kind = static_cast<ParseFailure::Kind>(kind);
        return nullptr;
    }
    source->input = {source->file.get(), control};
    const bool utf8 = decoding == Decoding::Utf8;
    source->reader.reset(xmlReaderForIO(ReadFromSource, KeepSourceOpen, &source->input, path.c_str(),
                                        utf8 ? "UTF-8" : nullptr, kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    if (!source->reader) {
        failure = {ParseFailure::Kind::LimitExceeded, "out of memory", 0, 0};
        return nullptr;
    }
    return source;
}

int ReadFromSource(void* input, char* buffer, int length) {
    auto* source = static_cast<SourceInput*>(input);
    if (source->control.cancel != nullptr && source->control.cancel->load(std::memory_order_relaxed))
        return -1;
    size_t count = std::fread(buffer, 1, static_cast<size_t>(length), source->file);
    if (count == 0 && std::ferror(source->file))
        return -1;
    if (source->control.bytesRead != nullptr)
        source->control.bytesRead->fetch_add(count, std::memory_order_relaxed);
    return static_cast<int>(count);
}

int KeepSourceOpen(void*) {
    return 0;
}

} // namespace quintarel::xml::detail
