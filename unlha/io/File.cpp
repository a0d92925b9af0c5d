/*
 * Wraps POSIX descriptors as a buffered ByteSource and ByteSink. Each class tracks its logical
 * position itself and uses pread or pwrite at explicit offsets, so seeking only moves the tracked
 * offset. InputFile keeps a window of the file described by bufferStart_, next_ and filled_.
 * OutputFile collects bytes and writes them at flushedEnd_ when its buffer fills, and on flush,
 * seek, truncate or close. Each failing system call goes through fail, which throws IoError with
 * errno's message.
 */
#include "unlha/io/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "unlha/Error.h"

namespace unlha {

namespace {

constexpr std::size_t BufferSize = 1 << 18;

// errno is saved first because building the message strings could change it.
[[noreturn]] void fail(const char* what, const std::string& path)
{
    const int error = errno;
    throw IoError(std::string(what) + " " + path + ": " + std::strerror(error), error);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path)
{
    // Without blocking: a FIFO put in a file's place must not hang the reader.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        fail("cannot open", path);
    struct stat st { };
    if (::fstat(fd_, &st) != 0) {
        ::close(fd_);
        fail("cannot examine", path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw IoError("cannot read " + path + ": not a regular file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // The buffer holds at least one byte and at most BufferSize: a 10-byte file gets 10 bytes, and
    // an empty file gets 1.
    capacity_ = static_cast<std::size_t>(std::clamp<std::uint64_t>(size_, 1, BufferSize));
    buffer_.reset(new std::uint8_t[capacity_]);
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::read(std::uint8_t* buffer, std::size_t n)
{
    std::size_t given = 0;
    while (given < n) {
        // The buffer is used up, so this either reads straight into the caller's memory or refills
        // the buffer.
        if (next_ == filled_) {
            // Large requests bypass the buffer.
            if (n - given >= capacity_) {
                // next_ equals filled_ here, so position() is the file offset just past the
                // buffered data.
                ssize_t got = ::pread(fd_, buffer + given, n - given, static_cast<off_t>(position()));
                if (got < 0) {
                    // EINTR retries the same read; a zero result means end of file and ends the
                    // loop with a short count.
                    if (errno == EINTR)
                        continue;
                    fail("cannot read", path_);
                }
                if (got == 0)
                    break;
                // Moving bufferStart_ past both the consumed buffer and the direct read keeps
                // position() right after the buffer is emptied.
                bufferStart_ += filled_ + static_cast<std::uint64_t>(got);
                next_ = filled_ = 0;
                given += static_cast<std::size_t>(got);
                continue;
            }
            bufferStart_ += filled_;
            next_ = filled_ = 0;
            ssize_t got = ::pread(fd_, buffer_.get(), capacity_, static_cast<off_t>(bufferStart_));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                fail("cannot read", path_);
            }
            if (got == 0)
                break;
            filled_ = static_cast<std::size_t>(got);
        }
        std::size_t take = std::min(n - given, filled_ - next_);
        std::memcpy(buffer + given, buffer_.get() + next_, take);
        next_ += take;
        given += take;
    }
    return given;
}

void InputFile::seek(std::uint64_t offset)
{
    // A target inside the window, its end included, reuses the buffer. With bufferStart_ 1000 and
    // filled_ 500, seek(1200) sets next_ to 200, while seek(1600) empties the buffer so the next
    // read refills it from 1600.
    if (offset >= bufferStart_ && offset <= bufferStart_ + filled_) {
        next_ = static_cast<std::size_t>(offset - bufferStart_);
        return;
    }
    bufferStart_ = offset;
    next_ = filled_ = 0;
}

OutputFile::OutputFile(const std::string& path) : path_(path), buffer_(new std::uint8_t[BufferSize])
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fail("cannot create", path);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(const std::uint8_t* data, std::size_t n)
{
    while (n > 0) {
        // The buffer is written out only when full, so bytes stay in memory until it fills or
        // flush is called.
        if (used_ == BufferSize)
            flush();
        std::size_t take = std::min(n, BufferSize - used_);
        std::memcpy(buffer_.get() + used_, data, take);
        used_ += take;
        data += take;
        n -= take;
    }
}

void OutputFile::flush()
{
    std::size_t done = 0;
    while (done < used_) {
        // pwrite may write part of the request, so the loop resumes at done, with the file offset
        // advancing by the same amount.
        ssize_t put = ::pwrite(fd_, buffer_.get() + done, used_ - done, static_cast<off_t>(flushedEnd_ + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", path_);
        }
        done += static_cast<std::size_t>(put);
    }
    flushedEnd_ += used_;
    used_ = 0;
}

void OutputFile::seek(std::uint64_t offset)
{
    // Pending bytes are written at their old offset before flushedEnd_ moves.
    flush();
    flushedEnd_ = offset;
}

void OutputFile::truncate(std::uint64_t offset)
{
    flush();
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0)
        fail("cannot write", path_);
    flushedEnd_ = offset;
}

void OutputFile::close()
{
    if (fd_ < 0)
        return;
    flush();
    if (::fsync(fd_) != 0)
        fail("cannot write", path_);
    // fd_ is cleared before closing, so a failing close still throws without the destructor
    // closing the descriptor again, and a later close() returns at once.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write", path_);
}

}  // namespace unlha
