#include "app/AppWindows.h"

namespace quintarel {

AppWindows::AppWindows(const ProgramFiles& files) {
    frmMain = std::make_unique<TfrmMain>(files);
    frmColumn = std::make_unique<TfrmColumn>(frmMain.get());
    frmResult = std::make_unique<TfrmResult>(frmMain.get());
    frmExport = std::make_unique<TfrmExport>(frmMain.get());
    frmFavorites = std::make_unique<TfrmFavorites>(files.favorites, frmMain.get());
    frmAbout = std::make_unique<TfrmAbout>(frmMain.get());
    frmMain->setDialogs(frmColumn.get(), frmResult.get(), frmFavorites.get());
    frmResult->setExportWindow(frmExport.get());
}

} // namespace quintarel
