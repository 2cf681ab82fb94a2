/*
 * Runs the main window: it restores the last session, lets the user choose sources, a row
 * expression and columns, and runs the query they make. The page objects made in buildPages hold
 * the files, columns and preview, and report changes by signals; currentQuery gathers their state
 * into one Query for a run, the row count and the column suggestions. Changes restart a one-shot
 * timer that writes the session, and closing writes it once more. Construction order matters: the
 * pages must exist before actions are connected, and settings are restored before changes are
 * watched. The stored bounds include the window's frame, so a window in its normal state is placed
 * again once the frame is known.
 */
#include "app/UMain.h"

#include "about/UAbout.h"
#include "authoring/ColumnListPage.h"
#include "authoring/ColumnSuggester.h"
#include "authoring/CompletionController.h"
#include "authoring/FunctionPicker.h"
#include "authoring/RowCountLine.h"
#include "persistence/RecentQueriesMenu.h"
#include "persistence/SettingsFile.h"
#include "persistence/UFavorites.h"
#include "results/RunErrorText.h"
#include "results/RunWithProgress.h"
#include "results/UResult.h"
#include "sources/CodeView.h"
#include "sources/FileListPage.h"
#include "sources/NameList.h"
#include "sources/PreviewElementActions.h"
#include "sources/PreviewPane.h"
#include "sources/XmlPreview.h"
#include "ui/ActionBinding.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/ExpressionFont.h"
#include "ui/ExternalLinks.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "ui/ThemeColours.h"
#include "ui/WaitCursor.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <exception>

// Pictures are compiled into the static library; this reference keeps them in the program.
static void LoadPictures() {
    // Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside
    // quintarel; that is why this helper stands outside it.
    Q_INIT_RESOURCE(resources);
}

namespace quintarel {
namespace {

// The values are tab indexes of PageControl and are compared with currentIndex(): moving a tab
// means changing them too, or Insert and Delete act on the wrong list.
enum Page { kPageFiles = 0, kPageQuery = 1, kPageColumns = 2 };

// The window's design size and its least size, both with the frame.
constexpr int kOuterWidth = 800;
constexpr int kOuterHeight = 600;
// The design width is already the least width, so the window can shrink from its design size in
// height alone, from 600 down to 500.
constexpr int kOuterMinimumWidth = 800;
constexpr int kOuterMinimumHeight = 500;

// How long the session waits after a change before it is written: typing writes once, not per key.
constexpr int kSessionSaveDelayMs = 1000;

// The available areas of the screens (without panels and docks), the primary screen's first.
std::vector<Bounds> AvailableAreas() {
    std::vector<Bounds> areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    // A stable partition keeps the other screens in the order Qt lists them.
    std::stable_partition(screens.begin(), screens.end(),
                          [](const QScreen* screen) { return screen == QGuiApplication::primaryScreen(); });
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return areas;
}

} // namespace

// setupUi comes first because the later steps use its widgets. buildPages must precede
// connectActions and FormCreate: a page change ends in UpdateControlStates, which uses fileList_
// and columns_.
TfrmMain::TfrmMain(const ProgramFiles& files, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), programFolder_(files.folder),
      scratchFilePath_(files.scratch.string()), settingsPath_(files.settings), historyPath_(files.history) {
    LoadPictures();
    ui->setupUi(this);
    bindControls();
    buildPages();
    buildPopupMenus();
    connectActions();
    FormCreate();
    ui::LetEnterPressFocusedButtons(this);
    routeWindowKeys();
}

// Qt drops a window's connections by itself only in QObject's destructor, which runs after the
// child widgets are deleted and after this class's own members are gone. A focus change or a list
// signal in between would reach a half-destroyed window, so these connections are cut by hand.
TfrmMain::~TfrmMain() {
    disconnect(qApp, nullptr, this, nullptr);
    // The lists empty themselves while the window's child widgets go: nothing may reach it then.
    fileList_->disconnect(this);
    columns_->disconnect(this);
}

void TfrmMain::addFilesFromOutside(const QStringList& paths) {
    fileList_->AddFromOutside(paths);
}

// Clears just the minimized flag, so a window that was maximized before comes back maximized. An
// empty list means a later start without files: the window is then merely brought to the front.
void TfrmMain::takeFilesFromLaterStart(const QStringList& paths) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (!paths.isEmpty())
        addFilesFromOutside(paths);
}

void TfrmMain::FormCreate() {
    ui->PageControl->setCurrentIndex(kPageFiles);
    UpdateControlStates();
    // Design bounds to fall back on, with no position, so that the place the window was given on
    // screen is kept. restoreSettings overwrites them when it restores a window in its normal
    // state.
    awaitingFrame_ = StoredBounds{kOuterWidth, kOuterHeight, std::nullopt, std::nullopt};
    restoreSettings();
    // Comes after restoreSettings, so filling the lists and the expression from the file does not
    // itself start a save of what was just read.
    saveAfterChanges();
    recentQueries_ = new RecentQueriesMenu(ui->btnFavorites, historyPath_, ui->lblCannotWrite);
    connect(recentQueries_, &RecentQueriesMenu::chosen, this, &TfrmMain::putQueryBack);
}

// The margins are zero until the native window exists; callers take that as a window without a
// frame for the time being.
FrameMargins TfrmMain::frame() const {
    const QMargins margins = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

// Qt's minimum size leaves out the frame, so the frame is subtracted from the outer minimum. With
// margins of 1 left, 1 right, 30 above and 1 below, 800 by 500 becomes 798 by 469. The floor of 1
// keeps very wide margins from giving a zero or negative size.
void TfrmMain::keepOuterMinimum(const FrameMargins& margins) {
    setMinimumSize(std::max(1, kOuterMinimumWidth - margins.left - margins.right),
                   std::max(1, kOuterMinimumHeight - margins.top - margins.bottom));
}

WindowPlacement TfrmMain::placeOuter(const StoredBounds& bounds) {
    const FrameMargins margins = frame();
    const WindowPlacement placement =
        PlaceWindow(bounds, margins, AvailableAreas(), kOuterMinimumWidth, kOuterMinimumHeight);
    // The minimum goes first because Qt holds resize to it. Before the frame is known the minimum
    // is 800 wide; with side margins of 1 each, a client width of 798 would be pushed back to 800
    // if the old minimum still stood.
    keepOuterMinimum(margins);
    resize(placement.clientWidth, placement.clientHeight);
    move(placement.outer.left, placement.outer.top); // a window's position is its frame's
    return placement;
}

bool TfrmMain::event(QEvent* event) {
    // The base class handles the event first, so the checks below see the window as it is after
    // the event.
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    // The margins may still be unknown when the window is first shown, so moves and resizes that
    // follow try again until frameArrived finds a frame and empties awaitingFrame_.
    if (awaitingFrame_ && isVisible() && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
        frameArrived();
    else if (sessionSave_ != nullptr && isVisible() &&
             (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
        sessionSave_->start();
    return handled;
}

void TfrmMain::frameArrived() {
    const FrameMargins margins = frame();
    if (margins.isNull())
        return; // not known yet, or no frame at all: then the bounds are right as they are
    // Emptied before placeOuter is called: its resize and move send events back through event(),
    // which would otherwise start the placing over again.
    StoredBounds bounds = *std::exchange(awaitingFrame_, std::nullopt);
    // A maximized or minimized window is not resized or moved here, as that would disturb its
    // state; it just gets the minimum that allows for the frame.
    if (windowState() != Qt::WindowNoState) {
        keepOuterMinimum(margins); // the normal bounds stay those of the design
        return;
    }
    // A missing coordinate is filled with where the window now stands, so a first start keeps the
    // position the window system chose.
    bounds.left = bounds.left.value_or(frameGeometry().left());
    bounds.top = bounds.top.value_or(frameGeometry().top());
    placeOuter(bounds);
}

// There are three outcomes: a read error is told and the defaults are applied, an empty result
// leaves the window as built, and otherwise the stored values are applied.
void TfrmMain::restoreSettings() {
    const Expected<std::optional<Settings>> read = ReadSettings(settingsPath_);
    if (!read)
        ui::MessageBoxes::showWarning(this, QString::fromStdString(read.error().message));
    // A file that could not be read leaves every value at its default.
    const std::optional<Settings> settings = read ? *read : Settings{};
    if (!settings)
        return;
    if (settings->pageControlHeight) {
        // The lower part gets what is left, never less than zero. In a splitter 600 high, a page
        // height of 282 gives 282 and 318; a height of 700 gives 700 and 0, and the splitter fits
        // these to its real height.
        const int total = ui->Splitter1->height();
        const int page = std::max(0, ClampToScreenRange(*settings->pageControlHeight));
        ui->Splitter1->setSizes({page, std::max(0, total - page)});
    }
    if (settings->windowState == 0) {
        // Placed now as if there were no frame, and again once the frame is known.
        const Bounds outer = placeOuter({settings->width, settings->height, settings->left, settings->top}).outer;
        // What waits for the frame is the result of the first placement, not the stored numbers,
        // so the second placement starts from bounds already fitted to the screens.
        awaitingFrame_ = StoredBounds{outer.width, outer.height, outer.left, outer.top};
    } else {
        // The state numbers are those saveSettings writes: 0 normal, 1 minimized, 2 maximized. Any
        // other number is taken as minimized. The stored size and position are not used here.
        setWindowState(settings->windowState == 2 ? Qt::WindowMaximized : Qt::WindowMinimized);
    }
    fileList_->setSources(settings->files);
    ui->memXPath->setPlainText(QString::fromStdString(settings->xPath));
    fileList_->setLastDir(QString::fromStdString(settings->lastDir));
    columns_->setColumns(settings->columns);
}

// Starting a running timer begins its wait anew, so a burst of changes ends in one write: keys
// pressed at 0, 400 and 900 ms lead to a single save at about 1900 ms.
void TfrmMain::saveAfterChanges() {
    sessionSave_ = new QTimer(this);
    sessionSave_->setSingleShot(true);
    sessionSave_->setInterval(kSessionSaveDelayMs);
    connect(sessionSave_, &QTimer::timeout, this, [this] { saveSettings(false); });
    // The timer receives the changes, so none reaches it once it is gone with the window.
    const auto restart = qOverload<>(&QTimer::start);
    // The overload of start without arguments is the one connected, so the differing arguments of
    // these signals are dropped and the interval set above stays.
    for (const QAbstractItemModel* model : {ui->lvFiles->model(), ui->lvColumns->model()}) {
        connect(model, &QAbstractItemModel::dataChanged, sessionSave_, restart); // check marks, edited columns
        connect(model, &QAbstractItemModel::rowsInserted, sessionSave_, restart);
        connect(model, &QAbstractItemModel::rowsRemoved, sessionSave_, restart);
        connect(model, &QAbstractItemModel::rowsMoved, sessionSave_, restart);
        connect(model, &QAbstractItemModel::modelReset, sessionSave_, restart);
    }
    connect(ui->memXPath, &QPlainTextEdit::textChanged, sessionSave_, restart);
    connect(ui->Splitter1, &QSplitter::splitterMoved, sessionSave_, restart);
}

// Writes the whole session, not just what changed. Timed saves pass false, so a lasting failure
// such as a full disk is told once and not after each edit; a save that succeeds arms the message
// again. Closing passes true and tells the failure in any case.
void TfrmMain::saveSettings(bool tellEveryFailure) {
    Settings settings;
    // Minimized is tested first: a window that is both minimized and maximized is stored as 1.
    settings.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // Taken with the frame, because placeOuter expects outer bounds; storing the client size would
    // shrink the window by its frame at each start.
    const QRect bounds = frameGeometry();
    settings.width = bounds.width();
    settings.height = bounds.height();
    settings.left = bounds.left();
    settings.top = bounds.top();
    settings.pageControlHeight = ui->PageControl->height();
    settings.files = fileList_->sources();
    settings.xPath = ui->memXPath->toPlainText().toStdString();
    settings.lastDir = fileList_->lastDir().toStdString();
    settings.columns = columns_->columns();
    const Status written = WriteSettings(settingsPath_, settings);
    if (written) {
        saveFailureTold_ = false;
        return;
    }
    if (saveFailureTold_ && !tellEveryFailure)
        return;
    // Set before the box is shown, so a timed save that fails while the box is open does not put
    // up a second one.
    saveFailureTold_ = true;
    ui::MessageBoxes::showError(this, ui->lblCannotWrite->text().arg(ui::ShownName(settingsPath_),
                                                                     QString::fromStdString(written.error().message)));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The program ends here: its files are written while the windows still run; a failure is told
    // but never keeps the program open.
    sessionSave_->stop();
    // Covers any change whose timer was just stopped, so nothing from the last second is lost.
    saveSettings(true);
    if (favorites_ != nullptr)
        favorites_->save();
    QMainWindow::closeEvent(event);
}

void TfrmMain::bindControls() {
    ui->memXPath->setFont(ui::ExpressionFont());
    ui::ShowInThemeColour(ui->lblXPathCase, &ui::ThemeColours::caution);
    ui->imgPellucor->showPicture("logo");
    ui->imgPellucor->setFixedSize(180, 46);
    ui->imgPellucor->setAlignment(Qt::AlignCenter);
    ui->imgPellucor->setToolTip("www.example.com");
    ui->AAddToFavorites->setIcon(QIcon(":/pictures/favorite-add.png"));
    ui->AShowFavorites->setIcon(QIcon(":/pictures/favorites.png"));

    ui::BindButtonToAction(ui->btnFile, ui->AAddFile);
    ui::BindButtonToAction(ui->btnDelete, ui->ADeleteFile);
    ui->lblSelectAll->bindAction(ui->ASelectAll);
    ui->lblUnselectAll->bindAction(ui->AUnselectAll);
    ui->lblInvert->bindAction(ui->AInvert);
    ui::BindButtonToAction(ui->btnAddCol, ui->AAddColumn);
    ui::BindButtonToAction(ui->btnEditCol, ui->AEditColumn);
    ui::BindButtonToAction(ui->btnDelCol, ui->ADeleteColumn);
    ui::BindButtonToAction(ui->btnMoveColumnDown, ui->AMoveColumnDown);
    ui::BindButtonToAction(ui->btnMoveColumnUp, ui->AMoveColumnUp);
    ui::BindButtonToAction(ui->btnShowResult, ui->AShowResult);
    ui::BindButtonToAction(ui->btnAddToFavorites, ui->AAddToFavorites, true);
    ui::BindButtonToAction(ui->btnFavorites, ui->AShowFavorites);

    ui->lvFiles->header()->resizeSection(0, 40);
    ui->lvFiles->header()->resizeSection(1, 515);
    ui->lvFiles->header()->resizeSection(2, 150);
    ui->lvColumns->header()->resizeSection(0, 150);
    ui->Splitter1->setSizes({282, height() - 282});
    // The stretch factors let the lower part take the extra height when the window grows, while
    // the page area keeps its own.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // A page area lower than its contents ask for comes back as it was stored: the splitter keeps
    // only the tab bar in sight.
    ui->PageControl->setMinimumHeight(ui->PageControl->tabBar()->sizeHint().height());
}

void TfrmMain::buildPages() {
    auto* previewView = new XmlPreview(ui->pnlPreviewArea);
    previewView->setObjectName("xmlPreview");
    ui->pnlPreviewArea->layout()->addWidget(previewView);
    fileList_ = new FileListPage(this,
                                 {ui->lvFiles, ui->rbFile, ui->rbClipboard, ui->AAddFile, ui->ADeleteFile,
                                  ui->ASelectAll, ui->AUnselectAll, ui->AInvert, ui->ACheckSelected,
                                  ui->AUncheckSelected, ui->cmbMask, ui->cbShowCheckedOnly, ui->lblFilesNotAdded,
                                  ui->lblNoXmlFilesFound, ui->lblAllFiles, ui->lblXmlFiles, ui->lblMicrosoftReports},
                                 ui->tsFile);
    preview_ = new PreviewPane(this, {ui->lvFiles, ui->rbClipboard, ui->lblFile, previewView, ui->lblCannotWrite},
                               scratchFilePath_);
    // The callback hands out pointers to the name lists preview_ holds, looked up when asked for,
    // so the column page needs no copy of its own.
    columns_ =
        new ColumnListPage(this,
                           {ui->lvColumns, ui->AAddColumn, ui->AEditColumn, ui->ADeleteColumn, ui->AMoveColumnUp,
                            ui->AMoveColumnDown, ui->btnDelCol, ui->lblWouldYouLikeToDeleteItem, ui->lblAddColumn},
                           [this] {
                               return std::pair{&elementNames(), &attributeNames()};
                           });
    functions_ = new FunctionPicker(ui->tvFunctions, ui->btnFunctions, ui->memXPath);
    // The callback returns a shared pointer. The sources are replaced as a whole when the names
    // change, never edited, so a holder of the old one can finish with it.
    completion_ = new CompletionController(ui->memXPath, ui->lbCodeCompletion, [this](bool attributes) {
        return attributes ? attributeSource_ : elementSource_;
    });
    connect(completion_, &CompletionController::escapePressed, ui->tvFunctions, &QWidget::hide);
    // Both sources are rebuilt before completion_ is told, so that a lookup it makes in response
    // already finds the new names.
    connect(preview_, &PreviewPane::namesChanged, this, [this] {
        elementSource_ = std::make_shared<const CompletionSource>(elementNames().names());
        attributeSource_ = std::make_shared<const CompletionSource>(attributeNames().names());
        completion_->namesChanged();
        columns_->namesChanged();
    });
    // The code view is found by its object name inside XmlPreview; if the name there changes,
    // findChild returns null, so both must be changed together.
    auto* elementActions = new PreviewElementActions(this, previewView->findChild<CodeView*>("memPreview"),
                                                     [this] { return ui->memXPath->toPlainText(); });
    connect(elementActions, &PreviewElementActions::rowsChosen, ui->memXPath, &QPlainTextEdit::setPlainText);
    connect(elementActions, &PreviewElementActions::columnChosen, columns_,
            [this](const QString& name, const QString& xpath) {
                columns_->appendUnique({{name.toStdString(), xpath.toStdString()}});
            });
    auto* suggester = new ColumnSuggester(
        this, ui->btnAddCol, [this] { return currentQuery(); }, ui->rbClipboard,
        [this] {
            return QStringList{ui->lvColumns->headerItem()->text(0), ui->lvColumns->headerItem()->text(1)};
        });
    connect(suggester, &ColumnSuggester::columnsChosen, columns_, &ColumnListPage::appendUnique);
    // The row of column buttons is full at the window's least width: the hint gives way by wrapping.
    ui->lblAddColumn->setWordWrap(true);
    auto* rowCount = new RowCountLine(
        this, ui->memXPath, [this] { return currentQuery(); }, ui->rbClipboard);
    // The row count depends on the sources as well as the expression. Check marks arrive as
    // dataChanged of the list's model, hence the third connection.
    connect(fileList_, &FileListPage::changed, rowCount, &RowCountLine::restart);
    connect(fileList_, &FileListPage::previewRequested, rowCount, &RowCountLine::restart);
    connect(ui->lvFiles->model(), &QAbstractItemModel::dataChanged, rowCount, &RowCountLine::restart);
    connect(columns_, &ColumnListPage::changed, this, &TfrmMain::UpdateControlStates);
    connect(fileList_, &FileListPage::changed, this, &TfrmMain::UpdateControlStates);
    connect(fileList_, &FileListPage::previewRequested, this,
            [this] { runGuarded([this] { preview_->ShowPreview(); }); });
}

// The dialogs are made elsewhere and handed in after construction. They are kept as plain pointers
// and not deleted here, so they must outlive their use by this window; commands that need a
// missing result, favorites or about dialog do nothing.
void TfrmMain::setDialogs(TfrmColumn* column, TfrmResult* result, TfrmFavorites* favorites, TfrmAbout* about) {
    columns_->setColumnWindow(column);
    result_ = result;
    favorites_ = favorites;
    about_ = about;
}

const NameList& TfrmMain::elementNames() const {
    return preview_->elementNames();
}
const NameList& TfrmMain::attributeNames() const {
    return preview_->attributeNames();
}

void TfrmMain::buildPopupMenus() {
    pupFiles_ = new QMenu(this);
    pupFiles_->setObjectName("pupFiles");
    pupFiles_->addActions({ui->AAddFile, ui->ADeleteFile});
    pupFiles_->addSeparator();
    pupFiles_->addActions({ui->ACheckSelected, ui->AUncheckSelected});
    pupColumns_ = new QMenu(this);
    pupColumns_->setObjectName("pupColumns");
    pupColumns_->addActions({ui->AAddColumn, ui->AEditColumn, ui->ADeleteColumn});
    pupColumns_->addSeparator();
    pupColumns_->addActions({ui->AMoveColumnDown, ui->AMoveColumnUp});
    pupColumns_->addSeparator();
    pupColumns_->addAction(ui->AShowResult);
    // For a scroll area the signal's position is in viewport coordinates, so the viewport does the
    // mapping; mapping from the list itself would shift the menu by the header's height.
    connect(ui->lvFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pupFiles_->popup(ui->lvFiles->viewport()->mapToGlobal(at)); });
    connect(ui->lvColumns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pupColumns_->popup(ui->lvColumns->viewport()->mapToGlobal(at)); });
}

void TfrmMain::connectActions() {
    connect(ui->AShowResult, &QAction::triggered, this, [this] { runGuarded([this] { AShowResultExecute(); }); });
    // The keys users try for running a query; the window holds the action so that they work on every page.
    ui->AShowResult->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
         QKeySequence(Qt::Key_F5)});
    addAction(ui->AShowResult);
    connect(ui->AAddToFavorites, &QAction::triggered, this,
            [this] { runGuarded([this] { AAddToFavoritesExecute(); }); });
    connect(ui->AShowFavorites, &QAction::triggered, this, [this] { runGuarded([this] { AShowFavoritesExecute(); }); });
    connect(ui->lblDemo, &ui::LinkLabel::clicked, this, &TfrmMain::lblDemoClick);
    ui->imgPellucor->installEventFilter(this);
    connect(ui->ANext, &QAction::triggered, this, &TfrmMain::ANextExecute);
    connect(ui->APrior, &QAction::triggered, this, &TfrmMain::APriorExecute);
    connect(ui->AExit, &QAction::triggered, this, &TfrmMain::AExitExecute);
    // AExport has a caption and nothing to do.

    connect(ui->PageControl, &QTabWidget::currentChanged, this, &TfrmMain::PageControlChange);
}

// A query needs at least one column to run. Disabling the action also stops its shortcuts, so
// AShowResultExecute is not reached from them with an empty column list.
void TfrmMain::UpdateControlStates() {
    fileList_->updateControlStates();
    columns_->updateControlStates();
    ui->AShowResult->setEnabled(!columns_->columns().empty());
}

// Takes a snapshot, so later edits in the window do not touch a query already handed out. Line
// ends become CR LF here: two lines \"a\" and \"b\" give four characters, not three. The session,
// favorites and history store the text without this change.
Query TfrmMain::currentQuery() const {
    Query query;
    query.rowExpression = ui->memXPath->toPlainText().replace("\n", "\r\n").toStdString();
    query.columns = columns_->columns();
    query.source = fileList_->sourceChoice();
    query.files = fileList_->sources();
    query.scratchFilePath = scratchFilePath_;
    return query;
}

// Runs for page changes of any origin: a click on a tab, ANext and APrior, or Ctrl+Tab. The two
// lists hidden here both serve the expression field.
void TfrmMain::PageControlChange() {
    UpdateControlStates();
    ui->tvFunctions->hide();
    ui->lbCodeCompletion->hide();
}

void TfrmMain::lblDemoClick() {
    // The demo player lies beside the program; without it nothing happens and nothing is said.
    const QString folder = QString::fromStdString(programFolder_.string());
    const QString player = QDir(folder).filePath("Fennimar.exe");
    if (QFileInfo::exists(player))
        ui::ExternalLinks::startDetached(player, {"Demo.rzf", "-pos", "C"}, folder);
}

void TfrmMain::routeWindowKeys() {
    // The window itself takes the keys while none of its widgets has the focus. A widget is watched
    // from the moment it first takes the focus, so one made later is watched too; installing again
    // keeps this filter the first to see the key.
    installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A dialog's widgets have the dialog as their window(), so Insert and Delete pressed there
        // do not act on the lists of this window.
        if (now != nullptr && now->window() == this)
            now->installEventFilter(this);
    });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->imgPellucor && event->type() == QEvent::MouseButtonRelease && about_ != nullptr) {
        about_->exec(); // imgPellucorClick
        return true;
    }
    // The window sees Insert and Delete before the focused control; the key then goes on as usual.
    if (event->type() == QEvent::KeyPress) {
        // A key the focused widget lets go travels up to its parents: it is routed once, where it began.
        QWidget* focus = focusWidget();
        if (watched == focus || (focus == nullptr && watched == this)) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+Tab turns the pages from anywhere in the window, not only from inside them.
            const bool turnsPage = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                                   (key->modifiers() & Qt::ControlModifier);
            // Inside PageControl the tab widget gets Ctrl+Tab by itself as the key travels up, and
            // sending it as well would turn two pages. With no focus widget isAncestorOf gives
            // false, so the key is sent.
            if (turnsPage && !ui->PageControl->isAncestorOf(focus)) {
                QCoreApplication::sendEvent(ui->PageControl, key);
                return true;
            }
            handleWindowKey(key->key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// On the query page both keys leave action null, so there they only edit the expression. Delete on
// the columns page, for example, triggers ADeleteColumn.
void TfrmMain::handleWindowKey(int key) {
    QAction* action = nullptr;
    const int page = ui->PageControl->currentIndex();
    if (key == Qt::Key_Insert)
        action = page == kPageFiles ? ui->AAddFile : page == kPageColumns ? ui->AAddColumn : nullptr;
    else if (key == Qt::Key_Delete)
        action = page == kPageFiles ? ui->ADeleteFile : page == kPageColumns ? ui->ADeleteColumn : nullptr;
    if (action != nullptr)
        action->trigger(); // does nothing while the action is disabled
}

void TfrmMain::AShowResultExecute() {
    if (result_ == nullptr)
        return;
    // One snapshot serves the run, the error text and the history's columns, so all three speak of
    // the same query.
    const Query query = currentQuery();
    std::optional<FinishedRun> run;
    {
        // The inner block ends the wait cursor before an error box or the result window opens.
        ui::WaitCursor wait;
        run = RunWithProgress(this, query,
                              {ui->lblRunningTheQuery->text(), ui->lblSourcesDone->text(), ui->lblRowsSoFar->text(),
                               ui->lblCancelRun->text(), ui->lblReading->text(), ui->lblEvaluatingRows->text()});
    }
    if (!run)
        return; // cancelled: the previous result stays as it was
    if (run->report.error) {
        ui::MessageBoxes::showError(this, QString::fromStdString(DescribeRunError(*run->report.error, query)));
        return;
    }
    // Remembered only after a run without error, and before exec(), which does not return until
    // the result window is closed.
    recentQueries_->remember(ui->memXPath->toPlainText().toStdString(), BuildColumnsFragment(query.columns));
    result_->adopt(std::move(run->table), run->report);
    result_->exec();
}

void TfrmMain::AAddToFavoritesExecute() {
    if (favorites_ == nullptr)
        return;
    const std::optional<QString> name =
        ui::Dialogs::inputText(this, ui->btnFavorites->text(), ui->lblQueryName->text());
    // Without a name, or with an empty one, nothing is added. A favorite that is added reaches the
    // disk at the latest through the save in closeEvent.
    if (!name || name->isEmpty())
        return;
    favorites_->AddFavorite(name->toStdString(), ui->memXPath->toPlainText().toStdString(),
                            BuildColumnsFragment(currentQuery().columns));
}

void TfrmMain::AShowFavoritesExecute() {
    if (favorites_ == nullptr || favorites_->exec() != QDialog::Accepted)
        return;
    std::string xPath;
    std::string fragment;
    if (favorites_->GetSelectedFavorite(xPath, fragment))
        putQueryBack(xPath, fragment);
}

// The shared way back for favorites and recent queries; it replaces the current expression and
// columns without asking. The fragment is the text BuildColumnsFragment made, so the two formats
// must stay matched. setPlainText also clears the field's undo history.
void TfrmMain::putQueryBack(const std::string& xPath, const std::string& fragment) {
    ui->memXPath->setPlainText(QString::fromStdString(xPath));
    columns_->setColumns(ReadColumnsFragment(fragment));
    UpdateControlStates();
}

// Stops at the last page instead of wrapping round: with three pages, index 2 gives 3 < 3, which
// is false.
void TfrmMain::ANextExecute() {
    const int page = ui->PageControl->currentIndex();
    if (page + 1 < ui->PageControl->count())
        ui->PageControl->setCurrentIndex(page + 1);
}

void TfrmMain::APriorExecute() {
    const int page = ui->PageControl->currentIndex();
    if (page > 0)
        ui->PageControl->setCurrentIndex(page - 1);
}

// Goes through closeEvent, so leaving by the action saves the session and favorites just as
// closing the window does.
void TfrmMain::AExitExecute() {
    close();
}

// Qt does not support exceptions that leave a slot and pass through its event loop, so commands
// that may throw run in here and end in a message box. Anything not derived from std::exception
// still gets through.
void TfrmMain::runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        ui::MessageBoxes::showError(this, QString::fromUtf8(error.what()));
    }
}

} // namespace quintarel
