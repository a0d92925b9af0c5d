#pragma once
#include <QListWidget>

#include <string>

namespace vesk {

// A list line holds its text as bytes, exactly, and shows it decoded for the
// screen; commands read the bytes back, never the shown text.
void appendLine(QListWidget& list, const std::string& bytes);
std::string lineText(const QListWidget& list, int row);

// The list's current-item index: the line that holds the caret, or -1 when
// the list has no lines. A list with lines always has a caret line, on the
// first line when nothing has been made current (after a rebuild, say),
// whether or not any line is selected.
int itemIndex(const QListWidget& list);

}  // namespace vesk
