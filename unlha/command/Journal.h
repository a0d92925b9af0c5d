#pragma once
#include <string>
#include <vector>

namespace unlha {

// The journal of an extraction's renames. A process killed between two
// renames would leave a save set of two versions; with a journal, the next
// start finishes what it began. Each file's hidden name and its target are
// entered as soon as the file has a name; before the first rename the
// journal is marked complete and flushed to disk. Finished, it is removed.
// A journal held locked belongs to a run still going.
class RenameJournal {
public:
    // No journal at all while `folder` is empty.
    explicit RenameJournal(std::string folder);
    ~RenameJournal();  // removes the file
    RenameJournal(const RenameJournal&) = delete;
    RenameJournal& operator=(const RenameJournal&) = delete;

    // Makes the journal's file, before any file of the run has a name, so
    // that no name is made where a kill would leave it unentered (IoError).
    // Idempotent; add() calls it too.
    void begin();
    // Enters a file under its hidden name (IoError).
    void add(const std::string& hidden, const std::string& target);
    // Takes back a name added whose file could not be made: the name may be
    // another's.
    void withdraw(const std::string& hidden);
    // Marks the journal complete and flushes it: the renames may begin
    // (IoError). Whether there is a journal.
    bool commit();
    // The journal's file, once it has one.
    const std::string& path() const { return path_; }

private:
    void append(const std::string& bytes);

    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

// Where extraction keeps its journals; empty (the default) keeps none.
void setJournalFolder(const std::string& folder);
const std::string& journalFolder();

// What finishing the journals of killed runs did.
struct Recovery {
    int rolledForward = 0;              // complete journals: their renames done
    int rolledBack = 0;                 // incomplete ones: their hidden files removed
    std::vector<std::string> failures;  // what could not be done, and why
};

// Finishes every journal in `folder` that no running process holds: a
// complete one by doing the renames that are still to do, an incomplete one
// by removing the hidden files it names (no live file was touched yet).
Recovery finishJournals(const std::string& folder);

}  // namespace unlha
