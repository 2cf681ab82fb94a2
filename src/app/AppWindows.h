#pragma once

#include "about/AboutDialog.h"
#include "app/MainWindow.h"
#include "authoring/ColumnDialog.h"
#include "persistence/FavoritesWindow.h"
#include "persistence/ProgramFiles.h"
#include "results/ExportDialog.h"
#include "results/ResultWindow.h"

#include <memory>

namespace quintarel {

// The program's six windows, single instances for its whole life, created in the order of the
// members and destroyed in the reverse order. The other five are owned by the main window as
// dialogs but are deleted here, before it.
struct AppWindows {
    explicit AppWindows(const ProgramFiles& files);

    // Applies the strings file to the five windows that take texts (never the About box).
    void applyStringsFile(const std::filesystem::path& path);

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ColumnDialog> columnDialog;
    std::unique_ptr<ResultWindow> resultWindow;
    std::unique_ptr<ExportDialog> exportDialog;
    std::unique_ptr<FavoritesWindow> favoritesWindow;
    std::unique_ptr<AboutDialog> aboutDialog;
};

} // namespace quintarel
