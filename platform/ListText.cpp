/*
 * Each list line keeps its exact bytes under a user data role beside its decoded display text, so
 * lineText returns what appendLine stored; itemIndex picks the caret line.
 */
#include "platform/ListText.h"

#include "platform/CodePage.h"

namespace vesk {

namespace {
constexpr int BytesRole = Qt::UserRole;
}

void appendLine(QListWidget& list, const std::string& bytes)
{
    auto* item = new QListWidgetItem(toDisplay(bytes));
    item->setData(BytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    list.addItem(item);
}

std::string lineText(const QListWidget& list, int row)
{
    const QByteArray bytes = list.item(row)->data(BytesRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int itemIndex(const QListWidget& list)
{
    if (list.count() == 0)
        return -1;
    // currentRow is -1 when nothing is current, as after a rebuild; the first line stands in then.
    return list.currentRow() == -1 ? 0 : list.currentRow();
}

}  // namespace vesk
