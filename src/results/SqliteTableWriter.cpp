#include "results/FormatWriters.h"

#include "common/Text.h"
#include "common/Utf8.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <unordered_set>

namespace quintarel::writers {
namespace {

// A name as SQL reads it whatever it holds: in double quotes, a quote inside doubled.
std::string Quoted(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The fields' names as columns of one table. SQLite tells names apart without regard to ASCII case,
// so a name that repeats an earlier one that way gets " 2", " 3", ...; an empty name becomes
// "Column N" after its place.
std::vector<std::string> ColumnNames(const ExportedFields& fields) {
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    for (std::size_t field = 0; field < fields.count(); ++field) {
        const std::string_view written = fields.name(field);
        const std::string base = written.empty() ? "Column " + std::to_string(field + 1) : std::string(written);
        std::string name = base;
        for (int suffix = 2; taken.contains(FoldedAscii(name)); ++suffix)
            name = base + ' ' + std::to_string(suffix);
        taken.insert(FoldedAscii(name));
        names.push_back(std::move(name));
    }
    return names;
}

// The text as a reader of the file can decode it: U+FFFD for bytes that make no UTF-8 character.
std::string_view ValidText(std::string_view text, std::string& scratch) {
    for (std::size_t at = 0; at < text.size();) {
        if (NextCodePoint(text, at) != kReplacementCharacter)
            continue;
        scratch.clear();
        for (at = 0; at < text.size();)
            AppendUtf8(NextCodePoint(text, at), scratch);
        return scratch;
    }
    return text;
}

struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Database {
public:
    explicit Database(const std::string& path) {
        sqlite3* opened = nullptr;
        const int result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        database_.reset(opened);
        if (result != SQLITE_OK)
            fail();
    }

    void execute(const std::string& sql) {
        if (sqlite3_exec(database_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    std::unique_ptr<sqlite3_stmt, StatementFinalizer> prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            fail();
        return std::unique_ptr<sqlite3_stmt, StatementFinalizer>(statement);
    }

    void check(int result, int expected) {
        if (result != expected)
            fail();
    }

    // Closes the file, so that every byte is in it.
    void close() {
        if (sqlite3_close(database_.get()) != SQLITE_OK)
            fail();
        (void)database_.release();
    }

private:
    [[noreturn]] void fail() const {
        throw std::runtime_error(std::string("the database could not be made: ") +
                                 (database_ ? sqlite3_errmsg(database_.get()) : "out of memory"));
    }

    std::unique_ptr<sqlite3, DatabaseCloser> database_;
};

void FillTable(const ExportedFields& fields, std::string_view table, Database& database) {
    const std::vector<std::string> names = ColumnNames(fields);
    std::string columns;
    std::string parameters;
    for (std::size_t field = 0; field < names.size(); ++field) {
        columns += (field > 0 ? ", " : "") + Quoted(names[field]) + (fields.isRowNumber(field) ? " INTEGER" : " TEXT");
        parameters += field > 0 ? ", ?" : "?";
    }
    // The file is new and replaces the output only once it is complete: no journal is needed.
    database.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    database.execute("CREATE TABLE " + Quoted(table) + " (" + columns + ")");
    auto insert = database.prepare("INSERT INTO " + Quoted(table) + " VALUES (" + parameters + ")");
    std::string scratch;
    std::string valid;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        for (std::size_t field = 0; field < fields.count(); ++field) {
            const std::string_view text = fields.text(row, field, scratch);
            const int parameter = static_cast<int>(field) + 1;
            if (fields.isRowNumber(field)) {
                database.check(sqlite3_bind_int64(insert.get(), parameter, std::stoll(std::string(text))), SQLITE_OK);
            } else {
                const std::string_view cell = ValidText(text, valid);
                database.check(sqlite3_bind_text64(insert.get(), parameter, cell.data(), cell.size(), SQLITE_TRANSIENT,
                                                   SQLITE_UTF8),
                               SQLITE_OK);
            }
        }
        database.check(sqlite3_step(insert.get()), SQLITE_DONE);
        database.check(sqlite3_reset(insert.get()), SQLITE_OK);
    }
    insert.reset();
    database.execute("COMMIT");
}

} // namespace

void WriteSqlite(const ExportedFields& fields, std::string_view table, std::ostream& out) {
    WriteThroughFile(
        "database",
        [&](const std::string& path) {
            Database database(path);
            FillTable(fields, table, database);
            database.close();
        },
        out);
}

} // namespace quintarel::writers
