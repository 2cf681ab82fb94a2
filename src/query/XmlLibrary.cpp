#include "query/XmlLibrary.h"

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

} // namespace quintarel::xml::detail
