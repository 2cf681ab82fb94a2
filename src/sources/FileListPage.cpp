/*
 * Runs the list of source files and the choice between files and clipboard. Files come in through
 * the open dialog, a drop or a call from outside, and these ways meet in one append routine that
 * skips duplicates and reports unreadable files; restored settings fill the list separately. The
 * tree items themselves are the store: column 0 holds the number and check mark, column 1 the
 * path, column 2 the time. Changes go out as two signals, one for the enabling rules and one for
 * the preview.
 */
#include "sources/FileListPage.h"

#include "common/XmlFilesInFolder.h"
#include "sources/FileTime.h"
#include "ui/ColumnFit.h"
#include "ui/Dialogs.h"
#include "ui/ListDoubleClick.h"
#include "ui/MessageBoxes.h"
#include "ui/MessageLabel.h"
#include "ui/ShownName.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>

namespace quintarel {
namespace {

void SetBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// Whether the path names a listed file: the same text, or the same text in other letters where
// the file system takes both for one file (its case-sensitive folders hold two files then).
bool IsListed(const QStringList& listed, const QString& path) {
    for (const QString& entry : listed) {
        if (entry == path)
            return true;
        // The file system is asked only when the texts differ in case alone. With the error code
        // overload a file that cannot be examined counts as a different one instead of throwing.
        std::error_code error;
        if (entry.compare(path, Qt::CaseInsensitive) == 0 &&
            std::filesystem::equivalent(entry.toStdString(), path.toStdString(), error))
            return true;
    }
    return false;
}

} // namespace

FileListPage::FileListPage(QWidget* window, const FileListControls& controls, QWidget* dropTarget)
    : QObject(window), window_(window), controls_(controls), dropTarget_(dropTarget),
      htmlFiles_(ui::AddMessageLabel(window, "lblHtmlFiles", tr("HTML files (*.html;*.htm)"))) {
    connect(controls_.addFile, &QAction::triggered, this, &FileListPage::addFiles);
    connect(controls_.deleteFile, &QAction::triggered, this, &FileListPage::deleteFiles);
    connect(controls_.selectAll, &QAction::triggered, this, [this] { setCheckMarks(false, Qt::Checked); });
    connect(controls_.unselectAll, &QAction::triggered, this, [this] { setCheckMarks(false, Qt::Unchecked); });
    connect(controls_.invert, &QAction::triggered, this, &FileListPage::invertCheckMarks);
    connect(controls_.checkSelected, &QAction::triggered, this, [this] { setCheckMarks(true, Qt::Checked); });
    connect(controls_.uncheckSelected, &QAction::triggered, this, [this] { setCheckMarks(true, Qt::Unchecked); });
    // Clicked is emitted for user actions and not when code calls setChecked, but it also comes
    // for a button that is already on; takeSourceChoice filters out that repeat.
    connect(controls_.files, &QRadioButton::clicked, this, &FileListPage::takeSourceChoice);
    connect(controls_.clipboard, &QRadioButton::clicked, this, &FileListPage::takeSourceChoice);
    // The items hold the paths as they are (the run and the settings read them); only the shown text is escaped.
    controls_.list->setItemDelegateForColumn(1, new ui::ShownNameDelegate(controls_.list));
    ui::OnDoubleClick(controls_.list, [this] { emit previewRequested(); });
    connect(controls_.list, &QTreeWidget::itemSelectionChanged, this, &FileListPage::changed);
    // Listening to the model covers each way rows come and go, so the methods that add, delete or
    // clear items need not emit changed() themselves.
    connect(controls_.list->model(), &QAbstractItemModel::rowsInserted, this, &FileListPage::changed);
    connect(controls_.list->model(), &QAbstractItemModel::rowsRemoved, this, &FileListPage::changed);
    connect(controls_.list->model(), &QAbstractItemModel::modelReset, this, &FileListPage::changed);
    controls_.list->installEventFilter(this);
    dropTarget_->setAcceptDrops(true);
    dropTarget_->installEventFilter(this);
}

// Takes the first ASCII character of the short time format that is neither a letter nor a space:
// "HH:mm" gives ':' and "HH.mm" gives '.'. A format without one falls back to ':'.
char FileListPage::timeSeparator() {
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c.unicode() < 0x80)
            return static_cast<char>(c.unicode());
    return ':';
}

void FileListPage::addFiles() {
    const QList<ui::FileFilter> filters{{controls_.allFiles->text(), "*"},
                                        {controls_.xmlFiles->text(), "*.xml"},
                                        {htmlFiles_->text(), "*.html *.htm"},
                                        {controls_.reports->text(), "*.rdl"}};
    const QStringList chosen = ui::Dialogs::openFileNames(window_, lastDir_, filters, "xml");
    // A cancelled dialog gives an empty list, which must not go on: appendFiles reads the first
    // entry unconditionally.
    if (!chosen.isEmpty())
        addAndPreview(chosen);
}

void FileListPage::addAndPreview(const QStringList& chosen) {
    appendFiles(chosen);
    // This selects the top entry of the whole list, not the first of the new files, and adds to
    // the present selection. The preview is requested even when every chosen file was skipped.
    if (controls_.list->topLevelItemCount() > 0)
        controls_.list->topLevelItem(0)->setSelected(true);
    emit previewRequested();
}

// The list must not be empty. The folder is remembered before any file is tested, so it changes
// even if all of them are refused.
void FileListPage::appendFiles(const QStringList& chosen) {
    lastDir_ = QDir::toNativeSeparators(QFileInfo(chosen.first()).absolutePath());
    QStringList listed;
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i)
        listed << controls_.list->topLevelItem(i)->text(1);
    QStringList refused;
    const char separator = timeSeparator();
    QList<QTreeWidgetItem*> added;
    // The number is the place in this batch and is not closed up after a skip: of three chosen
    // files with the second already listed, the new rows get 1 and 3. A later batch starts at 1
    // again.
    for (int number = 1; number <= chosen.size(); ++number) {
        const QString& path = chosen[number - 1];
        if (IsListed(listed, path))
            continue;
        auto modified = FileTimeText(path.toStdString(), separator);
        if (!modified) {
            refused << ui::ShownName(path);
            continue;
        }
        auto* item = new QTreeWidgetItem({QString::number(number), path, QString::fromStdString(*modified)});
        item->setCheckState(0, Qt::Checked);
        added << item;
        // Recording the path at once also catches a file that occurs twice within the same batch.
        listed << path;
    }
    // Inserting the batch in one call announces the rows once instead of once per file. Until this
    // point the items have no owner; from here the list owns them.
    controls_.list->addTopLevelItems(added);
    // The last one added carries the largest number of its batch.
    if (!added.isEmpty())
        ui::WidenColumnToFit(controls_.list, controls_.list->header(),
                             controls_.list->model()->index(controls_.list->indexOfTopLevelItem(added.last()), 0));
    // The refused files are gathered into one message, shown after the readable ones are already
    // in the list.
    if (!refused.isEmpty())
        ui::MessageBoxes::ask(window_, QMessageBox::Warning, controls_.addFile->text(),
                              controls_.filesNotAdded->text().arg(refused.join('\n')), QMessageBox::Ok,
                              QMessageBox::Ok);
}

void FileListPage::addFromOutside(const QStringList& paths) {
    QStringList chosen;
    QStringList empty;
    for (const QString& path : paths) {
        // Relative paths are resolved against the current directory and parts like ".." are
        // folded, so that different spellings of one file compare equal in the duplicate test.
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        // A path that does not exist is no directory either, so it passes on as a file and
        // appendFiles names it among the refused.
        if (!QFileInfo(absolute).isDir()) {
            chosen << QDir::toNativeSeparators(absolute);
            continue;
        }
        const auto inside = XmlFilesInFolder(absolute.toStdString());
        for (const auto& file : inside)
            chosen << QString::fromStdString(file.string());
        if (inside.empty())
            empty << ui::ShownName(QDir::toNativeSeparators(absolute));
    }
    if (!empty.isEmpty())
        ui::MessageBoxes::ask(window_, QMessageBox::Information, controls_.addFile->text(),
                              controls_.noXmlFilesFound->text().arg(empty.join('\n')), QMessageBox::Ok,
                              QMessageBox::Ok);
    // Folders without XML files may leave nothing to add, and appendFiles needs at least one path.
    if (!chosen.isEmpty())
        addAndPreview(chosen);
}

SourceChoice FileListPage::sourceChoice() const {
    return controls_.clipboard->isChecked() ? SourceChoice::Clipboard : SourceChoice::Files;
}

// Unchecked files are returned too, with their flag, so that the caller can tell them from files
// that are not listed.
std::vector<QuerySource> FileListPage::sources() const {
    std::vector<QuerySource> files;
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* file = controls_.list->topLevelItem(i);
        files.push_back({file->text(1).toStdString(), file->checkState(0) == Qt::Checked});
    }
    return files;
}

void FileListPage::setSources(const std::vector<QuerySource>& files) {
    controls_.list->clear();
    const char separator = timeSeparator();
    for (const QuerySource& file : files) {
        const QString path = QString::fromStdString(file.path);
        auto modified = FileTimeText(file.path, separator);
        if (!modified)
            continue;
        auto* item = new QTreeWidgetItem({QString(), path, QString::fromStdString(*modified)});
        item->setCheckState(0, file.checked ? Qt::Checked : Qt::Unchecked);
        // The item has to be in the list before it is selected, because selection is a state of
        // the view and has no effect on a loose item.
        controls_.list->addTopLevelItem(item);
        // The count is tested after the insertion, so this picks the first file that could be
        // read, not the first of the input. If the first two are gone, the third is selected. The
        // signal goes out while the list holds this one entry, and the remaining files follow it.
        if (controls_.list->topLevelItemCount() == 1) {
            item->setSelected(true);
            emit previewRequested();
        }
    }
}

// Everything is read afresh from the widgets and nothing is remembered, so calls may come in any
// order and as often as needed.
void FileListPage::updateControlStates() {
    const bool files = controls_.files->isChecked();
    const bool fileSelected = !controls_.list->selectedItems().isEmpty();
    const bool haveFiles = controls_.list->topLevelItemCount() > 0;
    controls_.addFile->setEnabled(files);
    controls_.deleteFile->setEnabled(files && fileSelected);
    controls_.selectAll->setEnabled(files && haveFiles);
    controls_.unselectAll->setEnabled(files && haveFiles);
    controls_.invert->setEnabled(files && haveFiles);
    controls_.list->setEnabled(files);
    controls_.mask->setEnabled(files);
    controls_.showCheckedOnly->setEnabled(files);
    controls_.checkSelected->setEnabled(fileSelected);
    controls_.uncheckSelected->setEnabled(fileSelected);
    SetBold(controls_.files, files);
    SetBold(controls_.clipboard, !files);
}

void FileListPage::deleteFiles() {
    // Goes from the end because taking an item moves the later ones up by one, and a forward loop
    // would skip the neighbour. takeTopLevelItem hands over ownership, hence the delete.
    for (int i = controls_.list->topLevelItemCount() - 1; i >= 0; --i)
        if (controls_.list->topLevelItem(i)->isSelected())
            delete controls_.list->takeTopLevelItem(i);
}

// Check marks are not watched by this class, so neither of its signals follows from a change made
// here.
void FileListPage::setCheckMarks(bool selectedOnly, Qt::CheckState state) {
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = controls_.list->topLevelItem(i);
        if (!selectedOnly || item->isSelected())
            item->setCheckState(0, state);
    }
}

void FileListPage::invertCheckMarks() {
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = controls_.list->topLevelItem(i);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Both radio buttons lead here. The remembered choice starts as files, so a click on the files
// button at first does nothing, while a click on the clipboard button is a real change and asks
// for a new preview.
void FileListPage::takeSourceChoice() {
    const bool clipboard = controls_.clipboard->isChecked();
    if (clipboard == clipboardChosen_)
        return; // the chosen source was clicked again
    clipboardChosen_ = clipboard;
    emit changed();
    emit previewRequested();
}

bool FileListPage::dropEvent(QEvent* event) {
    // The cast holds for all three event types the filter passes in, since Qt derives the drag
    // enter and drag move events from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls())
        return false;
    // Enter and move events must be accepted as well, or Qt would not deliver the drop that
    // follows.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // URLs that are not local files are left out. If none remains, addFromOutside receives an
        // empty list and does nothing.
        QStringList paths;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        // Not inside the drop: a message must not open while the source still waits for its answer.
        QMetaObject::invokeMethod(
            this, [this, paths] { addFromOutside(paths); }, Qt::QueuedConnection);
    }
    return true;
}

bool FileListPage::eventFilter(QObject* watched, QEvent* event) {
    // A true result ends the event here, while a drag without URLs returns false and goes on to
    // the widget's own handling.
    if (watched == dropTarget_ &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
        return dropEvent(event);
    // The key is not consumed: the base filter returns false, so the list still handles Return and
    // Enter in its own way after the preview request.
    if (watched == controls_.list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit previewRequested();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quintarel
