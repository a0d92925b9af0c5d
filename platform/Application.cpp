/*
 * Keeps the one application object and sends its message boxes through a handler that can be
 * replaced, so showError reaches whichever handler is installed; setUpJapaneseToolkit sets the
 * default locale, installs Qt's Japanese translation when it loads, and gives the whole
 * application the window font.
 */
#include "platform/Application.h"

#include "platform/WindowFont.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vesk {

int Application::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    return handler_(text, caption, flags);
}

void Application::showError(const std::exception& error)
{
    MessageBox(std::string(error.what()) + ".", title_, MbIconStop);
}

MessageBoxHandler Application::setMessageBoxHandler(MessageBoxHandler handler)
{
    // The swap leaves the former handler in the argument, which is returned so that a caller can
    // put it back.
    std::swap(handler_, handler);
    return handler;
}

void setUpJapaneseToolkit()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(qApp);
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QApplication::setFont(windowFont());
}

Application& application()
{
    static Application instance;
    return instance;
}

}  // namespace vesk
