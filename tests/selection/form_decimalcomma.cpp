// On a desktop whose numbers use a decimal comma (German, Russian) the
// windows show exactly what they show under the C locale: the rating form
// (SI and Imperial), its performance table, the selection and the property
// tool. Each locale's round opens a program directory of its own, so the
// property tables are read afresh under that locale, as by a program started
// on such a desktop.
#include "fixtures/decimalcomma.h"
#include "rating/performanceform_fixture.h"
#include "selection/selectionform.h"
#include "shell/transfer.h"
#include "support_selection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every text a window shows: labels, entries, lists and the cells of its
// grids, each behind the path of object names that leads to it.
QStringList shownTexts(QWidget* window)
{
    QStringList out;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QString path = w->objectName();
        for (QObject* p = w->parent(); p && p != window; p = p->parent())
            path.prepend(p->objectName() + QLatin1Char('/'));
        if (auto* l = qobject_cast<QLabel*>(w))
            out << path + QStringLiteral(" = ") + l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            out << path + QStringLiteral(" = ") + e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            out << path + QStringLiteral(" = ") + c->currentText();
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int row = 0; row < m->rowCount(); ++row)
                for (int col = 0; col < m->columnCount(); ++col)
                    out << path + QStringLiteral("[%1,%2] = ").arg(row).arg(col) +
                               m->data(m->index(row, col), Qt::DisplayRole).toString();
        }
    }
    out.sort();
    return out;
}

void click(QWidget* window, const char* button)
{
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!b)
        qFatal("no button %s", button);
    b->click();
    perftest::Form::settle();
}

// What the windows show on a program directory of their own, in the C
// library's locale of the moment; the messages said on the way come first.
QStringList windowsShow()
{
    QStringList out;
    QTemporaryDir dir;
    QString error;
    if (!dir.isValid() || !makeDemoProgramDir(dir.path(), &error))
        return {QStringLiteral("no program directory: ") + error};
    if (!perftest::openDemoData(dir.path() + QLatin1Char('/')))
        return {QStringLiteral("no tables")};
    resetSelectionState();
    AppState& app = appState();
    app.MessageLangID = 1033;
    MessageCapture messages;

    // The rating form: a fixed-speed screw with its performance table, an
    // inverter screw in Imperial units, a guide-vane centrifugal.
    for (const auto& [serialNo, unitSystem] : {std::pair{4, 0}, std::pair{41, 1}, std::pair{341, 0}}) {
        if (!perftest::selectSeries(serialNo))
            return {QStringLiteral("no series %1").arg(serialNo)};
        app.UnitSystem = unitSystem;
        app.FirstRefrigerantChange = true;
        std::unique_ptr<TfrmPerformance> f(new TfrmPerformance);
        f->show();
        perftest::Form::settle();
        click(f.get(), "bnCalculate");
        out << QStringLiteral("rating form, series %1:").arg(serialNo) << shownTexts(f.get());
        if (serialNo == 4) {
            click(f.get(), "bnTable");
            QPointer<TfrmTable> t = frmTable();
            if (!t)
                return {QStringLiteral("no table window")};
            click(t, "bnCalculate");
            out << QStringLiteral("table window:") << shownTexts(t);
            delete t.data();
        }
    }

    // The selection of the fixed-speed screw at its default entries.
    app.UnitSystem = 0;
    if (!perftest::selectSeries(4))
        return {QStringLiteral("no series 4")};
    {
        std::unique_ptr<TfrmSelection> s(new TfrmSelection);
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        s->show();
        s->FormActivate();
        perftest::Form::settle();
        s->bnCalculateClick();
        perftest::Form::settle();
        out << QStringLiteral("selection:") << shownTexts(s.get());
    }

    // The property tool: a saturation by pressure, one by temperature and a
    // superheated state.
    {
        std::unique_ptr<TfrmTransfer> p(new TfrmTransfer);
        p->show();
        perftest::Form::settle();
        for (const auto& [pressure, temperature] :
             {std::pair{"10", ""}, std::pair{"", "-12.5"}, std::pair{"4", "35"}}) {
            p->findChild<QLineEdit*>(QStringLiteral("edtPressure"))->setText(QLatin1String(pressure));
            p->findChild<QLineEdit*>(QStringLiteral("edtTemperature"))->setText(QLatin1String(temperature));
            click(p.get(), "bnInquiry");
            out << QStringLiteral("property tool, %1 bar(a), %2 deg C:")
                       .arg(QLatin1String(pressure), QLatin1String(temperature))
                << shownTexts(p.get());
        }
    }
    out.prepend(QStringLiteral("messages: ") + messages.texts().join(QStringLiteral(" | ")));
    DMAllData().CloseAll();
    return out;
}

}  // namespace

class DecimalCommaWindows : public QObject {
    Q_OBJECT

private slots:
    void theWindowsShowTheFiguresOfTheCLocale()
    {
        const QString home = QDir::currentPath();
        const QStringList plain = windowsShow();
        // (the selection's note on a blend with glide)
        QCOMPARE(plain.value(0), QStringLiteral("messages: Calculation Based on Dew Point!"));
        // Figures were shown: the capacity of the first rating, say.
        QVERIFY(plain.size() > 500);
        for (const char* name : kDecimalCommaLocales) {
            const DecimalCommaLocale locale(name);
            QVERIFY2(locale.active(), qPrintable(locale.why()));
            const QStringList shown = windowsShow();
            for (qsizetype i = 0; i < std::max(plain.size(), shown.size()); ++i)
                QVERIFY2(shown.value(i) == plain.value(i),
                         qPrintable(QStringLiteral("%1: \"%2\", under the C locale \"%3\"")
                                        .arg(QLatin1String(name), shown.value(i), plain.value(i))));
        }
        QDir::setCurrent(home);
    }
};

QTEST_MAIN(DecimalCommaWindows)
#include "form_decimalcomma.moc"
