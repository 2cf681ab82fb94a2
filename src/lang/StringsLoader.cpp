#include "lang/StringsLoader.h"

#include "lang/LanguageCodePage.h"
#include "lang/StringsFile.h"
#include "ui/ActionBinding.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace quintarel {
namespace {

// The tab widget and index of a page, when the widget is one of its pages.
std::pair<QTabWidget*, int> TabOf(QWidget* widget) {
    auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return {tabs, tabs != nullptr ? tabs->indexOf(widget) : -1};
}

// Hints are kept as status tips, which are not shown as tool tips (only a tab page's hint is).
void ApplyComponent(QObject* component, const IniSection& section) {
    QString value;
    auto text = [&](const char* suffix) { return ComponentText(component, section, suffix, value); };
    if (auto* label = qobject_cast<QLabel*>(component)) {
        if (text("Caption"))
            label->setText(value);
        if (text("Hint"))
            label->setStatusTip(value);
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        if (text("Caption"))
            action->setText(value);
        if (text("Hint"))
            action->setStatusTip(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        if (text("Caption"))
            button->setText(value);
        if (text("Hint"))
            button->setStatusTip(value);
    } else if (auto* list = qobject_cast<QTreeWidget*>(component)) {
        for (int column = 0; column < list->columnCount(); ++column)
            if (text(("Column" + std::to_string(column + 1)).c_str()))
                list->headerItem()->setText(column, value);
    } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
        if (text("Caption"))
            group->setTitle(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(component)) {
        // What an edit shows of its own is the hint in it while it is empty.
        if (text("Caption"))
            edit->setPlaceholderText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
        for (int item = 0; item < combo->count(); ++item)
            if (text(("Item" + std::to_string(item + 1)).c_str()))
                combo->setItemText(item, value);
    } else if (auto* page = qobject_cast<QWidget*>(component)) {
        if (auto [tabs, index] = TabOf(page); tabs != nullptr && index >= 0) {
            if (text("Caption"))
                tabs->setTabText(index, value);
            if (text("Hint"))
                tabs->setTabToolTip(index, value);
        }
    }
}

// Applies the section to the named objects below `owner`, depth first. Another window found there
// (a dialog Qt parents to this one) is not one of its components and keeps its own texts; a pop-up
// menu is part of the window it pops up from.
void ApplyToComponents(const QObject* owner, const IniSection& section) {
    for (QObject* component : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(component);
        if (widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr)
            continue;
        if (!component->objectName().isEmpty())
            ApplyComponent(component, section);
        ApplyToComponents(component, section);
    }
}

} // namespace

bool ComponentText(const QObject* component, const IniSection& section, std::string_view suffix, QString& value) {
    value.clear();
    if (qobject_cast<const QAbstractButton*>(component) != nullptr && ui::IsBoundToAction(component))
        return false;
    const std::string key = component->objectName().toStdString() + "__" + std::string(suffix);
    value = QString::fromStdString(ExpandDoubleTabs(section.valueOf(key)));
    return !value.isEmpty();
}

void ApplyStringsFile(const std::vector<NamedWindow>& windows, const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    if (const Status applied = ApplyStrings(windows, path); !applied && !windows.empty())
        ui::MessageBoxes::showWarning(
            windows.front().window,
            QObject::tr("\"%1\" could not be read: %2. The windows keep their own texts.")
                .arg(QString::fromStdString(path.string()), QString::fromStdString(applied.error().message)));
}

Status ApplyStrings(const std::vector<NamedWindow>& windows, const std::filesystem::path& path) {
    const Expected<IniFile> file = ReadStringsFile(path, WindowsCodePageOf(UserLanguageLocale()));
    if (!file)
        return file.error();
    for (const NamedWindow& entry : windows) {
        if (entry.window == nullptr)
            continue;
        const IniSection section = file->section(entry.name);
        if (section.empty())
            continue;
        if (const std::string title = section.valueOf("__Caption"); !title.empty())
            entry.window->setWindowTitle(QString::fromStdString(title));
        ApplyToComponents(entry.window, section);
    }
    return {};
}

} // namespace quintarel
