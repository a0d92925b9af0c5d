#pragma once
#include "archive/Archiver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::test {

// An archiver that a window can own while the test keeps the real object:
// every call goes to `archiver`, which must outlive the window.
std::unique_ptr<Archiver> borrowed(Archiver& archiver);

// Stands in for the archiver: it reports `versionNumber`, records every
// command line and returns `result` with `failures`. Members are listed by
// the linked archiver, from the archives on disk.
class FakeArchiver : public Archiver {
public:
    std::uint16_t version() override;
    unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) override;
    unlha::Listing members(const std::string& archivePath) override;

    // For the window to own.
    std::unique_ptr<Archiver> handle() { return borrowed(*this); }

    std::uint16_t versionNumber = 200;
    int result = 0;
    std::vector<unlha::Failure> failures;
    int versionQueries = 0;
    std::vector<std::string> commandLines;
    // Runs with each command line, after it is recorded, when set.
    std::function<void(const std::string&)> onRun;
};

}  // namespace vesk::test
