// A search of the process's memory for a private key's text (tests of the calls that export it).
#pragma once
#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tests {

// Needles are kept masked, so that looking for a text never puts the text itself in memory.
constexpr char kMask = 0x5a;

// Three lines of the body of a PEM text, masked byte by byte. They are taken past the public part: the first
// lines of an RSA key's text carry the modulus, which the certificate carries too, so a certificate's text
// (in a signature's KeyInfo, say) can hold the very same line when its base64 falls in step.
inline std::vector<QByteArray> maskedLines(const QByteArray& pem)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    for (int n = 0; start < pem.size(); ++n) {
        qsizetype end = pem.indexOf('\n', start);
        if (end < 0)
            end = pem.size();
        if ((n == 9 || n == 13 || n == 17) && end - start == 64) {
            QByteArray masked(64, '\0');
            for (int j = 0; j < 64; ++j)
                masked[j] = char(pem.at(start + j) ^ kMask);
            lines.push_back(masked);
        }
        start = end + 1;
    }
    return lines;
}

// Looks for the (masked) lines in the process's writable memory, freed blocks included. Its buffers are made
// once, before the call, so that a search allocates nothing that could land on a freed copy and hide it.
class MemorySearch {
public:
    explicit MemorySearch(std::vector<QByteArray> masked)
        : masked_(std::move(masked))
        , maps_(1 << 20)
        , buffer_(1 << 20)
    {
    }

    bool finds()
    {
        const int mapsFd = open("/proc/self/maps", O_RDONLY);
        const int memFd = open("/proc/self/mem", O_RDONLY);
        if (mapsFd < 0 || memFd < 0)
            throw std::runtime_error("no /proc/self/maps or /proc/self/mem");
        std::size_t length = 0;
        for (ssize_t got; length < maps_.size() - 1 && (got = read(mapsFd, maps_.data() + length, maps_.size() - 1 - length)) > 0;)
            length += std::size_t(got);
        maps_[length] = '\0';
        close(mapsFd);
        bool found = false;
        for (char* line = maps_.data(); !found && line && *line;) {
            char* next = std::strchr(line, '\n');
            if (next)
                *next++ = '\0';
            char* rest = nullptr;
            const quint64 begin = std::strtoull(line, &rest, 16);
            const quint64 end = rest && *rest == '-' ? std::strtoull(rest + 1, &rest, 16) : 0;
            const bool writable = rest && rest[0] == ' ' && rest[1] == 'r' && rest[2] == 'w';
            if (writable && !std::strstr(line, "[vvar") && !std::strstr(line, "[vsyscall]"))
                found = search(memFd, begin, end);
            if (found) // where, for the failure's message
                std::snprintf(where_.data(), where_.size(), "%s", line);
            line = next;
        }
        close(memFd);
        std::memset(buffer_.data(), 0, buffer_.size()); // no copy of what was read stays behind
        std::memset(maps_.data(), 0, maps_.size());
        return found;
    }

    // The mapping of the last hit, as /proc/self/maps gives it.
    const char* where() const { return where_.data(); }

private:
    bool search(int memFd, quint64 begin, quint64 end)
    {
        constexpr std::size_t overlap = 64;
        for (quint64 at = begin; at < end; at += buffer_.size() - overlap) {
            const std::size_t want = std::size_t(std::min<quint64>(buffer_.size(), end - at));
            const ssize_t got = pread(memFd, buffer_.data(), want, off_t(at));
            if (got <= 0)
                return false;
            for (const QByteArray& needle : masked_) {
                const char first = char(needle.at(0) ^ kMask);
                const char* stop = buffer_.data() + got - needle.size();
                for (const char* p = buffer_.data();
                     p <= stop && (p = static_cast<const char*>(std::memchr(p, first, std::size_t(stop - p + 1))));
                     ++p) {
                    int j = 1;
                    while (j < needle.size() && char(p[j] ^ kMask) == needle.at(j))
                        ++j;
                    if (j == needle.size())
                        return true;
                }
            }
            if (std::size_t(got) < want)
                return false;
        }
        return false;
    }

    std::vector<QByteArray> masked_;
    std::vector<char> maps_, buffer_;
    std::array<char, 256> where_ {};
};

} // namespace tests
