#pragma once

#include "persistence/QueryHistory.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace quintarel {

// The recent queries behind a button's drop-down: read when it is created; every change is made to
// the file as it is then (another window may have run queries too) and the list taken from it. The
// menu's own command is the action AClearRecentQueries, a component of the button's window.
class RecentQueriesMenu : public QObject {
    Q_OBJECT
public:
    // `cannotWrite` is the window's message for a file it cannot write ("%1" the file, "%2" the reason).
    RecentQueriesMenu(QToolButton* button, std::filesystem::path file, const QLabel* cannotWrite);

    // Puts a query that ran at the top of the list.
    void remember(const std::string& xPath, const std::string& columnsFragment);

    const std::vector<RecentQuery>& queries() const { return queries_; }

protected:
    // Down, Alt+Down and F4 on the button drop the list down.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A past query was picked from the list.
    void chosen(const std::string& xPath, const std::string& columnsFragment);

private:
    void fillMenu();
    void clear();
    void update(const std::function<void(std::vector<RecentQuery>&)>& change);

    QToolButton* button_;
    QMenu* menu_;
    QAction* clear_;
    const QLabel* cannotWrite_;
    std::filesystem::path file_;
    std::vector<RecentQuery> queries_;
};

} // namespace quintarel
