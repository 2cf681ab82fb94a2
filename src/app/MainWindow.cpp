/*
 * Ties the program's pages together: the source list, the row expression and the columns live in
 * helper objects, and this window wires their signals, gathers their state into a Query and runs
 * it. A finished run goes to the result window and into the recent queries, and a chosen favorite
 * or recent query comes back through putQueryBack. The session is restored at construction,
 * rewritten by a timer after changes and written once more on closing. Placement happens in two
 * steps, because the frame's size is known only after the window is shown. The dialogs arrive
 * later through setDialogs, so code that opens them checks for null.
 */
#include "app/MainWindow.h"

#include "about/AboutDialog.h"
#include "authoring/ColumnListPage.h"
#include "authoring/ColumnSuggester.h"
#include "authoring/CompletionController.h"
#include "authoring/FunctionPicker.h"
#include "authoring/RowCountLine.h"
#include "persistence/FavoritesWindow.h"
#include "persistence/RecentQueriesMenu.h"
#include "persistence/SettingsFile.h"
#include "results/ResultWindow.h"
#include "results/RunWithProgress.h"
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
#include "ui_MainWindow.h"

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
    // The macro declares a function of its own, so it has to be used outside any namespace; that
    // is why this helper stands above quintarel.
    Q_INIT_RESOURCE(resources);
}

namespace quintarel {
namespace {

// These are tab indexes of PageControl, compared with currentIndex() in handleWindowKey.
// Reordering the tabs means changing them too.
enum Page { kPageFiles = 0, kPageQuery = 1, kPageColumns = 2 };

// The window's design size and its least size, both with the frame.
constexpr int kOuterWidth = 800;
constexpr int kOuterHeight = 600;
constexpr int kOuterMinimumWidth = 800;
constexpr int kOuterMinimumHeight = 500;

// How long the session waits after a change before it is written: typing writes once, not per key.
constexpr int kSessionSaveDelayMs = 1000;

// The available areas of the screens (without panels and docks), the primary screen's first.
std::vector<Bounds> AvailableAreas() {
    std::vector<Bounds> areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    // A stable partition moves the primary screen to the front and leaves the others in the order
    // Qt reports them.
    std::stable_partition(screens.begin(), screens.end(),
                          [](const QScreen* screen) { return screen == QGuiApplication::primaryScreen(); });
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return areas;
}

} // namespace

// The order of the steps matters. The pictures must be registered before the form and the icons
// use them, buildPages needs the form's widgets, and startSession fills fileList_ and columns_,
// which buildPages creates.
MainWindow::MainWindow(const ProgramFiles& files, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()), programFolder_(files.folder),
      scratchFilePath_(files.scratch.string()), settingsPath_(files.settings), historyPath_(files.history) {
    LoadPictures();
    ui_->setupUi(this);
    bindControls();
    buildPages();
    buildPopupMenus();
    connectActions();
    startSession();
    ui::LetEnterPressFocusedButtons(this);
    routeWindowKeys();
}

MainWindow::~MainWindow() {
    // The focus handler from routeWindowKeys hangs on the application object, which outlives this
    // window. Cutting it here keeps focus changes during the teardown from reaching a
    // half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    // The lists empty themselves while the window's child widgets go: nothing may reach it then.
    fileList_->disconnect(this);
    columns_->disconnect(this);
}

void MainWindow::addFilesFromOutside(const QStringList& paths) {
    fileList_->addFromOutside(paths);
}

void MainWindow::takeFilesFromLaterStart(const QStringList& paths) {
    // Clears just the minimized bit, so a window that was maximized before it was minimized comes
    // back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (!paths.isEmpty())
        addFilesFromOutside(paths);
}

void MainWindow::startSession() {
    ui_->PageControl->setCurrentIndex(kPageFiles);
    updateControlStates();
    // The design size without a position is the fallback. restoreSettings replaces it when a
    // normal window's bounds were stored, so this line must come before that call.
    awaitingFrame_ = StoredBounds{kOuterWidth, kOuterHeight, std::nullopt, std::nullopt};
    restoreSettings();
    // Connected after the restore, so that filling the lists and the editor from the settings does
    // not itself schedule a write.
    saveAfterChanges();
    recentQueries_ = new RecentQueriesMenu(ui_->btnFavorites, historyPath_, ui_->lblCannotWrite);
    connect(recentQueries_, &RecentQueriesMenu::chosen, this, &MainWindow::putQueryBack);
}

FrameMargins MainWindow::frame() const {
    // There is no window handle until the native window exists; the margins are then all zero,
    // which frameArrived reads as not known yet.
    const QMargins margins = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

void MainWindow::keepOuterMinimum(const FrameMargins& margins) {
    // With margins of 8 left, 8 right, 31 top and 8 bottom, the client minimum becomes 784 by 461,
    // which makes 800 by 500 with the frame. The floor of 1 keeps the result positive for very
    // large margins.
    setMinimumSize(std::max(1, kOuterMinimumWidth - margins.left - margins.right),
                   std::max(1, kOuterMinimumHeight - margins.top - margins.bottom));
}

WindowPlacement MainWindow::placeOuter(const StoredBounds& bounds) {
    const FrameMargins margins = frame();
    const WindowPlacement placement =
        PlaceWindow(bounds, margins, AvailableAreas(), kOuterMinimumWidth, kOuterMinimumHeight);
    // The minimum has to follow the frame before the resize, because Qt does not make a widget
    // smaller than its minimum size. With 16 pixels of side margins, a minimum still at 800 would
    // turn a client width of 784 back into 800.
    keepOuterMinimum(margins);
    resize(placement.clientWidth, placement.clientHeight);
    move(placement.outer.left, placement.outer.top); // a window's position is its frame's
    return placement;
}

bool MainWindow::event(QEvent* event) {
    // The base class handles the event first, so the geometry read below is already the new one.
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    // While a frame is awaited, these events go to the placement and do not schedule a save.
    // Afterwards moves, resizes and state changes restart the save timer, which is still null
    // while the constructor restores the settings.
    if (awaitingFrame_ && isVisible() && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
        frameArrived();
    else if (sessionSave_ != nullptr && isVisible() &&
             (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
        sessionSave_->start();
    return handled;
}

void MainWindow::frameArrived() {
    const FrameMargins margins = frame();
    if (margins.isNull())
        return; // not known yet, or no frame at all: then the bounds are right as they are
    // The member is emptied before placeOuter runs, because its resize and move send events back
    // through event(), which would otherwise call this method again.
    StoredBounds bounds = *std::exchange(awaitingFrame_, std::nullopt);
    if (windowState() != Qt::WindowNoState) {
        keepOuterMinimum(margins); // the normal bounds stay those of the design
        return;
    }
    // A missing coordinate takes the place the window manager chose. A stored left of 100 without
    // a top keeps 100 and takes the current top.
    bounds.left = bounds.left.value_or(frameGeometry().left());
    bounds.top = bounds.top.value_or(frameGeometry().top());
    placeOuter(bounds);
}

void MainWindow::restoreSettings() {
    // There are three outcomes. An error is shown and the defaults are applied, an empty optional
    // leaves the freshly built window as it is, and a value is applied as read.
    const Expected<std::optional<Settings>> read = ReadSettings(settingsPath_);
    if (!read)
        ui::MessageBoxes::showWarning(this, QString::fromStdString(read.error().message));
    // A file that could not be read leaves every value at its default.
    const std::optional<Settings> settings = read ? *read : Settings{};
    if (!settings)
        return;
    if (settings->pageControlHeight) {
        const int total = ui_->Splitter1->height();
        // The stored height goes to the upper pane and the rest to the lower one: 282 of 560 gives
        // 282 and 278. A stored height above the total leaves 0 for the lower pane, and a negative
        // one counts as 0.
        const int page = std::max(0, ClampToScreenRange(*settings->pageControlHeight));
        ui_->Splitter1->setSizes({page, std::max(0, total - page)});
    }
    // The codes mirror saveSettings: 0 is normal, 2 is maximized, and any other value is taken as
    // minimized.
    if (settings->windowState == 0) {
        // Placed now as if there were no frame, and again once the frame is known.
        const Bounds outer = placeOuter({settings->width, settings->height, settings->left, settings->top}).outer;
        // Keeps the bounds as PlaceWindow fitted them to the screens, not the stored ones, so the
        // second placement starts from the corrected place. In the maximized and minimized cases
        // the design bounds from startSession stay, and frameArrived then only sets the minimum
        // size.
        awaitingFrame_ = StoredBounds{outer.width, outer.height, outer.left, outer.top};
    } else {
        setWindowState(settings->windowState == 2 ? Qt::WindowMaximized : Qt::WindowMinimized);
    }
    fileList_->setSources(settings->files);
    ui_->memXPath->setPlainText(QString::fromStdString(settings->xPath));
    fileList_->setLastDir(QString::fromStdString(settings->lastDir));
    columns_->setColumns(settings->columns);
}

// All the changes share one single-shot timer, and each start begins the delay anew. Changes at 0,
// 400 and 900 ms lead to one write at about 1900 ms.
void MainWindow::saveAfterChanges() {
    sessionSave_ = new QTimer(this);
    sessionSave_->setSingleShot(true);
    sessionSave_->setInterval(kSessionSaveDelayMs);
    connect(sessionSave_, &QTimer::timeout, this, [this] { saveSettings(false); });
    // The timer receives the changes, so none reaches it once it is gone with the window.
    const auto restart = qOverload<>(&QTimer::start);
    // The two lists are watched through their item models, so edits made by any code path count,
    // not just those made by this window's actions.
    for (const QAbstractItemModel* model : {ui_->lvFiles->model(), ui_->lvColumns->model()}) {
        connect(model, &QAbstractItemModel::dataChanged, sessionSave_, restart); // check marks, edited columns
        connect(model, &QAbstractItemModel::rowsInserted, sessionSave_, restart);
        connect(model, &QAbstractItemModel::rowsRemoved, sessionSave_, restart);
        connect(model, &QAbstractItemModel::rowsMoved, sessionSave_, restart);
        connect(model, &QAbstractItemModel::modelReset, sessionSave_, restart);
    }
    connect(ui_->memXPath, &QPlainTextEdit::textChanged, sessionSave_, restart);
    connect(ui_->Splitter1, &QSplitter::splitterMoved, sessionSave_, restart);
}

// Collects the state from the widgets at the moment of writing, so callers need not track what
// changed. The counterpart is restoreSettings, and a new setting has to be handled in both.
void MainWindow::saveSettings(bool tellEveryFailure) {
    Settings settings;
    settings.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // These bounds include the frame, which is what placeOuter expects back. Storing the client
    // size instead would shrink the window by its frame at each restart.
    const QRect bounds = frameGeometry();
    settings.width = bounds.width();
    settings.height = bounds.height();
    settings.left = bounds.left();
    settings.top = bounds.top();
    settings.pageControlHeight = ui_->PageControl->height();
    settings.files = fileList_->sources();
    settings.xPath = ui_->memXPath->toPlainText().toStdString();
    settings.lastDir = fileList_->lastDir().toStdString();
    settings.columns = columns_->columns();
    const Status written = WriteSettings(settingsPath_, settings);
    if (written) {
        // A successful write rearms the message. Three failing timed saves in a row show one box;
        // after a success, the next failure is shown again.
        saveFailureTold_ = false;
        return;
    }
    if (saveFailureTold_ && !tellEveryFailure)
        return;
    // Set before the box opens, so that a timed save failing while it is still on screen does not
    // open a second one.
    saveFailureTold_ = true;
    ui::MessageBoxes::showError(this, ui_->lblCannotWrite->text().arg(ui::ShownName(settingsPath_),
                                                                      QString::fromStdString(written.error().message)));
}

// The timer is stopped first because the write that follows covers whatever change it was waiting
// to save.
void MainWindow::closeEvent(QCloseEvent* event) {
    // The program ends here: its files are written while the windows still run; a failure is told
    // but never keeps the program open.
    sessionSave_->stop();
    saveSettings(true);
    if (favorites_ != nullptr)
        favorites_->save();
    QMainWindow::closeEvent(event);
}

void MainWindow::bindControls() {
    ui_->memXPath->setFont(ui::ExpressionFont());
    ui::ShowInThemeColour(ui_->lblXPathCase, &ui::ThemeColours::caution);
    ui_->imgPellucor->showPicture("logo");
    ui_->imgPellucor->setFixedSize(180, 46);
    ui_->imgPellucor->setAlignment(Qt::AlignCenter);
    ui_->imgPellucor->setToolTip("www.example.com");
    ui_->AAddToFavorites->setIcon(QIcon(":/pictures/favorite-add.png"));
    ui_->AShowFavorites->setIcon(QIcon(":/pictures/favorites.png"));

    ui::BindButtonToAction(ui_->btnFile, ui_->AAddFile);
    ui::BindButtonToAction(ui_->btnDelete, ui_->ADeleteFile);
    ui_->lblSelectAll->bindAction(ui_->ASelectAll);
    ui_->lblUnselectAll->bindAction(ui_->AUnselectAll);
    ui_->lblInvert->bindAction(ui_->AInvert);
    ui::BindButtonToAction(ui_->btnAddCol, ui_->AAddColumn);
    ui::BindButtonToAction(ui_->btnEditCol, ui_->AEditColumn);
    ui::BindButtonToAction(ui_->btnDelCol, ui_->ADeleteColumn);
    ui::BindButtonToAction(ui_->btnMoveColumnDown, ui_->AMoveColumnDown);
    ui::BindButtonToAction(ui_->btnMoveColumnUp, ui_->AMoveColumnUp);
    ui::BindButtonToAction(ui_->btnShowResult, ui_->AShowResult);
    ui::BindButtonToAction(ui_->btnAddToFavorites, ui_->AAddToFavorites, true);
    ui::BindButtonToAction(ui_->btnFavorites, ui_->AShowFavorites);

    ui_->lvFiles->header()->resizeSection(0, 40);
    ui_->lvFiles->header()->resizeSection(1, 515);
    ui_->lvFiles->header()->resizeSection(2, 150);
    ui_->lvColumns->header()->resizeSection(0, 150);
    // The upper pane starts at 282 pixels and the lower one takes what is left: at a height of 600
    // that is 318. The stretch factors below then give additional height to the lower pane alone.
    ui_->Splitter1->setSizes({282, height() - 282});
    ui_->Splitter1->setStretchFactor(0, 0);
    ui_->Splitter1->setStretchFactor(1, 1);
    // A page area lower than its contents ask for comes back as it was stored: the splitter keeps
    // only the tab bar in sight.
    ui_->PageControl->setMinimumHeight(ui_->PageControl->tabBar()->sizeHint().height());
}

// Creates the helper objects and joins them by signals. The preview gathers the names, completion
// and the column page use them, and the source list drives the preview, the row count and the
// enabling rules. Most helpers get this window as their parent, which then deletes them.
void MainWindow::buildPages() {
    auto* previewView = new XmlPreview(ui_->pnlPreviewArea);
    previewView->setObjectName("xmlPreview");
    ui_->pnlPreviewArea->layout()->addWidget(previewView);
    fileList_ =
        new FileListPage(this,
                         {ui_->lvFiles, ui_->rbFile, ui_->rbClipboard, ui_->AAddFile, ui_->ADeleteFile, ui_->ASelectAll,
                          ui_->AUnselectAll, ui_->AInvert, ui_->ACheckSelected, ui_->AUncheckSelected, ui_->cmbMask,
                          ui_->cbShowCheckedOnly, ui_->lblFilesNotAdded, ui_->lblNoXmlFilesFound, ui_->lblAllFiles,
                          ui_->lblXmlFiles, ui_->lblMicrosoftReports},
                         ui_->tsFile);
    preview_ = new PreviewPane(this, {ui_->lvFiles, ui_->rbClipboard, ui_->lblFile, previewView, ui_->lblCannotWrite},
                               scratchFilePath_);
    columns_ =
        new ColumnListPage(this,
                           {ui_->lvColumns, ui_->AAddColumn, ui_->AEditColumn, ui_->ADeleteColumn, ui_->AMoveColumnUp,
                            ui_->AMoveColumnDown, ui_->btnDelCol, ui_->lblWouldYouLikeToDeleteItem, ui_->lblAddColumn},
                           [this] {
                               // The lists are fetched through the preview at each call, so the
                               // column page gets the names of the current sources and not those
                               // present when the page was built.
                               return std::pair{&elementNames(), &attributeNames()};
                           });
    functions_ = new FunctionPicker(ui_->tvFunctions, ui_->btnFunctions, ui_->memXPath);
    // The source is looked up at each request. Both pointers are still null until the preview has
    // reported names for the first time.
    completion_ = new CompletionController(ui_->memXPath, ui_->lbCodeCompletion, [this](bool attributes) {
        return attributes ? attributeSource_ : elementSource_;
    });
    connect(completion_, &CompletionController::escapePressed, ui_->tvFunctions, &QWidget::hide);
    connect(preview_, &PreviewPane::namesChanged, this, [this] {
        // New objects replace the old ones instead of changing them, so whoever still holds the
        // earlier shared pointer keeps a consistent set. Both are in place before completion and
        // the columns are told.
        elementSource_ = std::make_shared<const CompletionSource>(elementNames().names());
        attributeSource_ = std::make_shared<const CompletionSource>(attributeNames().names());
        completion_->namesChanged();
        columns_->namesChanged();
    });
    // The view is found by its object name, so renaming memPreview in XmlPreview makes this a null
    // pointer without any compile error.
    auto* elementActions = new PreviewElementActions(this, previewView->findChild<CodeView*>("memPreview"),
                                                     [this] { return ui_->memXPath->toPlainText(); });
    // Choosing rows replaces the whole expression, whereas choosing a column below adds to the
    // list.
    connect(elementActions, &PreviewElementActions::rowsChosen, ui_->memXPath, &QPlainTextEdit::setPlainText);
    connect(elementActions, &PreviewElementActions::columnChosen, columns_,
            [this](const QString& name, const QString& xpath) {
                columns_->appendUnique({{name.toStdString(), xpath.toStdString()}});
            });
    // The query is passed as a function, so the suggester works on the sources and expression as
    // they are when it asks. RowCountLine below gets it the same way.
    auto* suggester = new ColumnSuggester(
        this, ui_->btnAddCol, [this] { return currentQuery(); }, ui_->rbClipboard,
        [this] {
            return QStringList{ui_->lvColumns->headerItem()->text(0), ui_->lvColumns->headerItem()->text(1)};
        });
    connect(suggester, &ColumnSuggester::columnsChosen, columns_, &ColumnListPage::appendUnique);
    // The row of column buttons is full at the window's least width: the hint gives way by wrapping.
    ui_->lblAddColumn->setWordWrap(true);
    auto* rowCount = new RowCountLine(
        this, ui_->memXPath, [this] { return currentQuery(); }, ui_->rbClipboard);
    // The row count depends on the sources as well as on the expression, so list changes, preview
    // requests and changed items, such as check marks, each restart it.
    connect(fileList_, &FileListPage::changed, rowCount, &RowCountLine::restart);
    connect(fileList_, &FileListPage::previewRequested, rowCount, &RowCountLine::restart);
    connect(ui_->lvFiles->model(), &QAbstractItemModel::dataChanged, rowCount, &RowCountLine::restart);
    connect(columns_, &ColumnListPage::changed, this, &MainWindow::updateControlStates);
    connect(fileList_, &FileListPage::changed, this, &MainWindow::updateControlStates);
    // Wrapped in runGuarded because an exception must not travel out of a slot into Qt's event
    // loop.
    connect(fileList_, &FileListPage::previewRequested, this,
            [this] { runGuarded([this] { preview_->showPreview(); }); });
}

// The window keeps plain pointers and does not delete these dialogs; the caller has to keep them
// alive for as long as the window can open them.
void MainWindow::setDialogs(ColumnDialog* column, ResultWindow* result, FavoritesWindow* favorites,
                            AboutDialog* about) {
    columns_->setColumnDialog(column);
    result_ = result;
    favorites_ = favorites;
    about_ = about;
}

const NameList& MainWindow::elementNames() const {
    return preview_->elementNames();
}
const NameList& MainWindow::attributeNames() const {
    return preview_->attributeNames();
}

void MainWindow::buildPopupMenus() {
    pupFiles_ = new QMenu(this);
    pupFiles_->setObjectName("pupFiles");
    pupFiles_->addActions({ui_->AAddFile, ui_->ADeleteFile});
    pupFiles_->addSeparator();
    pupFiles_->addActions({ui_->ACheckSelected, ui_->AUncheckSelected});
    pupColumns_ = new QMenu(this);
    pupColumns_->setObjectName("pupColumns");
    pupColumns_->addActions({ui_->AAddColumn, ui_->AEditColumn, ui_->ADeleteColumn});
    pupColumns_->addSeparator();
    pupColumns_->addActions({ui_->AMoveColumnDown, ui_->AMoveColumnUp});
    pupColumns_->addSeparator();
    pupColumns_->addAction(ui_->AShowResult);
    // A scroll area reports the point relative to its viewport. Mapping it from lvFiles itself
    // would put the menu too high by the height of the header.
    connect(ui_->lvFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pupFiles_->popup(ui_->lvFiles->viewport()->mapToGlobal(at)); });
    connect(ui_->lvColumns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pupColumns_->popup(ui_->lvColumns->viewport()->mapToGlobal(at)); });
}

void MainWindow::connectActions() {
    connect(ui_->AShowResult, &QAction::triggered, this, [this] { runGuarded([this] { showResult(); }); });
    // The keys users try for running a query; the window holds the action so that they work on every page.
    ui_->AShowResult->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
         QKeySequence(Qt::Key_F5)});
    addAction(ui_->AShowResult);
    connect(ui_->AAddToFavorites, &QAction::triggered, this, [this] { runGuarded([this] { addToFavorites(); }); });
    connect(ui_->AShowFavorites, &QAction::triggered, this, [this] { runGuarded([this] { showFavorites(); }); });
    connect(ui_->lblDemo, &ui::LinkLabel::clicked, this, &MainWindow::startDemo);
    // The picture's clicks are picked up in eventFilter, which opens the About box when the mouse
    // button is released.
    ui_->imgPellucor->installEventFilter(this);
    connect(ui_->ANext, &QAction::triggered, this, &MainWindow::nextPage);
    connect(ui_->APrior, &QAction::triggered, this, &MainWindow::priorPage);
    connect(ui_->AExit, &QAction::triggered, this, &MainWindow::exitProgram);
    // AExport has a caption and nothing to do.

    connect(ui_->PageControl, &QTabWidget::currentChanged, this, &MainWindow::enterPage);
}

void MainWindow::updateControlStates() {
    fileList_->updateControlStates();
    columns_->updateControlStates();
    // Without a column there is nothing to show, so the run action and its shortcuts are off. Any
    // code that changes the columns must lead here, through the changed signal or a direct call.
    ui_->AShowResult->setEnabled(!columns_->columns().empty());
}

Query MainWindow::currentQuery() const {
    Query query;
    // The editor separates lines with \n while the query gets \r\n: "a\nb" goes out as "a\r\nb",
    // four characters instead of three. The settings, favorites and recent queries store the
    // editor's own \n form.
    query.rowExpression = ui_->memXPath->toPlainText().replace("\n", "\r\n").toStdString();
    query.columns = columns_->columns();
    query.source = fileList_->sourceChoice();
    query.files = fileList_->sources();
    query.scratchFilePath = scratchFilePath_;
    return query;
}

// Runs after each page change, so neither the function list nor the completion list stays open on
// the page that follows.
void MainWindow::enterPage() {
    updateControlStates();
    ui_->tvFunctions->hide();
    ui_->lbCodeCompletion->hide();
}

void MainWindow::startDemo() {
    // The demo player lies beside the program; without it nothing happens and nothing is said.
    const QString folder = QString::fromStdString(programFolder_.string());
    const QString player = QDir(folder).filePath("Fennimar.exe");
    if (QFileInfo::exists(player))
        ui::ExternalLinks::startDetached(player, {"Demo.rzf", "-pos", "C"}, folder);
}

void MainWindow::routeWindowKeys() {
    // The window itself takes the keys while none of its widgets has the focus. A widget is watched
    // from the moment it first takes the focus, so one made later is watched too; installing again
    // keeps this filter the first to see the key.
    installEventFilter(this);
    // The signal covers the whole application. Dialogs are windows of their own, so the window()
    // test leaves their widgets, and their Insert and Delete keys, alone.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this)
            now->installEventFilter(this);
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // about_ is null until setDialogs has run; a click before that goes on to the base class like
    // any other event.
    if (watched == ui_->imgPellucor && event->type() == QEvent::MouseButtonRelease && about_ != nullptr) {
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
            // Inside the pages the key reaches PageControl by itself, so it is forwarded only from
            // elsewhere, including when nothing has the focus. The forwarded event may pass this
            // filter again, but watched is then PageControl and not the focused widget, so it is
            // not sent a second time.
            if (turnsPage && !ui_->PageControl->isAncestorOf(focus)) {
                QCoreApplication::sendEvent(ui_->PageControl, key);
                return true;
            }
            handleWindowKey(key->key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Insert on page 0 triggers AAddFile and on page 2 AAddColumn, and Delete works likewise. On page
// 1 both leave action null, so there the keys only reach the focused widget.
void MainWindow::handleWindowKey(int key) {
    QAction* action = nullptr;
    const int page = ui_->PageControl->currentIndex();
    if (key == Qt::Key_Insert)
        action = page == kPageFiles ? ui_->AAddFile : page == kPageColumns ? ui_->AAddColumn : nullptr;
    else if (key == Qt::Key_Delete)
        action = page == kPageFiles ? ui_->ADeleteFile : page == kPageColumns ? ui_->ADeleteColumn : nullptr;
    if (action != nullptr)
        action->trigger(); // does nothing while the action is disabled
}

void MainWindow::showResult() {
    if (result_ == nullptr)
        return;
    // One snapshot serves both the run and the remembered columns, so the fragment describes the
    // columns that were actually evaluated.
    const Query query = currentQuery();
    std::optional<FinishedRun> run;
    {
        // The block ends the wait cursor before an error box or the result window opens; run is
        // declared outside it to outlive the cursor.
        ui::WaitCursor wait;
        run = RunWithProgress(this, query,
                              {ui_->lblRunningTheQuery->text(), ui_->lblSourcesDone->text(), ui_->lblRowsSoFar->text(),
                               ui_->lblCancelRun->text(), ui_->lblReading->text(), ui_->lblEvaluatingRows->text()});
    }
    if (!run)
        return; // cancelled: the previous result stays as it was
    // A failed run leaves early, so it neither enters the recent queries nor replaces the table of
    // the previous result.
    if (run->report.error) {
        ui::MessageBoxes::showError(this, QString::fromStdString(run->report.error->describeWithRole()));
        return;
    }
    // Takes the editor's text and not query.rowExpression, whose line ends were changed, so that
    // putQueryBack restores what was typed.
    recentQueries_->remember(ui_->memXPath->toPlainText().toStdString(), BuildColumnsFragment(query.columns));
    // The table is moved out of run and must not be read from it afterwards; the report is still
    // intact.
    result_->adopt(std::move(run->table), run->report);
    result_->exec();
}

void MainWindow::addToFavorites() {
    if (favorites_ == nullptr)
        return;
    const std::optional<QString> name =
        ui::Dialogs::inputText(this, ui_->btnFavorites->text(), ui_->lblQueryName->text());
    // Having no name and having an empty one are treated alike: nothing is added and nothing is
    // said.
    if (!name || name->isEmpty())
        return;
    favorites_->addFavorite(name->toStdString(), ui_->memXPath->toPlainText().toStdString(),
                            BuildColumnsFragment(currentQuery().columns));
}

void MainWindow::showFavorites() {
    if (favorites_ == nullptr || favorites_->exec() != QDialog::Accepted)
        return;
    std::string xPath;
    std::string fragment;
    // The call fills both strings and tells whether there was a selection. Without one, the
    // expression and the columns stay as they are.
    if (favorites_->selectedFavorite(xPath, fragment))
        putQueryBack(xPath, fragment);
}

// Replaces the expression and the whole column list, with no merging. The fragment is the text
// BuildColumnsFragment made when the query was stored, read back here into columns.
void MainWindow::putQueryBack(const std::string& xPath, const std::string& fragment) {
    ui_->memXPath->setPlainText(QString::fromStdString(xPath));
    columns_->setColumns(ReadColumnsFragment(fragment));
    updateControlStates();
}

// Stops at the last page instead of wrapping: with three pages, index 2 fails the test 3 < 3. A
// real change also runs enterPage through currentChanged.
void MainWindow::nextPage() {
    const int page = ui_->PageControl->currentIndex();
    if (page + 1 < ui_->PageControl->count())
        ui_->PageControl->setCurrentIndex(page + 1);
}

void MainWindow::priorPage() {
    const int page = ui_->PageControl->currentIndex();
    if (page > 0)
        ui_->PageControl->setCurrentIndex(page - 1);
}

void MainWindow::exitProgram() {
    // Going through close() makes closeEvent run, which writes the settings and the favorites;
    // quitting the application directly could skip that.
    close();
}

// Catches std::exception and the types derived from it and shows their text as UTF-8. The action
// is abandoned at the point of the throw, and what it had changed by then stays changed.
void MainWindow::runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        ui::MessageBoxes::showError(this, QString::fromUtf8(error.what()));
    }
}

} // namespace quintarel
