#pragma once
// What a window shows, for the tests of the translated windows:
//   - visibleCaptions(): every caption the user sees (window title, label,
//     button and check-box texts, group-box titles, tab titles, chart
//     titles, the items of the lists whose items are captions);
//   - untranslated(): captions of a window under a language that are still
//     the English ones and carry words (units, symbols and designations
//     such as "kW", "COP", "IGV1" or "R134a" read the same in every
//     language);
//   - layoutFaults(): visible labels whose text does not fit their width
//     and visible controls that overlap a sibling.
#include "engine/base/appstate.h"

#include <QAbstractButton>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace captiontest {

// Caption of each visible named component of `window` ("" key: the window
// title; "name#i" an item of a list in `captionLists`).
inline QMap<QString, QString> visibleCaptions(QWidget* window, const QStringList& captionLists = {})
{
    QMap<QString, QString> out;
    out.insert(QString(), window->windowTitle());
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->pixmap().isNull() && !l->text().trimmed().isEmpty())
                out.insert(name, l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!qobject_cast<QToolButton*>(w) && !b->text().trimmed().isEmpty())
                out.insert(name, b->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                out.insert(name, g->title());
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                out.insert(name + QLatin1Char('#') + QString::number(i), t->tabText(i));
        } else if (auto* v = qobject_cast<QChartView*>(w)) {
            if (v->chart() && !v->chart()->title().isEmpty())
                out.insert(name + QStringLiteral(".Title"), v->chart()->title());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (captionLists.contains(name))
                for (int i = 0; i < c->count(); ++i)
                    out.insert(name + QLatin1Char('#') + QString::number(i), c->itemText(i));
        }
    }
    return out;
}

// True when the text reads the same in every language: numbers, units,
// symbols, designations.
inline bool languageNeutral(QString text)
{
    // Units, symbols, series codes, designations, the maker's name and
    // addresses.
    static const QRegularExpression neutral(QStringLiteral(
        R"((?:\b(?:Deg|deg|kBTU|BTU|Btu|kWh|Wh|kW|kJ|kcal|Joule|rpm|Hz|psia|GPM|bar|mbar|kg|mg|lb|ft|cm|mm|km|dm|m3|ml|kl|gal|pint|ounce|ton|yard|mile|in|ha|atm|Pa|kPa|mmHg|cmHg|inHg|mmH|cmH|inH|Tor|min|COP|EER|Vi|IGV\d?|ECO|SST|SCT|VFD|DT|LP|HP|Te|Tc|TE|TC|MDW|AVI|RPT|EN|ARI|JZII|Auto|Corvane|CorVane|Excel|PDF|CSV|NF|NFF|WQ|VD\d[\w-]*|MW|JZ|KJ|KJM|WY|ZF|GQ|GQII|DZ|GW|YD|R\d+\w*|[A-Z]+[-\d][\w-]*|OK|Ok|[A-Za-z])\b)|\S+@\S+|www\.\S+)"));
    text.replace(neutral, QString());
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return !word.match(text).hasMatch();
}

// Captions of `translated` that are still those of `english` and carry words.
inline QStringList untranslated(const QMap<QString, QString>& english, const QMap<QString, QString>& translated)
{
    QStringList out;
    static const QRegularExpression resultValue(QStringLiteral(R"(^Edit_\d+$)"));
    for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
        // The result values are figures and states of the rating, not captions.
        if (resultValue.match(it.key()).hasMatch())
            continue;
        const auto en = english.constFind(it.key());
        if (en == english.cend() || en.value() != it.value() || languageNeutral(it.value()))
            continue;
        out << (it.key().isEmpty() ? QStringLiteral("(title)") : it.key()) + QStringLiteral(" \"") + it.value() +
                   QLatin1Char('"');
    }
    return out;
}

// Visible labels whose text does not fit, and visible controls that
// overlap a visible sibling (`allowed` lists pairs "a|b" that may).
inline QStringList layoutFaults(QWidget* window, const QSet<QString>& allowed = {})
{
    QStringList out;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull() && !l->text().isEmpty()) {
            const QRect room = l->contentsRect();
            const QFontMetrics fm(l->font());
            if (l->wordWrap()) {
                const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, l->text());
                if (need.height() > room.height() + 1)
                    out << QStringLiteral("%1 \"%2\" needs %3 px of height, has %4")
                               .arg(name, l->text())
                               .arg(need.height())
                               .arg(room.height());
            } else {
                const int need = fm.horizontalAdvance(l->text());
                if (need > room.width())
                    out << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                               .arg(name, l->text())
                               .arg(need)
                               .arg(room.width());
            }
        }
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
            // Every entry of a drop-down list reads in full once chosen.
            const QFontMetrics fm(c->font());
            for (int i = 0; i < c->count(); ++i) {
                const int need = fm.horizontalAdvance(c->itemText(i)) + 24;
                if (need > c->width())
                    out << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                               .arg(name, c->itemText(i))
                               .arg(need)
                               .arg(c->width());
            }
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty() && !qobject_cast<QToolButton*>(w)) {
            const QFontMetrics fm(b->font());
            const int extra = qobject_cast<QCheckBox*>(w) ? 20 : 6;
            const int need = fm.horizontalAdvance(b->text()) + extra;
            if (need > b->width())
                out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(name, b->text()).arg(need).arg(b->width());
        }
    }
    // Overlaps between visible siblings.
    QList<QWidget*> parents{window};
    for (QWidget* w : all)
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            parents << w;
    for (QWidget* p : parents) {
        QList<QWidget*> kids;
        for (QObject* o : p->children()) {
            auto* k = qobject_cast<QWidget*>(o);
            if (k && !k->isWindow() && !k->objectName().isEmpty() &&
                !k->objectName().startsWith(QLatin1String("qt_")) && k->isVisibleTo(window))
                kids << k;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect a = kids[i]->geometry(), b = kids[j]->geometry();
                if (!a.intersects(b))
                    continue;
                const QString na = kids[i]->objectName(), nb = kids[j]->objectName();
                if (allowed.contains(na + QLatin1Char('|') + nb) || allowed.contains(nb + QLatin1Char('|') + na))
                    continue;
                out << QStringLiteral("%1 overlaps %2").arg(na, nb);
            }
    }
    return out;
}

// Every caption the translation sets on `window` as it stands now (the
// design texts before any translation): key (form + "." + component +
// property suffix) -> text. Only texts with words are listed.
inline QMap<QString, QString> captionKeys(QWidget* window)
{
    QMap<QString, QString> out;
    const QString form = window->objectName();
    auto add = [&](const QString& key, const QString& text) {
        if (!text.trimmed().isEmpty() && !languageNeutral(text))
            out.insert(key, text);
    };
    // A title that carries the program's version: the form translates its
    // design caption and appends the version.
    QString title = window->windowTitle();
    const QString version = QLatin1Char('(') + appState().Version + QLatin1Char(')');
    if (!appState().Version.isEmpty() && title.endsWith(version))
        title.chop(version.size());
    add(form + QStringLiteral(".Caption"), title);
    const QList<QObject*> all = window->findChildren<QObject*>();
    for (QObject* c : all) {
        const QString name = c->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString key = form + QLatin1Char('.') + name + QStringLiteral(".Caption");
        if (auto* v = qobject_cast<QChartView*>(c); v && v->chart())
            add(form + QLatin1Char('.') + name + QStringLiteral(".Title.Text.Text"), v->chart()->title());
        if (auto* l = qobject_cast<QLabel*>(c); l && l->pixmap().isNull())
            add(key, l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(c);
                 b && (qobject_cast<QCheckBox*>(c) || qobject_cast<QPushButton*>(c)))
            add(key, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            add(key, g->title());
        else if (auto* a = qobject_cast<QAction*>(c))
            add(key, a->text());
        else if (auto* m = qobject_cast<QMenu*>(c))
            add(key, m->title());
        else if (const QVariant own = c->property("caption"); own.isValid() && own.canConvert<QString>())
            add(key, own.toString());
        if (auto* w = qobject_cast<QWidget*>(c)) {
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                    add(key, tabs->tabText(tabs->indexOf(w)));
        }
    }
    return out;
}

// Keys of `keys` that the language file at `path` does not hold.
inline QStringList missingKeys(const QMap<QString, QString>& keys, const QString& path)
{
    QSet<QString> present;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (const int eq = line.indexOf(QLatin1Char('=')); eq > 0 && !line.startsWith(QLatin1Char(';')))
                present.insert(line.left(eq).trimmed());
    }
    QStringList out;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (!present.contains(it.key()))
            out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

}  // namespace captiontest
