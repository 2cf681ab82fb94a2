#pragma once

#include "authoring/Completion.h"
#include "persistence/ProgramFiles.h"
#include "persistence/WindowPlacement.h"
#include "query/Query.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QTimer;

namespace Ui {
class MainWindow;
}

namespace quintarel {

class ColumnListPage;
class CompletionController;
class FileListPage;
class FunctionPicker;
class NameList;
class PreviewPane;
class AboutDialog;
class ColumnDialog;
class FavoritesWindow;
class ResultWindow;
class RecentQueriesMenu;

// The main window: the source list, the row expression and the columns, their actions, enabling
// rules and keys. It owns the working state; the result window shows what a run produced.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const ProgramFiles& files, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The dialogs this window opens, created after it.
    void setDialogs(ColumnDialog* column, ResultWindow* result, FavoritesWindow* favorites, AboutDialog* about);

    // Adds files (or the XML files in folders) handed over by the command line, as the add action would.
    void addFilesFromOutside(const QStringList& paths);
    // Files a later start of the program handed over: added as from the command line, and the
    // window comes to the front.
    void takeFilesFromLaterStart(const QStringList& paths);

    // Re-evaluates which actions are enabled and which controls are shown, from the current state.
    void updateControlStates();
    // The query as the window holds it at this moment.
    Query currentQuery() const;

    // The names of the current sources, as the last preview gathered them.
    const NameList& elementNames() const;
    const NameList& attributeNames() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startSession();
    void bindControls();
    void buildPages();
    void connectActions();
    void buildPopupMenus();
    void enterPage();
    // Lets the window see Insert and Delete before its focused widget does.
    void routeWindowKeys();
    void handleWindowKey(int key);

    void restoreSettings();
    // Writes the settings; a failure is told, but while the session saves itself only once until a
    // write succeeds again.
    void saveSettings(bool tellEveryFailure);
    // Saves the session a moment after each change a restart should keep, so that a hang or a kill
    // loses nothing.
    void saveAfterChanges();
    // The frame the window manager drew around the window; none until it is known.
    FrameMargins frame() const;
    // The minimum size is an outer one: the client's follows the frame.
    void keepOuterMinimum(const FrameMargins& margins);
    // Gives the window these outer bounds, brought onto a screen, with the frame as it is known.
    WindowPlacement placeOuter(const StoredBounds& bounds);
    // Places the window again once its frame is known.
    void frameArrived();
    void showResult();
    void addToFavorites();
    void startDemo();
    void showFavorites();
    // Puts a saved or recent query back into the expression editor and the column list.
    void putQueryBack(const std::string& xPath, const std::string& columnsFragment);
    void nextPage();
    void priorPage();
    void exitProgram();

    // Runs a user action; any error that escapes it is shown in the standard error box.
    void runGuarded(const std::function<void()>& action);

    std::unique_ptr<Ui::MainWindow> ui_;
    ResultWindow* result_ = nullptr;
    FavoritesWindow* favorites_ = nullptr;
    AboutDialog* about_ = nullptr;
    std::filesystem::path programFolder_;
    std::string scratchFilePath_;
    std::filesystem::path settingsPath_;
    std::filesystem::path historyPath_;
    QMenu* pupFiles_ = nullptr;
    QMenu* pupColumns_ = nullptr;
    FileListPage* fileList_ = nullptr;
    RecentQueriesMenu* recentQueries_ = nullptr;
    PreviewPane* preview_ = nullptr;
    ColumnListPage* columns_ = nullptr;
    FunctionPicker* functions_ = nullptr;
    CompletionController* completion_ = nullptr;
    // The names prepared for completion, rebuilt whenever the preview gathers new ones.
    std::shared_ptr<const CompletionSource> elementSource_;
    std::shared_ptr<const CompletionSource> attributeSource_;
    // The outer bounds to give the window once the window manager has framed it (it tells the
    // frame only after the window is shown); no place: where the window manager put it.
    std::optional<StoredBounds> awaitingFrame_;
    // Restarted by every change: the session is written once the changes pause.
    QTimer* sessionSave_ = nullptr;
    bool saveFailureTold_ = false;
};

} // namespace quintarel
