/*
 * Builds the main window first, since it is the parent of the other five, and then hands raw
 * pointers round so that the windows can open one another.
 */
#include "app/AppWindows.h"

#include "lang/StringsLoader.h"
#include "ui/StyleSheetRefresh.h"

namespace quintarel {

AppWindows::AppWindows(const ProgramFiles& files) {
    mainWindow = std::make_unique<MainWindow>(files);
    columnDialog = std::make_unique<ColumnDialog>(mainWindow.get());
    resultWindow = std::make_unique<ResultWindow>(mainWindow.get());
    exportDialog = std::make_unique<ExportDialog>(mainWindow.get());
    favoritesWindow = std::make_unique<FavoritesWindow>(files.favorites, mainWindow.get());
    aboutDialog = std::make_unique<AboutDialog>(mainWindow.get());
    // Until this call the main window holds null dialogs, and its showResult, showFavorites and
    // addToFavorites return without doing anything.
    mainWindow->setDialogs(columnDialog.get(), resultWindow.get(), favoritesWindow.get(), aboutDialog.get());
    resultWindow->setExportDialog(exportDialog.get());
    // A window added to the struct needs an entry here too, or its style sheets are not registered
    // for palette changes.
    for (QWidget* window :
         std::initializer_list<QWidget*>{mainWindow.get(), columnDialog.get(), resultWindow.get(), exportDialog.get(),
                                         favoritesWindow.get(), aboutDialog.get()})
        ui::RefreshStyleSheetsOnPaletteChange(window);
}

void AppWindows::applyStringsFile(const std::filesystem::path& path) {
    ApplyStringsFile({{"frmMain", mainWindow.get()},
                      {"frmColumn", columnDialog.get()},
                      {"frmResult", resultWindow.get()},
                      {"frmExport", exportDialog.get()},
                      {"frmFavorites", favoritesWindow.get()}},
                     path);
}

} // namespace quintarel
