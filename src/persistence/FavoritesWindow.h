#pragma once

#include "persistence/FavoritesFile.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>

namespace Ui {
class FavoritesWindow;
}

namespace quintarel {

// The saved queries: read from Favorites.xml when the window is created. Every change is made to the
// file as it is then (another window may have changed it too), and the list shows what it holds.
class FavoritesWindow : public QDialog {
    Q_OBJECT
public:
    explicit FavoritesWindow(std::filesystem::path favoritesFile, QWidget* parent = nullptr);
    ~FavoritesWindow() override;

    // Writes the favorites file as it stands (creating it when missing) and shows what it holds; a
    // failure is told in the standard error box.
    void save();
    // Appends a query under a name made unique among the present ones; returns its 0-based index.
    int addFavorite(const std::string& name, const std::string& xPath, const std::string& columnsFragment);
    // The selected query's expression and columns fragment, when one is selected.
    bool selectedFavorite(std::string& xPath, std::string& columnsFragment) const;

    const std::vector<FavoriteQuery>& favorites() const { return queries_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFavoriteButtons();
    void showDetails();
    void deleteSelected();
    void appendRow(const FavoriteQuery& query);
    // Applies one change to the favorites file and shows the list it then holds.
    void update(const std::function<void(std::vector<FavoriteQuery>&)>& change);
    // Shows these favorites in place of the present ones; the selected one stays selected if it is there.
    void showList(const std::vector<FavoriteQuery>& queries);
    int selectedIndex() const;

    std::unique_ptr<Ui::FavoritesWindow> ui_;
    std::filesystem::path file_;
    std::vector<FavoriteQuery> queries_; // in list order, one per row of lvQueries
};

} // namespace quintarel
