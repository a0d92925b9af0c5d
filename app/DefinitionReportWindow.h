#pragma once
#include "catalogue/DefinitionReport.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace vesk {

// The definition report: every file of DataFile/ with what became of it, so
// that a user can see why a game is not listed. It stays open beside the
// main window; 再確認 examines the files again after the user has mended one.
class DefinitionReportWindow : public QDialog {
    Q_OBJECT

public:
    using Examine = std::function<std::vector<DefinitionReportLine>()>;

    // Examines the files at once; an error from `examine` goes on to the caller.
    DefinitionReportWindow(QWidget* owner, Examine examine);

    // Examines the files again and shows what it found.
    void refresh();

    QLabel* summary;
    QTreeWidget* files;  // columns: file, state, title, detail
    QCheckBox* onlyUnlisted;
    QPushButton* recheck;
    QPushButton* close;

private:
    void showOnlyUnlisted();

    Examine examine_;
};

}  // namespace vesk
