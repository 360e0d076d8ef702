// The application style with deferred extension icons: a menu bar made
// under it reads no image file (so no image-format plug-in is loaded), and
// the icon, once drawn, is the base style's own, pixel for pixel.
#include "shell/deferredicons.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QStyleFactory>
#include <QtTest>

namespace {

bool imagePluginMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

}  // namespace

class FormDeferredIcons : public QObject {
    Q_OBJECT
private slots:
    void menuBarReadsNoImageAndIconsMatchTheBaseStyle()
    {
        QVERIFY(!imagePluginMapped());
        const QString name = QApplication::style()->name();
        installDeferredIconStyle();
        QVERIFY(dynamic_cast<DeferredIconStyle*>(QApplication::style()));
        {
            QMenuBar bar;
            bar.addMenu(QStringLiteral("Language"));
            bar.resize(400, 24);
            bar.grab();
        }
        QVERIFY(!imagePluginMapped());

        std::unique_ptr<QStyle> base(QStyleFactory::create(name));
        QVERIFY(base);
        for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                                 QStyle::SP_TitleBarCloseButton}) {
            const QIcon deferred = QApplication::style()->standardIcon(which);
            const QIcon own = base->standardIcon(which);
            QVERIFY(!deferred.isNull());
            QCOMPARE(deferred.availableSizes(), own.availableSizes());
            for (const int side : {8, 16, 32})
                QCOMPARE(deferred.pixmap(side, side).toImage(), own.pixmap(side, side).toImage());
        }
    }
};

QTEST_MAIN(FormDeferredIcons)
#include "form_deferredicons.moc"
