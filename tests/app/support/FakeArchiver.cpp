#include "FakeArchiver.h"

namespace vesk::test {

FakeArchiver::FakeArchiver()
{
    installArchiver(this);
}

FakeArchiver::~FakeArchiver()
{
    installArchiver(nullptr);
}

std::uint16_t FakeArchiver::version()
{
    ++versionQueries;
    return versionNumber;
}

ArchiverOutcome FakeArchiver::run(const std::string& commandLine, const MemberProgress&)
{
    commandLines.push_back(commandLine);
    if (onRun)
        onRun(commandLine);
    return {result, log};
}

}  // namespace vesk::test
