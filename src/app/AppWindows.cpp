#include "app/AppWindows.h"

namespace quintarel {

AppWindows::AppWindows(const std::string& scratchFilePath) {
    frmMain = std::make_unique<TfrmMain>(scratchFilePath);
    frmColumn = std::make_unique<TfrmColumn>(frmMain.get());
    frmResult = std::make_unique<TfrmResult>(frmMain.get());
    frmExport = std::make_unique<TfrmExport>(frmMain.get());
    frmFavorites = std::make_unique<TfrmFavorites>(frmMain.get());
    frmAbout = std::make_unique<TfrmAbout>(frmMain.get());
    frmMain->setDialogs(frmColumn.get(), frmResult.get());
    frmResult->setExportWindow(frmExport.get());
}

} // namespace quintarel
