/*
 * Walks a file with the library's streaming reader and hands a visitor each element's qualified
 * name and the names of its attributes, in document order. Nothing is returned both when the whole
 * file was read and when the visitor stopped early, in which case the rest goes unchecked.
 * Elements ahead of a fault have already been visited when the failure comes back.
 */
#include "query/XmlScan.h"

#include "query/XmlLibrary.h"

namespace quintarel::xml {
namespace {

std::string_view View(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

} // namespace

std::optional<ParseFailure> ScanElements(const std::filesystem::path& path, Decoding decoding,
                                         const ElementVisitor& visit) {
    detail::EnsureLibraryReady();
    ParseFailure failure;
    int kind = 0;
    detail::SourceFile file = detail::OpenSource(path, kind, failure.message);
    if (!file) {
        failure.kind = static_cast<ParseFailure::Kind>(kind);
        return failure;
    }
    detail::ErrorCapture capture;
    const bool utf8 = decoding == Decoding::Utf8;
    detail::SourceInput input{file.get(), {}};
    std::unique_ptr<xmlTextReader, detail::ReaderDeleter> reader(
        xmlReaderForIO(detail::ReadFromSource, detail::KeepSourceOpen, &input, path.c_str(), utf8 ? "UTF-8" : nullptr,
                       detail::kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    if (!reader)
        return ParseFailure{ParseFailure::Kind::LimitExceeded, "out of memory", 0, 0};
    std::vector<std::string_view> attributes;
    int status = 0;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        // Taken before the cursor moves to the attributes, where the same call would name the
        // attribute instead. The names are views into strings the reader owns, so a visitor that
        // keeps them must copy.
        std::string_view name = View(xmlTextReaderConstName(reader.get()));
        attributes.clear();
        // Namespace declarations count as attributes here, so xmlns names are listed too.
        const int count = xmlTextReaderAttributeCount(reader.get());
        for (int i = 0; i < count; ++i)
            if (xmlTextReaderMoveToAttributeNo(reader.get(), i) == 1)
                attributes.push_back(View(xmlTextReaderConstName(reader.get())));
        if (count > 0)
            xmlTextReaderMoveToElement(reader.get());
        if (!visit(name, attributes))
            return std::nullopt;
    }
    if (status < 0)
        return detail::FailureFrom(capture, nullptr);
    if (std::ferror(file.get()))
        return ParseFailure{ParseFailure::Kind::Unreadable, "read error", 0, 0};
    return std::nullopt;
}

} // namespace quintarel::xml
