/*
 * Asks the user for a folder through a handler that can be replaced and defaults to Qt's folder
 * dialog; pickFolder calls whichever handler setFolderPickerHandler last installed.
 * newFolderDialog builds the dialog, and chosenFolder turns its answer into a path.
 */
#include "platform/FolderPicker.h"

#include "platform/Path.h"

#include <QFile>
#include <QFileDialog>

namespace vesk {

namespace {

FolderPickerHandler& currentHandler()
{
    static FolderPickerHandler handler = showQtFolderPicker;
    return handler;
}

}  // namespace

std::string pickFolder(QWidget* owner, const std::string& title, const std::string& start)
{
    return currentHandler()(owner, title, start);
}

FolderPickerHandler setFolderPickerHandler(FolderPickerHandler handler)
{
    std::swap(currentHandler(), handler);
    return handler;
}

std::unique_ptr<QFileDialog> newFolderDialog(QWidget* owner, const std::string& title, const std::string& start)
{
    // The start path is decoded with Qt's file-name encoding, and chosenFolder encodes the answer
    // back with the same encoding.
    auto dialog = std::make_unique<QFileDialog>(owner, QString::fromUtf8(title), QFile::decodeName(start.c_str()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    return dialog;
}

std::string chosenFolder(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    std::string folder = QFile::encodeName(chosen.front()).toStdString();
    // Trailing separators are trimmed but a lone separator stays, so "/a/" becomes "/a" and "/"
    // stays the root.
    while (folder.size() > 1 && folder.back() == PathSeparatorChar)
        folder.pop_back();
    return folder;
}

std::string showQtFolderPicker(QWidget* owner, const std::string& title, const std::string& start)
{
    const std::unique_ptr<QFileDialog> dialog = newFolderDialog(owner, title, start);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return chosenFolder(*dialog);
}

}  // namespace vesk
