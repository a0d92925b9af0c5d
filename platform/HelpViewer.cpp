/*
 * Shows the help file in one browser window, kept as a named direct child of the owner.
 * showHelpContents looks for that child and reuses its browser, or builds a new window. It then
 * loads the file or an error page, sets the caption, and brings the window to the front.
 */
#include "platform/HelpViewer.h"

#include "platform/WindowFont.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk {

namespace {

// The window's caption when the help file names none or cannot be read.
const char* const FallbackTitle = "ヘルプ";

QTextBrowser* newViewer(QWidget* owner)
{
    auto* window = new QWidget(owner, Qt::Window);
    window->setObjectName(QString::fromUtf8(HelpViewerName));
    // The window is deleted when closed, so the next call finds no child and builds a fresh
    // window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFont(windowFont());
    window->resize(640, 560);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser;
    browser->setOpenExternalLinks(true);
    column->addWidget(browser);
    return browser;
}

QString missingFileText(const QString& path)
{
    // The path is HTML-escaped before it goes into the markup.
    return QString::fromUtf8("<p>ヘルプファイル %1 を開けません。</p>").arg(path.toHtmlEscaped());
}

}  // namespace

void showHelpContents(const std::string& helpFile, QWidget* owner)
{
    // Without an owner no search is made, so every such call opens a new window.
    auto* window =
        owner ? owner->findChild<QWidget*>(QString::fromUtf8(HelpViewerName), Qt::FindDirectChildrenOnly) : nullptr;
    QTextBrowser* browser = window ? window->findChild<QTextBrowser*>() : newViewer(owner);
    window = browser->window();

    const QString path = QFile::decodeName(QByteArray::fromStdString(helpFile));
    const QFileInfo file(path);
    if (file.isFile() && file.isReadable()) {
        browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
        browser->verticalScrollBar()->setValue(0);
        const QString title = browser->documentTitle();
        window->setWindowTitle(title.isEmpty() ? QString::fromUtf8(FallbackTitle) : title);
    } else {
        browser->setHtml(missingFileText(path));
        window->setWindowTitle(QString::fromUtf8(FallbackTitle));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace vesk
