#include "app/ProgressWindow.h"

#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/WindowFont.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The bar counts in thousandths, which an int holds for any size.
constexpr int BarSteps = 1000;

// Wide enough for a save file's path in most folders; longer ones lose their
// middle.
constexpr int MemberWidth = 360;

int barValue(std::uint64_t done, std::uint64_t total)
{
    if (done >= total)
        return BarSteps;
    return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * BarSteps);
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(toDisplay(application().title()));
    setFont(windowFont());
    // The main window takes no input and cannot be closed while the archiver runs.
    setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(this);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("name"));
    step_ = new QLabel;
    step_->setObjectName(QStringLiteral("step"));
    member_ = new QLabel;
    member_->setObjectName(QStringLiteral("member"));
    member_->setFixedWidth(MemberWidth);
    bar_ = new QProgressBar;
    bar_->setRange(0, BarSteps);
    bar_->setTextVisible(false);
    column->addWidget(name_);
    column->addWidget(step_);
    column->addWidget(member_);
    column->addWidget(bar_);
    // Sized once; a window that only reports needs no size limits.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    resize(sizeHint());
}

void ProgressWindow::showProgress(const ArchiveProgress& progress)
{
    name_->setText(toDisplay(progress.name));
    step_->setText(QStringLiteral("%1 / %2").arg(progress.number).arg(progress.count));
    if (progress.member != shownMember_) {
        shownMember_ = progress.member;
        const QString member = toDisplay(progress.member);
        member_->setText(member_->fontMetrics().elidedText(member, Qt::ElideMiddle, MemberWidth));
        member_->setToolTip(member);
    }
    // Without a measure of the whole, the bar only shows that work goes on.
    if (progress.total == 0) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, BarSteps);
        bar_->setValue(barValue(progress.done, progress.total));
    }
    if (!isVisible()) {
        centreOnOwner();
        show();
        // Now the frame is known: centre the window with its frame.
        centreOnOwner();
    }
    // The archiver runs on this thread: let the window paint, but take no
    // input that could start another command in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::centreOnOwner()
{
    const QWidget* owner = parentWidget();
    if (!owner || !owner->isVisible())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
}

ProgressDisplay::ProgressDisplay(QWidget* owner) : owner_(owner) { }

ProgressDisplay::~ProgressDisplay() = default;

ProgressCallback ProgressDisplay::callback()
{
    return [this](const ArchiveProgress& progress) {
        if (!window_)
            window_ = std::make_unique<ProgressWindow>(owner_);
        window_->showProgress(progress);
    };
}

}  // namespace vesk
