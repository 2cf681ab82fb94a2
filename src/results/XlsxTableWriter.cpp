#include "results/FormatWriters.h"

#include "common/Utf8.h"
#include "results/PlainDecimal.h"

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>

namespace quintarel::writers {
namespace {

// The most characters (UTF-16 code units) a cell holds; longer text is cut there.
constexpr std::size_t kMaxCellUnits = 32767;

// A cell's text as the workbook can hold it: U+FFFD for what XML 1.0 cannot hold (the workbook is
// XML inside), cut at a whole character when it is longer than a cell allows.
void AppendCellText(std::string_view text, std::string& out) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        units += c >= 0x10000 ? 2 : 1;
        if (units > kMaxCellUnits)
            break;
        AppendUtf8(IsXmlCharacter(c) ? c : kReplacementCharacter, out);
    }
}

void Check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string("the workbook could not be made: ") + lxw_strerror(error));
}

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Writes the rows over as many worksheets as they need: a worksheet holds 1,048,576 rows, and a
// result may have more.
void WriteWorksheets(const ExportedFields& fields, lxw_workbook* workbook) {
    if (fields.count() > LXW_COL_MAX)
        throw std::runtime_error("more columns than a worksheet holds (" + std::to_string(LXW_COL_MAX) + ")");
    std::string scratch;
    std::string cell;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t line = LXW_ROW_MAX;
    const auto startSheet = [&] {
        sheet = workbook_add_worksheet(workbook, nullptr);
        if (sheet == nullptr)
            throw std::runtime_error("the workbook could not be made: no room for another worksheet");
        line = 0;
        if (!fields.header())
            return;
        for (std::size_t field = 0; field < fields.count(); ++field) {
            cell.clear();
            AppendCellText(fields.name(field), cell);
            Check(worksheet_write_string(sheet, line, static_cast<lxw_col_t>(field), cell.c_str(), nullptr));
        }
        ++line;
    };
    startSheet();
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        if (line == LXW_ROW_MAX)
            startSheet();
        const std::size_t row = fields.row(i);
        for (std::size_t field = 0; field < fields.count(); ++field) {
            const std::string_view text = fields.text(row, field, scratch);
            const auto column = static_cast<lxw_col_t>(field);
            if (text.empty())
                continue;
            if (auto number = PlainDecimal(text)) {
                Check(worksheet_write_number(sheet, line, column, *number, nullptr));
                continue;
            }
            cell.clear();
            AppendCellText(text, cell);
            Check(worksheet_write_string(sheet, line, column, cell.c_str(), nullptr));
        }
        ++line;
    }
}

} // namespace

void WriteXlsx(const ExportedFields& fields, std::ostream& out) {
    WriteThroughFile(
        "workbook",
        [&](const std::string& path) {
            // Rows go straight to the library's temporary files, so memory stays flat however many.
            lxw_workbook_options options{};
            options.constant_memory = LXW_TRUE;
            std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(path.c_str(), &options));
            if (!workbook)
                throw std::runtime_error("the workbook could not be made");
            WriteWorksheets(fields, workbook.get());
            Check(workbook_close(workbook.release()));
        },
        out);
}

} // namespace quintarel::writers
