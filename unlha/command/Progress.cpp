/*
 * Keeps one process-wide sink, which setProgressSink replaces and registeredProgressSink hands
 * out. Each Progress copies it only when enabled, so a disabled one drops every report, and member
 * names are escaped before they reach the sink.
 */
#include "unlha/command/Progress.h"

#include <utility>

#include "unlha/command/PrintableText.h"

namespace unlha {
namespace {

ProgressSink& registeredSink()
{
    static ProgressSink sink;
    return sink;
}

}  // namespace

void setProgressSink(ProgressSink sink)
{
    registeredSink() = std::move(sink);
}

const ProgressSink& registeredProgressSink()
{
    return registeredSink();
}

Progress::Progress(bool enabled, const ProgressSink& sink)
{
    if (enabled)
        sink_ = sink;
}

void Progress::report(const std::string& member, std::uint64_t done, std::uint64_t total) const
{
    if (sink_)
        sink_(printable(member), done, total);
}

std::function<void(std::uint64_t, std::uint64_t)> Progress::forMember(const std::string& member) const
{
    if (!sink_)
        return {};
    // The name is escaped once, not on every call. Because the lambda captures this, it must not
    // outlive the Progress.
    return [this, name = printable(member)](std::uint64_t done, std::uint64_t total) { sink_(name, done, total); };
}

}  // namespace unlha
