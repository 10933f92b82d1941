// Only the first two header packets (format and tags) are read, and the last page's granule
// gives the length: the third header, the codebooks, is what costs, and a clip's length needs
// none of it. Clips are measured at every scene load, so this stays cheap.
#include "engine/audio/OggInfo.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Engine {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

long long Tag(vorbis_comment* vc, const char* name) {
    const char* v = vorbis_comment_query(vc, name, 0);
    return v != nullptr ? std::atoll(v) : 0;
}

// Reads the format and tag headers from the file's start into `vi` and `vc`; the stream's serial.
bool ReadHeaders(std::FILE* f, vorbis_info& vi, vorbis_comment& vc, long& serial) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool streamMade = false;
    int packets = 0;
    bool ok = true;
    while (ok && packets < 2) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got == 0) {
            char* buf = ogg_sync_buffer(&sync, 4096);
            const std::size_t n = buf != nullptr ? std::fread(buf, 1, 4096, f) : 0;
            if (n == 0) ok = false;
            ogg_sync_wrote(&sync, static_cast<long>(n));
            continue;
        }
        if (got < 0) continue;  // bytes before the first page
        if (!streamMade) {
            serial = ogg_page_serialno(&page);
            ogg_stream_init(&stream, static_cast<int>(serial));
            streamMade = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        while (ok && packets < 2 && ogg_stream_packetout(&stream, &packet) == 1) {
            if (vorbis_synthesis_headerin(&vi, &vc, &packet) != 0) ok = false;
            ++packets;
        }
    }
    if (streamMade) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return ok && packets == 2;
}

// The granule of the stream's last page within the file's last `tail` bytes; -1 when none is.
long long LastGranuleWithin(std::FILE* f, long serial, long tail) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f);
    const long from = size > tail ? size - tail : 0;
    if (size <= 0 || std::fseek(f, from, SEEK_SET) != 0) return -1;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    long long granule = -1;
    for (;;) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got > 0) {
            if (ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0)
                granule = ogg_page_granulepos(&page);
            continue;
        }
        if (got < 0) continue;
        char* buf = ogg_sync_buffer(&sync, 4096);
        const std::size_t n = buf != nullptr ? std::fread(buf, 1, 4096, f) : 0;
        if (n == 0) break;
        ogg_sync_wrote(&sync, static_cast<long>(n));
    }
    ogg_sync_clear(&sync);
    return granule;
}

// The last page's header read straight from the file's tail: a page of this stream whose
// segments run exactly to the end of the file. Nothing is checksummed, so it costs a read.
long long LastGranuleAtEnd(std::FILE* f, long serial) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f);
    const long from = size > 16384 ? size - 16384 : 0;
    if (size <= 0 || std::fseek(f, from, SEEK_SET) != 0) return -1;
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - from));
    if (std::fread(tail.data(), 1, tail.size(), f) != tail.size()) return -1;
    const std::size_t n = tail.size();
    auto le = [&](std::size_t at, int bytes) {
        unsigned long long v = 0;
        for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | tail[at + static_cast<std::size_t>(b)];
        return v;
    };
    for (std::size_t i = n >= 27 ? n - 27 : 0; i + 27 <= n; --i) {
        if (tail[i] == 'O' && tail[i + 1] == 'g' && tail[i + 2] == 'g' && tail[i + 3] == 'S' && tail[i + 4] == 0) {
            const std::size_t segments = tail[i + 26];
            if (i + 27 + segments <= n) {
                std::size_t body = 0;
                for (std::size_t k = 0; k < segments; ++k) body += tail[i + 27 + k];
                if (i + 27 + segments + body == n && static_cast<long>(le(i + 14, 4)) == serial)
                    return static_cast<long long>(le(i + 6, 8));
            }
        }
        if (i == 0) break;
    }
    return -1;
}

// A last page is a few KiB; the largest a page can be is under 64 KiB, and a file may end in
// something else than a page, so the slow scan stays as the fallback.
long long LastGranule(std::FILE* f, long serial) {
    const long long quick = LastGranuleAtEnd(f, serial);
    return quick >= 0 ? quick : LastGranuleWithin(f, serial, 65536 + 4096);
}

}  // namespace

std::optional<OggInfo> OggInfo::Read(const std::filesystem::path& path, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"));
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    long serial = 0;
    const bool headers = f != nullptr && ReadHeaders(f.get(), vi, vc, serial);
    OggInfo info;
    if (headers) {
        info.channels = vi.channels;
        info.sampleRate = static_cast<int>(vi.rate);
        info.loopStart = Tag(&vc, "LOOPSTART");
        info.loopLength = Tag(&vc, "LOOPLENGTH");
        info.frames = LastGranule(f.get(), serial);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!headers) {
        if (error != nullptr) *error = "not an Ogg Vorbis file (" + path.string() + ")";
        return std::nullopt;
    }
    std::string reason;
    if (info.channels <= 0 || info.sampleRate <= 0 || info.frames <= 0)
        reason = "no samples";
    else if (info.loopStart < 0 || info.loopLength < 0 || info.loopStart + info.loopLength > info.frames)
        reason = "loop " + std::to_string(info.loopStart) + "+" + std::to_string(info.loopLength) +
                 " runs past the file's " + std::to_string(info.frames) + " frames";
    if (!reason.empty()) {
        if (error != nullptr) *error = reason + " (" + path.string() + ")";
        return std::nullopt;
    }
    return info;
}

}  // namespace Engine
