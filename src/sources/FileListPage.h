#pragma once

#include "query/Query.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace quintarel {

// The widgets and actions of the "XML" page that the file list works with.
struct FileListControls {
    QTreeWidget* list;
    QRadioButton* files;
    QRadioButton* clipboard;
    QAction* addFile;
    QAction* deleteFile;
    QAction* selectAll;
    QAction* unselectAll;
    QAction* invert;
    QAction* checkSelected;
    QAction* uncheckSelected;
    QWidget* mask;               // follows the source choice, as the list does
    QWidget* showCheckedOnly;    // likewise
    const QLabel* filesNotAdded; // the messages, "%1" the paths
    const QLabel* noXmlFilesFound;
    const QLabel* allFiles; // the open dialog's file types
    const QLabel* xmlFiles;
    const QLabel* reports;
};

// The source choice and the file list: adding through the open dialog, removing, checking, and
// which of the page's controls are enabled.
class FileListPage : public QObject {
    Q_OBJECT
public:
    // Files and folders dropped on `dropTarget` (the page) are added as `addFromOutside` does.
    FileListPage(QWidget* window, const FileListControls& controls, QWidget* dropTarget);

    // Appends the chosen files in order, numbered by their place among them; files already listed
    // (without regard to case) are skipped, and so are files that are missing or whose time cannot
    // be read, which one message then names. Sets lastDir() from the first chosen file.
    void appendFiles(const QStringList& chosen);

    // Adds files handed over from outside (the command line, a drop) as the add action does;
    // a folder stands for its XML files at any depth, in sorted order, and one without any is told.
    void addFromOutside(const QStringList& paths);

    // The source choice and the listed files in list order, with their check marks.
    SourceChoice sourceChoice() const;
    std::vector<QuerySource> sources() const;
    // Lists these files (restored from the settings: no numbers) in place of the present ones; a file
    // that is gone since is dropped for good. The first entry, once listed, is selected and previewed.
    void setSources(const std::vector<QuerySource>& files);

    // Enables the page's actions and controls for the source choice, the list and its selection.
    void updateControlStates();

    QString lastDir() const { return lastDir_; }
    void setLastDir(const QString& folder) { lastDir_ = folder; }

    // The time separator of the user's locale, for the "Modified" column.
    static char timeSeparator();

signals:
    // The list, its selection or the source choice changed: the enabling rules are due.
    void changed();
    // The preview and the name lists are due.
    void previewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFiles();
    // Adds the files, selects the first entry and asks for the enabling rules and the preview.
    void addAndPreview(const QStringList& chosen);
    bool dropEvent(QEvent* event);
    void deleteFiles();
    void setCheckMarks(bool selectedOnly, Qt::CheckState state);
    void invertCheckMarks();
    void takeSourceChoice();

    QWidget* window_;
    FileListControls controls_;
    QWidget* dropTarget_;
    const QLabel* htmlFiles_; // the open dialog's file type beside the XML files
    QString lastDir_;
    bool clipboardChosen_ = false;
};

} // namespace quintarel
