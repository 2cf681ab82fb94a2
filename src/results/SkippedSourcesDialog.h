#pragma once

#include "query/QueryRun.h"

#include <QDialog>

#include <vector>

namespace quintarel {

// The dialog's own texts, kept by the window that opens it.
struct SkippedSourcesTexts {
    QString title;
    QString file;   // the heading of the paths
    QString reason; // the heading of the reasons
};

// The sources a run could not read, each with its reason; shown modally over the result window.
class SkippedSourcesDialog : public QDialog {
    Q_OBJECT
public:
    SkippedSourcesDialog(const std::vector<SkippedSource>& skipped, const SkippedSourcesTexts& texts,
                         QWidget* parent = nullptr);
};

} // namespace quintarel
