/*
 * Installs a recording lambda as the folder picker handler and puts the replaced handler back on
 * destruction, so nested pickers must be destroyed in reverse order. Each call pops the oldest
 * queued answer, or returns empty when none is queued.
 */
#include "ScriptedFolderPicker.h"

namespace vesk::test {

ScriptedFolderPicker::ScriptedFolderPicker()
{
    previous_ = setFolderPickerHandler([this](QWidget* owner, const std::string& title, const std::string& start) {
        requests_.push_back({owner, title, start});
        if (answers_.empty())
            return std::string();
        std::string answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

ScriptedFolderPicker::~ScriptedFolderPicker()
{
    setFolderPickerHandler(previous_);
}

void ScriptedFolderPicker::answerNext(const std::string& folder)
{
    answers_.push_back(folder);
}

}  // namespace vesk::test
