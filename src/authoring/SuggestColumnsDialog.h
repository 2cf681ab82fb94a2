#pragma once

#include "authoring/ColumnSuggestions.h"
#include "query/Query.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QTreeWidget;

namespace quintarel {

// The texts the dialog shows, from its window's strings.
struct SuggestColumnsTexts {
    QString title;
    QString nameHeading;
    QString xpathHeading;
    QString joinRepeated;
};

// The proposed columns with check boxes (all checked), and a check box that turns repeated
// children from their first into all of them joined.
class SuggestColumnsDialog : public QDialog {
    Q_OBJECT
public:
    SuggestColumnsDialog(QWidget* parent, std::vector<SuggestedColumn> suggestions, const SuggestColumnsTexts& texts);

    // The checked columns, in the list's order, with the XPath the check box chooses.
    std::vector<QueryColumn> chosen() const;

private:
    void showXPaths();
    RepeatedChildren repeated() const;

    std::vector<SuggestedColumn> suggestions_;
    QTreeWidget* list_;
    QCheckBox* joinRepeated_;
};

} // namespace quintarel
