/*
 * Walks a window's object tree to gather readers for the texts it shows, and to write a strings
 * file section whose values name their own keys. Both jobs go through ForEachComponent(), so they
 * agree on which objects belong to the window. Collector keeps closures instead of strings, so a
 * caller can gather before a change and read after it. NamedKeys() gets the keys back by matching
 * the marks that KeyNamingSection() put around them.
 */
#include "lang/ShownTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

namespace quintarel::test {
namespace {

// Every object below `owner`, depth first, without crossing into another window but a menu.
void ForEachComponent(const QObject* owner, const std::function<void(QObject*)>& visit) {
    for (QObject* child : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A menu counts as a window in Qt, hence the exception. Skipping any other window skips
        // everything below it too.
        if (widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr)
            continue;
        visit(child);
        ForEachComponent(child, visit);
    }
}

QString NameOf(const QObject* component) {
    if (!component->objectName().isEmpty())
        return component->objectName();
    // The recursion ends at the nearest named ancestor or at an object without a parent: an
    // unnamed QLabel in pnlTop.
    const QObject* parent = component->parent();
    return QString("an unnamed %1 in %2")
        .arg(component->metaObject()->className(), parent != nullptr ? NameOf(parent) : QString("nothing"));
}

bool IsText(const QString& text) {
    // The star lets the empty string match as well, so "" and "12" are no texts, while "1.0" is
    // one.
    static const QRegularExpression number("^[0-9]*$");
    return !number.match(text).hasMatch();
}

class Collector {
public:
    std::vector<ShownText> texts;

    // Reads once to decide whether to keep the text: one that is empty now stays out of the list
    // even if it is filled later. The reader holds a bare pointer, so it must not be called once
    // the component is gone.
    void add(const QObject* component, const QString& where, std::function<QString()> read) {
        if (IsText(read()))
            texts.push_back({NameOf(component) + " " + where, std::move(read)});
    }

    void visit(QObject* component) {
        // None of the Qt classes tested here derives from another, so the order of the branches
        // does not matter.
        if (auto* action = qobject_cast<QAction*>(component)) {
            if (action->isSeparator())
                return;
            add(action, "text", [action] { return action->text(); });
            add(action, "hint", [action] { return action->statusTip(); });
        } else if (auto* label = qobject_cast<QLabel*>(component)) {
            add(label, "text", [label] { return label->text(); });
            add(label, "hint", [label] { return label->statusTip(); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
            if (qobject_cast<QDialogButtonBox*>(button->parent()) == nullptr)
                add(button, "text", [button] { return button->text(); });
        } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
            add(group, "title", [group] { return group->title(); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(component)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                // Places count from 1 and Qt from 0: "tab 1" reads tabText(0).
                add(tabs, QString("tab %1").arg(tab + 1), [tabs, tab] { return tabs->tabText(tab); });
                add(tabs, QString("tab %1 hint").arg(tab + 1), [tabs, tab] { return tabs->tabToolTip(tab); });
            }
        } else if (auto* list = qobject_cast<QTreeWidget*>(component)) {
            // A hidden header still has headings, but nobody sees them.
            if (list->isHeaderHidden())
                return;
            for (int column = 0; column < list->columnCount(); ++column)
                add(list, QString("heading %1").arg(column + 1),
                    [list, column] { return list->headerItem()->text(column); });
        } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
            for (int item = 0; item < combo->count(); ++item)
                add(combo, QString("item %1").arg(item + 1), [combo, item] { return combo->itemText(item); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(component)) {
            add(edit, "placeholder", [edit] { return edit->placeholderText(); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(component)) {
            add(memo, "placeholder", [memo] { return memo->placeholderText(); });
        } else if (auto* menu = qobject_cast<QMenu*>(component)) {
            add(menu, "title", [menu] { return menu->title(); });
        }
    }
};

} // namespace

std::vector<ShownText> ShownTexts(QWidget* window) {
    Collector collector;
    // The walk starts at the children, so the window's own title is added here.
    collector.add(window, "title", [window] { return window->windowTitle(); });
    ForEachComponent(window, [&](QObject* component) { collector.visit(component); });
    // A member of a local is not moved on return by itself; without std::move the vector would be
    // copied.
    return std::move(collector.texts);
}

QString KeyNamingSection(const char* section, QWidget* window) {
    constexpr int kMostColumnsOrItems = 9;
    QStringList suffixes{"Caption", "Hint"};
    // Makes 20 suffixes with the two above: Column1 and Item1 up to Column9 and Item9.
    for (int n = 1; n <= kMostColumnsOrItems; ++n)
        suffixes << QString("Column%1").arg(n) << QString("Item%1").arg(n);
    QString text = QString("[%1]\n__Caption=«__Caption»\n").arg(section);
    ForEachComponent(window, [&](QObject* component) {
        // Without a name there is no key, so such a component keeps its text.
        if (component->objectName().isEmpty())
            return;
        for (const QString& suffix : suffixes) {
            const QString key = component->objectName() + "__" + suffix;
            // Joined without arg(), so %1 and %2 reach the file as written:
            // btnOK__Caption=«btnOK__Caption» %1 %2.
            text += key + "=«" + key + "» %1 %2\n";
        }
    });
    return text;
}

QStringList NamedKeys(const QString& text) {
    // Stops at the first closing mark, so a text that holds two marked keys gives two entries.
    static const QRegularExpression named("«([^»]*)»");
    QStringList keys;
    for (const QRegularExpressionMatch& match : named.globalMatch(text))
        keys << match.captured(1);
    return keys;
}

} // namespace quintarel::test
