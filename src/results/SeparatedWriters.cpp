#include "results/FormatWriters.h"

namespace quintarel::writers {
namespace {

void AppendTsvField(std::string_view field, std::string& out) {
    std::size_t plain = 0; // where the characters copied as they are begin
    for (std::size_t at = 0; at < field.size(); ++at) {
        std::string_view escaped;
        switch (field[at]) {
        case '\t':
            escaped = "\\t";
            break;
        case '\r':
            escaped = "\\r";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\\':
            escaped = "\\\\";
            break;
        default:
            continue;
        }
        out.append(field.substr(plain, at - plain)).append(escaped);
        plain = at + 1;
    }
    out.append(field.substr(plain));
}

// RFC 4180 quotes a field that holds the separator, a quote or a line break; nothing else.
void AppendCsvField(std::string_view field, std::string& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendAsItIs(std::string_view field, std::string& out) {
    out += field;
}

// How the fields of a line are set apart and how a line ends.
struct LineLayout {
    std::string_view between; // between two fields
    std::string_view after;   // after every field, the last one too
    std::string_view lineEnd;
};

constexpr LineLayout kTextLayout{"", "\t", "\r\n"};
constexpr LineLayout kTsvLayout{"\t", "", "\n"};
constexpr LineLayout kCsvLayout{",", "", "\r\n"};

// The field's writer is a template argument so that it is inlined: a million rows stay quick.
template <void (*appendField)(std::string_view, std::string&)>
void WriteLines(const ExportedFields& fields, const LineLayout& layout, BufferedOutput& output) {
    std::string& text = output.text();
    if (fields.header()) {
        for (std::size_t i = 0; i < fields.count(); ++i) {
            if (i > 0)
                text += layout.between;
            appendField(fields.name(i), text);
            text += layout.after;
        }
        text += layout.lineEnd;
    }
    std::string scratch;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        for (std::size_t field = 0; field < fields.count(); ++field) {
            if (field > 0)
                text += layout.between;
            appendField(fields.text(row, field, scratch), text);
            text += layout.after;
        }
        text += layout.lineEnd;
        output.rowDone();
    }
}

} // namespace

void BufferedOutput::flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void WriteText(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    WriteLines<AppendAsItIs>(fields, kTextLayout, output);
}

void WriteTsv(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    WriteLines<AppendTsvField>(fields, kTsvLayout, output);
}

void WriteCsv(const ExportedFields& fields, bool byteOrderMark, std::ostream& out) {
    BufferedOutput output(out);
    if (byteOrderMark)
        output.text() += "\xEF\xBB\xBF";
    WriteLines<AppendCsvField>(fields, kCsvLayout, output);
}

} // namespace quintarel::writers
