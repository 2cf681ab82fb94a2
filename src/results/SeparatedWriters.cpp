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

// Fields with a separator between them, none after the last.
void WriteSeparated(const ExportedFields& fields, char separator, std::string_view lineEnd,
                    void (*appendField)(std::string_view, std::string&), BufferedOutput& output) {
    std::string& text = output.text();
    if (fields.header()) {
        for (std::size_t i = 0; i < fields.count(); ++i) {
            if (i > 0)
                text += separator;
            appendField(fields.name(i), text);
        }
        text += lineEnd;
    }
    std::string scratch;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        for (std::size_t field = 0; field < fields.count(); ++field) {
            if (field > 0)
                text += separator;
            appendField(fields.text(row, field, scratch), text);
        }
        text += lineEnd;
        output.rowDone();
    }
}

} // namespace

void BufferedOutput::flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void WriteTsv(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    WriteSeparated(fields, '\t', "\n", AppendTsvField, output);
}

void WriteCsv(const ExportedFields& fields, bool byteOrderMark, std::ostream& out) {
    BufferedOutput output(out);
    if (byteOrderMark)
        output.text() += "\xEF\xBB\xBF";
    WriteSeparated(fields, ',', "\r\n", AppendCsvField, output);
}

} // namespace quintarel::writers
