#pragma once

#include "query/QueryRun.h"

#include <QDialog>

#include <vector>

namespace quintarel {

// The sources a run could not read, each with its reason; shown modally over the result window.
class SkippedSourcesDialog : public QDialog {
    Q_OBJECT
public:
    SkippedSourcesDialog(const std::vector<SkippedSource>& skipped, QWidget* parent = nullptr);
};

} // namespace quintarel
