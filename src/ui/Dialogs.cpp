/*
 * Runs the file and input dialogs modally, or returns an answer prepared beforehand. Each call
 * first stores what it was asked for, then takes the prepared answer of its kind, and builds a
 * dialog only when there is none. Answers and stored requests are file-wide state without a lock,
 * so calls belong on the GUI thread.
 */
#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

#include <utility>

namespace quintarel::ui {
namespace {

// An empty list or name set here still counts as an answer and reads as a cancelled dialog.
std::optional<QStringList> nextOpenFileNames;
std::optional<QString> nextSaveFileName;
// The outer optional says whether an answer is prepared, the inner one whether that answer is a
// text or a cancel.
std::optional<std::optional<QString>> nextInputText;
SaveRequest lastSaveAsked;
QList<FileFilter> lastOpenAsked;
std::pair<QString, QString> lastInputAsked;

template <typename T> std::optional<T> Take(std::optional<T>& answer) {
    // Empties the slot while returning its content, so an answer serves one call; merely moving
    // from the optional would leave it engaged.
    return std::exchange(answer, std::nullopt);
}

// Qt matches the patterns in a filter's last parentheses and, with its details hidden, shows the
// text before them: "All files (*.*) (*)" shows "All files (*.*)" and matches every file.
void SetFilters(QFileDialog& dialog, const QList<FileFilter>& filters) {
    QStringList named;
    for (const FileFilter& filter : filters)
        named << QString("%1 (%2)").arg(filter.caption, filter.patterns);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(named);
}

} // namespace

QStringList Dialogs::openFileNames(QWidget* parent, const QString& folder, const QList<FileFilter>& filters,
                                   const QString& defaultSuffix) {
    lastOpenAsked = filters;
    if (auto answer = Take(nextOpenFileNames))
        return *answer;
    QFileDialog dialog(parent, QString(), folder);
    SetFilters(dialog, filters);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString Dialogs::saveFileName(QWidget* parent, const SaveRequest& request) {
    lastSaveAsked = request;
    if (auto answer = Take(nextSaveFileName))
        return *answer;
    QFileDialog dialog(parent, QString(), request.suggested);
    SetFilters(dialog, {request.filter});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The result code is tested first because a cancelled dialog can still report a selection;
    // first() needs a list that is not empty.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

std::optional<QString> Dialogs::inputText(QWidget* parent, const QString& title, const QString& prompt) {
    lastInputAsked = {title, prompt};
    if (auto answer = Take(nextInputText))
        return *answer;
    // Tells a cancel from an empty text confirmed with OK, since the returned string is empty in
    // both cases.
    bool accepted = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &accepted);
    return accepted ? std::optional<QString>(text) : std::nullopt;
}

SaveRequest Dialogs::lastSaveRequest() {
    return lastSaveAsked;
}
QList<FileFilter> Dialogs::lastOpenFilters() {
    return lastOpenAsked;
}
std::pair<QString, QString> Dialogs::lastInputRequest() {
    return lastInputAsked;
}

void Dialogs::setNextOpenFileNames(const QStringList& files) {
    nextOpenFileNames = files;
}
void Dialogs::setNextSaveFileName(const QString& file) {
    nextSaveFileName = file;
}
void Dialogs::setNextInputText(const std::optional<QString>& text) {
    // Passing std::nullopt prepares a cancel rather than clearing the slot: the outer optional
    // then holds an empty inner one.
    nextInputText = text;
}

} // namespace quintarel::ui
