/*
 * Offers the recent queries in a button's menu and emits chosen with the one picked. queries_
 * mirrors the history file: the constructor loads it, and remember and clear change it through
 * update. The menu is rebuilt from queries_ whenever it is about to open, so a change need not
 * touch the menu.
 */
#include "persistence/RecentQueriesMenu.h"

#include "persistence/FavoritesFile.h"
#include "persistence/ListFileUpdateFailures.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace quintarel {
namespace {

// One line for the menu: the expression on one line, then the column names.
QString Describe(const RecentQuery& query) {
    QStringList names;
    for (const QueryColumn& column : ReadColumnsFragment(query.columns))
        names << QString::fromStdString(column.name);
    // Line breaks and runs of spaces become single spaces: "//a", a new line and "/b" with the
    // columns Name and Price read "//a /b   (Name, Price)".
    const QString expression = QString::fromStdString(query.xPath).simplified();
    return names.isEmpty() ? expression : QString("%1   (%2)").arg(expression, names.join(", "));
}

} // namespace

RecentQueriesMenu::RecentQueriesMenu(QToolButton* button, std::filesystem::path file, const QLabel* cannotWrite)
    : QObject(button), button_(button), menu_(new QMenu(button)), clear_(new QAction(tr("Clear recent queries"), this)),
      cannotWrite_(cannotWrite), file_(std::move(file)) {
    menu_->setObjectName("pupRecentQueries");
    // Kept by this object, not the menu, so that refilling the menu keeps its text.
    clear_->setObjectName("AClearRecentQueries");
    connect(clear_, &QAction::triggered, this, &RecentQueriesMenu::clear);
    button_->setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &RecentQueriesMenu::fillMenu);
    button_->installEventFilter(this);
    // After a failed read queries_ stays empty, and the menu opens with just the disabled clear
    // command.
    Expected<std::vector<RecentQuery>> read = ReadQueryHistory(file_);
    if (read)
        queries_ = std::move(read).value();
    else
        ui::MessageBoxes::showWarning(button_->window(), QString::fromStdString(read.error().message));
}

bool RecentQueriesMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_ || event->type() != QEvent::KeyPress)
        return false;
    // The keys that drop down a combo box drop down the list behind the button's arrow.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys on the keypad carry KeypadModifier, which is dropped so that they count as plain
    // ones; Shift+Down still does not open the menu.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool down = key->key() == Qt::Key_Down && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier);
    if (!down && !(key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier))
        return false;
    button_->showMenu();
    return true;
}

void RecentQueriesMenu::remember(const std::string& xPath, const std::string& columnsFragment) {
    update([&](std::vector<RecentQuery>& history) { RememberQuery(history, {xPath, columnsFragment}); });
}

void RecentQueriesMenu::fillMenu() {
    menu_->clear();
    const QFontMetrics metrics(menu_->font());
    for (const RecentQuery& query : queries_) {
        QAction* action = menu_->addAction(metrics.elidedText(Describe(query), Qt::ElideRight, 600));
        // The query is captured by copy, since update replaces queries_ while these actions still
        // exist. The full text is emitted, not the label, which is cut at 600 pixels.
        connect(action, &QAction::triggered, this, [this, query] { emit chosen(query.xPath, query.columns); });
    }
    menu_->addSeparator();
    menu_->addAction(clear_);
    clear_->setEnabled(!queries_.empty());
}

void RecentQueriesMenu::clear() {
    update([](std::vector<RecentQuery>& history) { history.clear(); });
}

void RecentQueriesMenu::update(const std::function<void(std::vector<RecentQuery>&)>& change) {
    // queries_ is the fallback for a file that does not read, and it holds the new list before a
    // message box opens. cannotWrite_ is read on each update, failed or not, so the label must
    // still exist.
    ListFileUpdate<RecentQuery> updated = UpdateQueryHistory(file_, queries_, change);
    queries_ = std::move(updated.list);
    TellListFileUpdateFailures(button_->window(), file_, cannotWrite_->text(), updated.readError, updated.writeError);
}

} // namespace quintarel
