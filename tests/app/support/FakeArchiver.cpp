/*
 * Supplies the test archiver and a forwarding wrapper. borrowed wraps an archiver the caller keeps
 * in one the window can own, and all three of its calls go straight to that archiver. FakeArchiver
 * counts version queries, records each command line, runs the optional hook and answers with the
 * scripted result, while member listings still come from the linked archiver.
 */
#include "FakeArchiver.h"

namespace vesk::test {

namespace {

class Borrowed : public Archiver {
public:
    explicit Borrowed(Archiver& archiver) : archiver_(archiver) { }
    std::uint16_t version() override { return archiver_.version(); }
    unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) override
    {
        return archiver_.run(commandLine, progress);
    }
    unlha::Listing members(const std::string& archivePath) override { return archiver_.members(archivePath); }

private:
    Archiver& archiver_;
};

}  // namespace

std::unique_ptr<Archiver> borrowed(Archiver& archiver)
{
    return std::make_unique<Borrowed>(archiver);
}

std::uint16_t FakeArchiver::version()
{
    ++versionQueries;
    return versionNumber;
}

unlha::Outcome FakeArchiver::run(const std::string& commandLine, const MemberProgress&)
{
    commandLines.push_back(commandLine);
    if (onRun)
        onRun(commandLine);
    unlha::Outcome outcome;
    outcome.code = result;
    // Failures go out only with a nonzero result, so a successful run never reports any, even when
    // the failures list is filled.
    if (result != 0)
        outcome.failures = failures;
    return outcome;
}

unlha::Listing FakeArchiver::members(const std::string& archivePath)
{
    return linkedArchiver()->members(archivePath);
}

}  // namespace vesk::test
