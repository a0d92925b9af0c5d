#pragma once
#include "archive/ArchiveOperation.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;

namespace vesk {

// A small window over the main window that tells where a backup or a restore
// has got to: the game or archive, "n / m", the file being worked on and a
// bar for the whole game or archive.
class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* owner);

    void showProgress(const ArchiveProgress& progress);

private:
    void centreOnOwner();

    QLabel* name_;
    QLabel* step_;
    QLabel* member_;
    QProgressBar* bar_;
    std::string shownMember_;
};

// While it lives, the operation's progress goes to a ProgressWindow, made on
// the first report and closed at the end. A command with -n reports nothing,
// so it opens no window.
class ProgressDisplay {
public:
    explicit ProgressDisplay(QWidget* owner);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // The callback to hand the operation; valid while this display lives.
    ProgressCallback callback();

private:
    QWidget* owner_;
    std::unique_ptr<ProgressWindow> window_;
};

}  // namespace vesk
