/*
 * Shows one source in the preview and gathers names from the sources for the expression editors.
 * showPreview first drops the old names, then picks the clipboard, saved to the scratch file, or
 * the listed files, starts the harvest and loads the view. The harvest runs as a background task
 * and announces its result with namesChanged, so that signal comes once for the cleared lists and
 * again when the new ones are in.
 */
#include "sources/PreviewPane.h"

#include "sources/ScratchFile.h"
#include "sources/XmlPreview.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "xml/HtmlSources.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

namespace quintarel {
namespace {

constexpr int kSourcesWithNames = 11;

} // namespace

PreviewPane::PreviewPane(QWidget* window, const PreviewControls& controls, std::string scratchFilePath)
    : QObject(window), window_(window), controls_(controls), scratchFilePath_(std::move(scratchFilePath)),
      harvester_(this) {}

void PreviewPane::showPreview() {
    harvester_.cancel();
    names_ = SourceNames();
    emit namesChanged();

    QString previewPath;
    xml::Decoding decoding = xml::Decoding::ByDeclaration;
    std::vector<std::string> sources;
    if (controls_.clipboard->isChecked()) {
        previewPath = QString::fromStdString(scratchFilePath_);
        // The clipboard text is written as UTF-8, so a different encoding in its XML declaration
        // must not decide how it is read.
        decoding = xml::Decoding::Utf8;
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        if (const Status written = WriteScratchFile(scratchFilePath_, std::string_view(text.constData(), text.size()));
            !written) {
            ui::MessageBoxes::showError(
                window_, controls_.cannotWrite->text().arg(ui::ShownName(previewPath),
                                                           QString::fromStdString(written.error().message)));
            // Neither the harvest nor the preview starts, and the name lists stay empty.
            return;
        }
        sources.push_back(scratchFilePath_);
    } else {
        // Names come from the first 11 files at most. With no selection the last path taken here
        // is also the one previewed.
        const int count = std::min(controls_.files->topLevelItemCount(), kSourcesWithNames);
        for (int i = 0; i < count; ++i) {
            previewPath = controls_.files->topLevelItem(i)->text(1);
            sources.push_back(previewPath.toStdString());
        }
        if (const auto selected = controls_.files->selectedItems(); !selected.isEmpty()) {
            QTreeWidgetItem* first = selected.first();
            // The selection need not come in list order, so the topmost selected file is sought.
            // It is previewed even when it lies past the files that give names.
            for (QTreeWidgetItem* item : selected)
                if (controls_.files->indexOfTopLevelItem(item) < controls_.files->indexOfTopLevelItem(first))
                    first = item;
            previewPath = first->text(1);
        }
    }
    harvest(std::move(sources), decoding);
    // The label changes only if the view could show the file; with no files listed the path is
    // empty and the view is left alone.
    if (!previewPath.isEmpty() &&
        controls_.view->showFile(previewPath, xml::DecodingByName(previewPath.toStdString(), decoding)))
        controls_.lblFile->setText(QString("[ %1 ]").arg(previewPath));
}

void PreviewPane::harvest(std::vector<std::string> paths, xml::Decoding decoding) {
    // The task owns its copy of the paths, as it may run on after showPreview has returned.
    harvester_.start([paths = std::move(paths),
                      decoding](std::stop_token stop) { return CollectNamesOfSources(paths, decoding, stop); },
                     [this](SourceNames names) {
                         names_ = std::move(names);
                         emit namesChanged();
                     });
}

} // namespace quintarel
