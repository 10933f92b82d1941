// Encoding in blocks through libvorbisenc's analysis interface, pages gathered in memory;
// decoding from memory through libvorbisfile, which trims the codec's padding by granule.
#include "tools/synth/Ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Quillmoor::Synth {
namespace {

// The page points into memory owned by the stream state, which the next libogg call may reuse, so
// header and body are copied at once.
void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A read position over bytes owned by the caller, who must keep them alive while the decoder is
// open. The position stays between 0 and the size: ReadMem clamps its reads and SeekMem refuses
// targets outside.
struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

// Follows fread's contract, as libvorbisfile expects: it returns whole elements, fewer near the
// end and 0 once nothing is left.
std::size_t ReadMem(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const std::size_t want = size * count, left = m->bytes->size() - m->at, n = std::min(want, left);
    if (n > 0) std::memcpy(ptr, m->bytes->data() + m->at, n);
    m->at += n;
    return size > 0 ? n / size : 0;
}

// A target outside the data returns -1 and leaves the position alone. The end itself is allowed,
// because libvorbisfile seeks there and asks TellMem for the length.
int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    long long to = whence == SEEK_SET   ? offset
                   : whence == SEEK_CUR ? static_cast<long long>(m->at) + offset
                                        : static_cast<long long>(m->bytes->size()) + offset;
    if (to < 0 || to > static_cast<long long>(m->bytes->size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// A missing tag, or one that does not begin with a number, reads as 0, which for LOOPLENGTH means
// no loop.
long long Tag(vorbis_comment* vc, const char* name) {
    const char* v = vc != nullptr ? vorbis_comment_query(vc, name, 0) : nullptr;
    return v != nullptr ? std::atoll(v) : 0;
}

}  // namespace

Audio Decoded::Loop() const {
    if (loopLength <= 0) return audio;
    Audio out;
    out.sampleRate = audio.sampleRate;
    out.channels = audio.channels;
    const auto ch = static_cast<std::size_t>(audio.channels);
    // Tags count frames while samples are interleaved. In stereo a loopStart of 4096 begins at
    // sample 8192, and a loopLength of 88200 ends at 184592, or at the end of the data if that
    // comes sooner.
    const auto from = static_cast<std::size_t>(loopStart) * ch;
    const auto to = std::min(audio.samples.size(), from + static_cast<std::size_t>(loopLength) * ch);
    // A loop that starts past the end of the data gives empty audio instead of a reversed range.
    if (from < to)
        out.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(from),
                           audio.samples.begin() + static_cast<std::ptrdiff_t>(to));
    return out;
}

std::vector<std::uint8_t> Ogg::Encode(const Audio& audio, bool loop, float quality, bool withContext) {
    const std::size_t frames = audio.Frames(), ch = static_cast<std::size_t>(audio.channels);
    // A loop shorter than the context lends only its own length, which also keeps frames - context
    // in frameAt from going below zero.
    const std::size_t context = loop && withContext ? std::min(kLoopContext, frames) : 0;

    vorbis_info vi;
    vorbis_info_init(&vi);
    std::vector<std::uint8_t> out;
    if (vorbis_encode_init_vbr(&vi, audio.channels, audio.sampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "quillmoor-synth");
    if (loop) {
        // The context comes first in the file, so its length is the loop's start; a plain encode
        // writes 0 here.
        vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(context).c_str());
        vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(frames).c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x516d6f72);  // any serial; one stream per file
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing closes the page after the three headers, so that audio begins on a fresh one, as
    // the Vorbis mapping asks.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

    // The frame at position i of what is fed: the loop's end, the loop, then its start again.
    const std::size_t total = frames + 2 * context;
    // With 10000 frames and 4096 of context, position 0 reads frame 5904, position 4096 reads
    // frame 0, and position 14096 is back at frame 0 for the closing context.
    auto frameAt = [&](std::size_t i) { return (i + frames - context) % frames; };
    constexpr std::size_t kBlock = 1024;
    bool eos = false;
    for (std::size_t at = 0; !eos;) {
        const std::size_t n = std::min(kBlock, total - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t f = frameAt(at + i);
                for (std::size_t c = 0; c < ch; ++c) buffer[c][i] = audio.samples[f * ch + c];
            }
        }
        // Once the input is used up n is 0, and this call then tells the encoder that the stream
        // ends. Without it the last blocks would stay inside.
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        at += n;
        // The encoder looks ahead, so one chunk of input may release no block or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // The null packet sends the result through the bitrate manager, from which the packets
            // are collected below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
        // The end has been announced and drained by now, so the loop stops even if no finished
        // page carried the end mark; the flush below takes what remains.
        if (n == 0) eos = true;
    }
    while (ogg_stream_flush(&os, &page) != 0) Append(out, page);
    ogg_stream_clear(&os);
    // The block and the analysis state refer to vi, so it is cleared last.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::optional<Decoded> Ogg::Decode(const std::vector<std::uint8_t>& bytes, std::string& error) {
    Memory m{&bytes};
    OggVorbis_File vf;
    // There is no close callback, since the bytes belong to the caller and ov_clear has nothing to
    // release.
    const ov_callbacks cb{ReadMem, SeekMem, nullptr, TellMem};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    Decoded d;
    // This points into vf, so rate and channels are copied out before ov_clear.
    const vorbis_info* vi = ov_info(&vf, -1);
    d.audio.sampleRate = static_cast<int>(vi->rate);
    d.audio.channels = vi->channels;
    d.loopStart = Tag(ov_comment(&vf, -1), "LOOPSTART");
    d.loopLength = Tag(ov_comment(&vf, -1), "LOOPLENGTH");
    const auto ch = static_cast<std::size_t>(vi->channels);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // 4096 is an upper limit and a call may give fewer frames. The samples come one array per
        // channel in the decoder's own memory, so they are interleaved into the result before the
        // next read.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            error = "damaged Ogg Vorbis data";
            ov_clear(&vf);
            return std::nullopt;
        }
        for (long i = 0; i < n; ++i)
            for (std::size_t c = 0; c < ch; ++c) d.audio.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return d;
}

bool Ogg::Write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = path + ": the encoder refused the format";
        return false;
    }
    // Writes beside the target and renames at the end, so that a failed write does not leave half
    // a file under the real name.
    const std::string temp = path + ".part";
    {
        // The enclosing block closes the stream before the rename, which needs the data flushed
        // and, on Windows, the file no longer open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = path + ": cannot write the file";
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = path + ": write failed";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        // The message has been taken from ec already, so it can be reused here to keep the cleanup
        // from throwing.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Synth
