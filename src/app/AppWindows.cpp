#include "app/AppWindows.h"

#include "lang/StringsLoader.h"
#include "ui/StyleSheetRefresh.h"

namespace quintarel {

AppWindows::AppWindows(const ProgramFiles& files) {
    frmMain = std::make_unique<TfrmMain>(files);
    frmColumn = std::make_unique<TfrmColumn>(frmMain.get());
    frmResult = std::make_unique<TfrmResult>(frmMain.get());
    frmExport = std::make_unique<TfrmExport>(frmMain.get());
    frmFavorites = std::make_unique<TfrmFavorites>(files.favorites, frmMain.get());
    frmAbout = std::make_unique<TfrmAbout>(frmMain.get());
    frmMain->setDialogs(frmColumn.get(), frmResult.get(), frmFavorites.get(), frmAbout.get());
    frmResult->setExportWindow(frmExport.get());
    for (QWidget* window : std::initializer_list<QWidget*>{frmMain.get(), frmColumn.get(), frmResult.get(),
                                                           frmExport.get(), frmFavorites.get(), frmAbout.get()})
        ui::RefreshStyleSheetsOnPaletteChange(window);
}

void AppWindows::applyStringsFile(const std::filesystem::path& path) {
    ApplyStringsFile({{"frmMain", frmMain.get()},
                      {"frmColumn", frmColumn.get()},
                      {"frmResult", frmResult.get()},
                      {"frmExport", frmExport.get()},
                      {"frmFavorites", frmFavorites.get()}},
                     path);
}

} // namespace quintarel
