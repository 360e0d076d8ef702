#pragma once
// The application's style, with two of its standard icons read when first
// drawn rather than when asked for: the extension arrows of menu and tool
// bars. Every menu bar asks for one as it is made (for the button that
// appears only when its menus do not fit), and the first image file read in
// a process loads every image-format plug-in, which would otherwise fall on
// the main window's start-up. What is drawn is the style's own icon.
#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle {
public:
    // Wraps `base` (and owns it).
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts DeferredIconStyle over the style the application would use. Call once,
// after the application object and before the first widget.
void installDeferredIconStyle();
