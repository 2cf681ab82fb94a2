#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quintarel::ui {

// One entry of a file dialog's list of file types: the caption it shows and the patterns (separated
// by blanks) it matches, which may differ: "All files (*.*)" matches "*", files without a dot too.
struct FileFilter {
    QString caption;
    QString patterns;
};

// What a save dialog is asked for: the one file type it offers, the suffix a name typed without one
// gets, and the file it starts on (its folder, and the name in its field).
struct SaveRequest {
    FileFilter filter;
    QString defaultSuffix;
    QString suggested;
};

// The open and save dialogs and the one-line input dialog, reached only through here so that a
// test can answer them in advance instead of meeting a modal window.
class Dialogs {
public:
    // The chosen files, or an empty list when cancelled. The first filter is preselected.
    static QStringList openFileNames(QWidget* parent, const QString& folder, const QList<FileFilter>& filters,
                                     const QString& defaultSuffix);
    // The chosen file name, or an empty text when cancelled. Asks before overwriting.
    static QString saveFileName(QWidget* parent, const SaveRequest& request);
    // The text entered, or nothing when cancelled.
    static std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& prompt);

    // Test seams: the next dialog of that kind is not shown and returns this answer.
    static void setNextOpenFileNames(const QStringList& files);
    static void setNextSaveFileName(const QString& file);
    static void setNextInputText(const std::optional<QString>& text);
    // Test seam: what the last save dialog was asked for, answered or shown.
    static SaveRequest lastSaveRequest();
    // Test seam: the filters the last open dialog was asked for, answered or shown.
    static QList<FileFilter> lastOpenFilters();
    // Test seam: the title and prompt the last input dialog was asked for, answered or shown.
    static std::pair<QString, QString> lastInputRequest();
};

} // namespace quintarel::ui
