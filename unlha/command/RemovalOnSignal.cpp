#include "unlha/command/RemovalOnSignal.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace unlha {
namespace {

// The handler may run on any thread while others enter and forget names, so
// it only walks atomics: a list of fixed chunks of slots, each slot owning its
// name until exchanged for null. Chunks are never freed.
constexpr std::size_t ChunkSlots = 256;
struct Chunk {
    std::atomic<char*> slots[ChunkSlots]{};
    std::atomic<Chunk*> next{nullptr};
};
static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<Chunk*>::is_always_lock_free);

std::atomic<Chunk*> firstChunk{nullptr};

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeAndEnd(int signal)
{
    const int savedErrno = errno;
    for (Chunk* chunk = firstChunk.load(); chunk; chunk = chunk->next.load())
        for (std::atomic<char*>& slot : chunk->slots)
            if (char* path = slot.exchange(nullptr))
                ::unlink(path);
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // Held back while this handler runs, then delivered with the default
    // action: the process ends as the sender meant.
    ::raise(signal);
    errno = savedErrno;
}

void installHandlers()
{
    struct sigaction fileSize { };
    if (::sigaction(SIGXFSZ, nullptr, &fileSize) == 0 && !(fileSize.sa_flags & SA_SIGINFO) &&
        fileSize.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    for (int signal : Signals) {
        struct sigaction current { };
        // A signal the process ignores (nohup) or handles itself stays so.
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action { };
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

struct Registry {
    std::mutex lock;
    std::vector<Chunk*> chunks;
    std::vector<std::size_t> freeTickets;
    Chunk* last = nullptr;

    std::atomic<char*>& slot(std::size_t ticket) { return chunks[ticket / ChunkSlots]->slots[ticket % ChunkSlots]; }

    void addChunk()
    {
        Chunk* chunk = new Chunk;
        const std::size_t base = chunks.size() * ChunkSlots;
        chunks.push_back(chunk);
        for (std::size_t i = ChunkSlots; i-- > 0;)
            freeTickets.push_back(base + i);
        (last ? last->next : firstChunk).store(chunk);
        last = chunk;
    }
};

// Kept to the end of the process: a signal may come during static destruction.
Registry& registry()
{
    static Registry* const instance = [] {
        installHandlers();
        return new Registry;
    }();
    return *instance;
}

}  // namespace

void prepareRemovalOnSignal()
{
    registry();
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : Signals)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::size_t removeOnSignal(const std::string& path)
{
    Registry& r = registry();
    std::unique_ptr<char, decltype(&std::free)> name(::strdup(path.c_str()), &std::free);
    if (!name)
        throw std::bad_alloc();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (r.freeTickets.empty())
        r.addChunk();
    const std::size_t ticket = r.freeTickets.back();
    r.freeTickets.pop_back();
    r.slot(ticket).store(name.release());
    return ticket;
}

void forgetRemovalOnSignal(std::size_t ticket)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    std::free(r.slot(ticket).exchange(nullptr));
    r.freeTickets.push_back(ticket);
}

}  // namespace unlha
