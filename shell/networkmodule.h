// Requests over the network go through a module of the program's own
// (shell/network), loaded the first time one is sent: Qt Network and the
// libraries it brings are not loaded at start.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The module's file name; the program ships it beside its own binary.
QString networkModuleFileName();

// Sends a GET to url through the module in dir, whose reply nobody reads;
// the module is loaded on the first call and kept. When it cannot be
// loaded, nothing is sent and the reason is returned.
std::optional<QString> sendGetThroughModule(const QString& dir, const QUrl& url);
