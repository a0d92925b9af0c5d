/*
 * Reports how the game list's reader judged each "*.txt" file of a definition folder, and words
 * that report as text. definitionReport enters the folder through InFolder for the whole scan and
 * reads each file with examineDefinition, sharing one placeholder expander. An accepted game whose
 * title the given check refuses becomes TitleRefused. definitionReportText counts the listed lines
 * first, then writes one line per file with definitionStateText's wording.
 */
#include "catalogue/DefinitionReport.h"

#include "platform/Error.h"
#include "platform/FileList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

namespace {

// While it lives, `folder` is the current directory; the one before comes
// back at the end.
class InFolder {
public:
    // The old directory is held open by descriptor so it can be returned to. If chdir fails, errno
    // is saved before close can change it, then the descriptor is closed and the I/O error raised.
    explicit InFolder(const std::string& folder) : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (chdir(folder.c_str()) != 0) {
            const int error = errno;
            close(previous_);
            throw Error(ioErrorText(error));
        }
    }
    ~InFolder()
    {
        if (previous_ >= 0) {
            // A destructor cannot report a failed return to the old directory, so the failure is
            // passed over.
            [[maybe_unused]] const int ignored = fchdir(previous_);
            close(previous_);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int previous_;
};

}  // namespace

std::vector<DefinitionReportLine> definitionReport(
    const std::string& definitionFolder, const TitleCheck& refuseTitle, PlaceholderExpander& placeholders)
{
    // From inside the folder, as the game list reads: each file by its bare
    // name, and a relative folder line below the definition folder.
    const InFolder inside(definitionFolder);
    std::vector<DefinitionReportLine> report;
    for (const std::string& name : plainFileNames(".", "*.txt")) {
        GameEntry entry;
        const DefinitionReading reading = examineDefinition(name, entry, placeholders);
        DefinitionReportLine line{name, reading.state, entry.Title, reading.detail};
        // Only a Listed entry has its title checked; a file already rejected keeps its own state
        // and detail.
        if (reading.state == DefinitionState::Listed)
            if (const std::optional<std::string> refusal = refuseTitle(entry.Title))
                line = {name, DefinitionState::TitleRefused, entry.Title, *refusal};
        report.push_back(std::move(line));
    }
    return report;
}

std::string definitionStateText(DefinitionState state)
{
    switch (state) {
        case DefinitionState::Listed: return "一覧に出ています";
        case DefinitionState::NotInstalled: return "インストールされていません（確認ファイルがありません）";
        case DefinitionState::NotADefinition: return "定義ファイルではありません";
        case DefinitionState::NoEntry: return "タイトル・フォルダ・確認ファイルがそろっていません";
        case DefinitionState::Placeholder: return "フォルダの置き換えができません";
        case DefinitionState::EndsEarly: return "終わりの印「#EOF」の前でファイルが終わっています";
        case DefinitionState::Unreadable: return "読めません";
        case DefinitionState::TitleRefused: return "タイトルが使えません";
    }
    return {};
}

std::string definitionReportText(const std::vector<DefinitionReportLine>& report)
{
    std::size_t listed = 0;
    for (const DefinitionReportLine& line : report)
        listed += line.state == DefinitionState::Listed ? 1 : 0;
    std::string text =
        "定義ファイル " + std::to_string(report.size()) + " 個、一覧に出るゲーム " + std::to_string(listed) + " 本\n";
    for (const DefinitionReportLine& line : report) {
        text += line.fileName + ": " + definitionStateText(line.state);
        // A listed line shows its title in parentheses and any other line shows its detail; an
        // empty one adds nothing after the state.
        const std::string& detail = line.state == DefinitionState::Listed ? line.title : line.detail;
        if (!detail.empty())
            text += "（" + detail + "）";
        text += '\n';
    }
    return text;
}

}  // namespace vesk
