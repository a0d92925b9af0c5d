/*
 * Installs a Qt message handler that discards debug, information and warning messages and prints
 * only fatal ones, one per line, to standard error.
 */
#include "platform/ToolkitMessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace vesk {

namespace {

void keepOnlyFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void dropToolkitMessages()
{
    qInstallMessageHandler(keepOnlyFatal);
}

}  // namespace vesk
