#pragma once

#include "sources/CollectNames.h"
#include "ui/BackgroundTask.h"

#include <QObject>

#include <string>

class QLabel;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace quintarel {

class XmlPreview;

struct PreviewControls {
    QTreeWidget* files;
    QRadioButton* clipboard;
    QLabel* lblFile;
    XmlPreview* view;
    const QLabel* cannotWrite; // the message, "%1" the file and "%2" the reason
};

// Shows the current source and gathers the element and attribute names of the sources, which the
// expression editors offer while the user types. With the clipboard as source it copies the
// clipboard's text into the scratch file first.
class PreviewPane : public QObject {
    Q_OBJECT
public:
    PreviewPane(QWidget* window, const PreviewControls& controls, std::string scratchFilePath);

    // Refreshes the preview and the name lists. The names arrive in the background: they are empty
    // until namesChanged() says they are there.
    void showPreview();

    const NameList& elementNames() const { return names_.elements; }
    const NameList& attributeNames() const { return names_.attributes; }

signals:
    void namesChanged();

private:
    void harvest(std::vector<std::string> paths, xml::Decoding decoding);

    QWidget* window_;
    PreviewControls controls_;
    std::string scratchFilePath_;
    SourceNames names_;
    ui::BackgroundTask harvester_;
};

} // namespace quintarel
