#pragma once

// Internal to the XML layer: a source opened for the library's parsers, its bytes decompressed,
// counted and checked as they are read.

#include "common/DecompressingReader.h"
#include "xml/AttributeCounter.h"
#include "xml/ReadControl.h"

#include <libxml/xmlreader.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quintarel::xml::detail {

struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using SourceFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a source for reading, or says why it cannot be read.
Expected<SourceFile, ParseFailure> OpenSource(const std::filesystem::path& path);

// An open source as the library's parsers read it: its content, decompressed when it is compressed.
struct SourceInput {
    SourceInput() : SourceInput(nullptr, {}) {}
    SourceInput(std::FILE* source, ReadControl readControl)
        : file(source), control(std::move(readControl)), content(source, control.threads),
          attributes(control.options.maxAttributesPerElement()) {}

    // Why the content ended before its end: compressed data that is damaged or cut short, or an
    // element with too many attributes.
    std::optional<ParseFailure> damage() const;

    std::FILE* file;
    ReadControl control;
    DecompressingReader content;
    AttributeCounter attributes; // fed every byte read
};

// A reader over an open source, with what it reads from.
struct SourceReader {
    SourceFile file;
    SourceInput input;
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader;
};

// A reader over the file, decoded as asked, or why the file cannot be opened or the reader not made.
Expected<std::unique_ptr<SourceReader>, ParseFailure> OpenReader(const std::filesystem::path& path, Decoding decoding,
                                                                 const ReadControl& control);

// Sources up to this size are read whole, in one go, and parsed from memory: a small file then
// costs two reads instead of one per few kilobytes. Larger ones are read piece by piece, so that a
// cancel stops their parse at once and their bytes are never held beside their tree.
constexpr std::size_t kReadWholeUpTo = 1 << 20;

// Reads the whole content of an open source that holds at most kReadWholeUpTo bytes into `bytes`
// (counted as read) and returns true; returns false, having read nothing, when it is larger or the
// read is cancelled, for the parser to read it piece by piece.
Expected<bool, ParseFailure> ReadSmallSource(std::FILE* file, const ReadControl& control, std::string& bytes);

// Read and close callbacks over a SourceInput (closing the file is its owner's): reading counts the
// bytes and fails once cancelled, which ends any parse promptly.
int ReadFromSource(void* input, char* buffer, int length);
int KeepSourceOpen(void* input);

} // namespace quintarel::xml::detail
